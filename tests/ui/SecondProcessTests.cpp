// The second process the settings tests start: however it ends, that is what the test hears, also
// after the test has asked whether it still runs, and a role that fails fails the test that started
// it even when the test never asks.

#include "support/SecondProcess.h"

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <unistd.h>

using namespace veskand::test;

namespace
{
namespace second_process
{
const juce::String codeVariable { "VESKAND_ROLE_EXIT_CODE" };

// Says something, waits a little (so the test can look at it while it runs) and ends as asked:
// with the exit code given, by a signal, or not for a minute.
const bool registered = registerProcessRole ("end-as-asked", []
{
    std::printf ("the role ran\n");
    std::fflush (stdout);
    juce::Thread::sleep (200);
    const auto code = juce::SystemStats::getEnvironmentVariable (codeVariable, {});
    if (code == "signal")
        ::kill (::getpid(), SIGKILL);
    if (code == "linger")
        juce::Thread::sleep (60000);
    return code.getIntValue();
});

std::unique_ptr<SecondProcess> startEndingAs (const juce::String& code)
{
    juce::StringPairArray variables;
    variables.set (codeVariable, code);
    return startProcessRole ("end-as-asked", variables);
}

// Started, looked at while it runs and until it ends, as a test that polls it does, and let go
// of without being asked how it ended.
void pollAndLetGo (const char* code)
{
    auto process = startEndingAs (code);
    ASSERT_NE (process, nullptr);
    while (process->isRunning())
        juce::Thread::sleep (5);
}
} // namespace second_process
} // namespace

using namespace second_process;

TEST (SecondProcess, HowItEndedIsWhatTheTestHearsEvenAfterItWasPolled)
{
    ASSERT_TRUE (registered);
    struct Case
    {
        const char* code;
        bool succeeds;
        const char* told;
    };
    const Case cases[] {
        { "0", true, "" },
        { "1", false, "exited with 1" },
        { "3", false, "exited with 3" },
        { "signal", false, "died by signal 9" },
        { "linger", false, "still running at its time limit" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.code);
        auto process = startEndingAs (c.code);
        ASSERT_NE (process, nullptr);
        EXPECT_TRUE (process->isRunning());
        // polled as the tests that run beside it poll it, past its end where it ends by itself
        for (int i = 0; i < 100 && process->isRunning(); ++i)
            juce::Thread::sleep (20);
        process->isRunning();
        const auto result = process->succeeds (1000);
        EXPECT_EQ ((bool) result, c.succeeds);
        const juce::String message (result.message());
        EXPECT_TRUE (message.contains (c.told)) << message;
        EXPECT_EQ (process->output(), "the role ran\n");
        if (! c.succeeds)
            EXPECT_TRUE (message.contains ("the role ran")) << "the failure comes without the role's output";
    }
}

TEST (SecondProcess, ARoleThatFailsFailsTheTestThatStartedItWhenTheTestNeverAsks)
{
    EXPECT_NONFATAL_FAILURE (pollAndLetGo ("1"), "exited with 1");
    EXPECT_NONFATAL_FAILURE (pollAndLetGo ("signal"), "died by signal 9");
    // one that succeeds is no failure of anybody's
    pollAndLetGo ("0");
}
