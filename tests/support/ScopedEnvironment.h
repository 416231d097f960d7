#pragma once

// Environment variables changed for a scope (a test, a benchmark's fixture) and put back as they
// were when it ends, in reverse order, unset again if they were unset.

#include <juce_core/juce_core.h>

#include <cstdlib>
#include <optional>
#include <utility>
#include <vector>

namespace veskand::test
{
class ScopedEnvironment
{
public:
    ScopedEnvironment() = default;
    ~ScopedEnvironment()
    {
        for (auto it = previous.rbegin(); it != previous.rend(); ++it)
            if (it->second.has_value())
                setenv (it->first.toRawUTF8(), it->second->toRawUTF8(), 1);
            else
                unsetenv (it->first.toRawUTF8());
    }

    // An empty value unsets the variable.
    void set (const juce::String& name, const juce::String& value)
    {
        if (const auto* old = std::getenv (name.toRawUTF8()))
            previous.push_back ({ name, juce::String::fromUTF8 (old) });
        else
            previous.push_back ({ name, std::nullopt });
        if (value.isNotEmpty())
            setenv (name.toRawUTF8(), value.toRawUTF8(), 1);
        else
            unsetenv (name.toRawUTF8());
    }
    void set (const juce::String& name, const juce::File& folder) { set (name, folder.getFullPathName()); }
    void unset (const juce::String& name) { set (name, juce::String()); }

private:
    std::vector<std::pair<juce::String, std::optional<juce::String>>> previous;

    JUCE_DECLARE_NON_COPYABLE (ScopedEnvironment)
};
} // namespace veskand::test
