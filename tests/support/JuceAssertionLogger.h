#pragma once

#include <juce_core/juce_core.h>

#include <atomic>
#include <mutex>
#include <string>

// Collects JUCE's logged assertion failures so a test fails when one fires; other log lines are
// kept for tests that check what was logged.
namespace veskand::test
{
class JuceAssertionLogger : public juce::Logger
{
public:
    static JuceAssertionLogger& instance();

    void logMessage (const juce::String& message) override;
    void clear();
    int assertionCount() const { return assertions.load(); }
    std::string firstAssertion() const;
    juce::StringArray messages() const;

    // set by a test that provokes an assertion on purpose
    bool allowAssertions = false;

private:
    mutable std::mutex lock;
    std::atomic<int> assertions { 0 };
    std::string first;
    juce::StringArray logged;
};
} // namespace veskand::test
