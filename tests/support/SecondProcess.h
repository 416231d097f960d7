#pragma once

// A test program started again by one of its own tests, as a second process that works on the same
// files at the same time as the test: instead of the tests, main runs the role the test named, with
// JUCE initialised, and exits with the role's result.
//
// JUCE's ChildProcess is not used to run it: once it has reaped the child, every later look at it
// reads "exited with 0", so a test that had asked whether it still runs saw a failed role succeed,
// and one that died by a signal always did. Here the way the process ended is taken from the system
// once and kept, and a role that fails fails the test that started it, with its output, whether the
// test asks for its ending or not.

#include <gtest/gtest.h>
#include <juce_core/juce_core.h>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

namespace veskand::test
{
// What a role finds in its environment: the variables the test gave it.
using ProcessRole = std::function<int()>;

// Registers a role at start-up: `const bool registered = registerProcessRole ("name", role);` at
// namespace scope in the test file.
bool registerProcessRole (const juce::String& name, ProcessRole role);

// How a second process ended.
struct ProcessEnding
{
    enum class Way
    {
        exited,     // with `code`
        signalled,  // by `signal`
        outlived    // still running at the limit: killed
    };
    Way way = Way::exited;
    int code = 0, signal = 0;

    bool succeeded() const noexcept { return way == Way::exited && code == 0; }
    juce::String describe() const;
};

// One running role. Its output (stdout and stderr together) is read as it comes, so a role that
// writes much never stops on a full pipe while the test is busy.
class SecondProcess
{
public:
    // The ending it will be judged by, when the test does not wait for it itself.
    static constexpr int defaultLimitMs = 60000;

    ~SecondProcess();

    // Whether it still runs; the first look that finds it ended keeps how it ended.
    bool isRunning();

    // Waits for its end, at most the limit; one still running then is killed and counts as
    // having outlived it. Later calls return the same ending.
    const ProcessEnding& finish (int limitMs = defaultLimitMs);

    // Success when the role ended with 0 within the limit; otherwise how it ended, with its output.
    ::testing::AssertionResult succeeds (int limitMs = defaultLimitMs);

    // What it wrote so far; all it wrote once finished.
    std::string output() const;

private:
    friend std::unique_ptr<SecondProcess> startProcessRole (const juce::String&, const juce::StringPairArray&);
    SecondProcess (int pid, int outputDescriptor);
    void readOutput (int descriptor);
    void ended (int status);

    int pid;
    std::optional<ProcessEnding> ending;
    bool judged = false;
    mutable std::mutex outputLock;
    std::string written;
    std::atomic<bool> stopReading { false };
    std::thread reader;
};

// Starts this program again as the named role, with the variables given set in its environment
// (everything else inherited; this process's own environment is never touched). Null when it
// could not be started.
std::unique_ptr<SecondProcess> startProcessRole (const juce::String& name, const juce::StringPairArray& variables);

// For main: the role's exit code when this process was started as one, none when it runs the tests.
std::optional<int> runProcessRoleIfAsked();
} // namespace veskand::test
