#include "support/JuceAssertionLogger.h"
#include "support/ScratchFolder.h"
#include "support/SecondProcess.h"

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdlib>

namespace
{
// JUCE needs its message manager and its GUI singletons for the whole run.
class JuceEnvironment : public ::testing::Environment
{
public:
    void SetUp() override
    {
        initialiser = std::make_unique<juce::ScopedJuceInitialiser_GUI>();
        juce::Logger::setCurrentLogger (&veskand::test::JuceAssertionLogger::instance());
        // No test reads or writes the user's own editor settings; a test about the settings file
        // points the variable at a folder of its own.
        settingsHome = veskand::test::makeScratchFolder ("veskand-test-settings");
        setenv ("VARRIN_SETTINGS_HOME", settingsHome.getFullPathName().toRawUTF8(), 1);
    }

    void TearDown() override
    {
        juce::Logger::setCurrentLogger (nullptr);
        initialiser.reset();
        settingsHome.deleteRecursively();
    }

private:
    std::unique_ptr<juce::ScopedJuceInitialiser_GUI> initialiser;
    juce::File settingsHome;
};

// A JUCE assertion that fires inside a test fails that test.
class AssertionListener : public ::testing::EmptyTestEventListener
{
    void OnTestStart (const ::testing::TestInfo&) override { veskand::test::JuceAssertionLogger::instance().clear(); }

    void OnTestEnd (const ::testing::TestInfo&) override
    {
        auto& logger = veskand::test::JuceAssertionLogger::instance();
        if (! logger.allowAssertions && logger.assertionCount() > 0)
            ADD_FAILURE() << "JUCE assertion(s) during the test: " << logger.firstAssertion();
        logger.allowAssertions = false;
    }
};
} // namespace

int main (int argc, char** argv)
{
    if (const auto roleResult = veskand::test::runProcessRoleIfAsked())
        return *roleResult;
    ::testing::InitGoogleTest (&argc, argv);
    ::testing::AddGlobalTestEnvironment (new JuceEnvironment());
    ::testing::UnitTest::GetInstance()->listeners().Append (new AssertionListener());
    return RUN_ALL_TESTS();
}
