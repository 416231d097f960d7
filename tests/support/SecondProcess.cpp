/*
 * Starts the running test program a second time to play a named role, and watches it from the
 * first. startProcessRole passes the role's name in an environment variable; in the new process
 * runProcessRoleIfAsked looks that name up among the registered roles, so the role must be
 * registered there before the call. In the parent a reader thread gathers stdout and stderr from
 * one pipe, while isRunning and finish reap the process and store how it ended. An ending that no
 * test has judged through succeeds is reported by the destructor if it was a failure.
 */
#include "support/SecondProcess.h"

#include <juce_events/juce_events.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <map>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace veskand::test
{
namespace
{
constexpr const char* roleVariable = "VESKAND_TEST_PROCESS_ROLE";

std::map<juce::String, ProcessRole>& roles()
{
    // Built at the first call, so a role registered during static initialisation finds the map
    // ready whatever order the files are initialised in.
    static std::map<juce::String, ProcessRole> registered;
    return registered;
}

// This process's environment with the variables given in place of any of the same name.
std::vector<std::string> environmentWith (const juce::StringPairArray& variables)
{
    std::vector<std::string> entries;
    for (auto** entry = environ; *entry != nullptr; ++entry)
    {
        const std::string text (*entry);
        const auto name = juce::String::fromUTF8 (text.substr (0, text.find ('=')).c_str());
        // An inherited entry is dropped when its name is given anew, since with two entries of one
        // name it would be up to the child's lookup which one counts.
        if (! variables.getAllKeys().contains (name))
            entries.push_back (text);
    }
    for (const auto& key : variables.getAllKeys())
        entries.push_back ((key + "=" + variables[key]).toStdString());
    return entries;
}
} // namespace

juce::String ProcessEnding::describe() const
{
    switch (way)
    {
        case Way::exited: return "exited with " + juce::String (code);
        case Way::signalled: return "died by signal " + juce::String (signal) + " (" + juce::String::fromUTF8 (strsignal (signal)) + ")";
        case Way::outlived: return "was still running at its time limit and was killed";
    }
    return {};
}

bool registerProcessRole (const juce::String& name, ProcessRole role)
{
    // A name used twice keeps the later role, and the result is then false.
    return roles().insert_or_assign (name, std::move (role)).second;
}

std::unique_ptr<SecondProcess> startProcessRole (const juce::String& name, const juce::StringPairArray& variables)
{
    auto all = variables;
    // Set last, so a role name among the caller's variables cannot win.
    all.set (roleVariable, name);
    auto environment = environmentWith (all);
    std::vector<char*> envp;
    // envp points into the strings of environment, which must stay unchanged until the spawn has
    // returned.
    for (auto& entry : environment)
        envp.push_back (entry.data());
    envp.push_back (nullptr);

    auto program = juce::File::getSpecialLocation (juce::File::currentExecutableFile).getFullPathName().toStdString();
    char* argv[] { program.data(), nullptr };

    int pipeEnds[2];
    // Close-on-exec keeps both pipe ends out of other programs started meanwhile, which could hold
    // the pipe open; the copies that dup2 makes for the child's output stay open.
    if (pipe2 (pipeEnds, O_CLOEXEC) != 0)
        return nullptr;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init (&actions);
    posix_spawn_file_actions_addopen (&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2 (&actions, pipeEnds[1], STDOUT_FILENO);
    posix_spawn_file_actions_adddup2 (&actions, pipeEnds[1], STDERR_FILENO);
    pid_t pid = 0;
    const auto failed = posix_spawn (&pid, program.c_str(), &actions, nullptr, argv, envp.data());
    posix_spawn_file_actions_destroy (&actions);
    ::close (pipeEnds[1]);
    if (failed != 0)
    {
        ::close (pipeEnds[0]);
        return nullptr;
    }
    return std::unique_ptr<SecondProcess> (new SecondProcess (pid, pipeEnds[0]));
}

// Reading starts at once, as a child that fills the pipe would block and not end while the test
// waits for it.
SecondProcess::SecondProcess (int processId, int outputDescriptor)
    : pid (processId), reader ([this, outputDescriptor] { readOutput (outputDescriptor); })
{
}

SecondProcess::~SecondProcess()
{
    finish();
    if (! judged && ! ending->succeeded())
        ADD_FAILURE() << "a second process this test started " << ending->describe() << "; its output:\n" << output();
}

void SecondProcess::readOutput (int descriptor)
{
    // until the pipe ends, or, once the process is gone, until nothing more comes (something it
    // started may still hold the pipe open)
    for (;;)
    {
        pollfd watched { descriptor, POLLIN, 0 };
        // The wait is cut at 50 ms so that stopReading is noticed. It is looked at only when
        // nothing is ready, so output already in the pipe is still read.
        const auto ready = ::poll (&watched, 1, 50);
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready <= 0)
        {
            if (ready < 0 || stopReading)
                break;
            continue;
        }
        char buffer[4096];
        const auto count = ::read (descriptor, buffer, sizeof (buffer));
        if (count < 0 && errno == EINTR)
            continue;
        if (count <= 0)
            break;
        const std::lock_guard<std::mutex> hold (outputLock);
        written.append (buffer, (size_t) count);
    }
    ::close (descriptor);
}

void SecondProcess::ended (int status)
{
    ProcessEnding end;
    if (WIFSIGNALED (status))
    {
        end.way = ProcessEnding::Way::signalled;
        end.signal = WTERMSIG (status);
    }
    else
    {
        // Without WUNTRACED, waitpid reports only exits and deaths by signal, so this is an exit.
        end.code = WEXITSTATUS (status);
    }
    ending = end;
}

bool SecondProcess::isRunning()
{
    // The process can be reaped only once: asking again would fail and overwrite the true ending.
    if (ending.has_value())
        return false;
    int status = 0;
    pid_t found = 0;
    do
        found = ::waitpid (pid, &status, WNOHANG);
    while (found < 0 && errno == EINTR);
    if (found == 0)
        return true;
    if (found == pid)
        ended (status);
    else
        ending = ProcessEnding { ProcessEnding::Way::exited, -1, 0 };   // never ours to reap: no ending known
    return false;
}

const ProcessEnding& SecondProcess::finish (int limitMs)
{
    const auto end = juce::Time::getMillisecondCounterHiRes() + limitMs;
    while (isRunning())
    {
        // Checked after isRunning, so even with a limit of 0 a process that has already ended
        // keeps its own ending.
        if (juce::Time::getMillisecondCounterHiRes() >= end)
        {
            ::kill (pid, SIGKILL);
            // The kill still has to be reaped, or a zombie would remain; the status is dropped
            // because the time limit decides the ending.
            int status = 0;
            while (::waitpid (pid, &status, 0) < 0 && errno == EINTR) {}
            ending = ProcessEnding { ProcessEnding::Way::outlived, 0, SIGKILL };
            break;
        }
        juce::Thread::sleep (5);
    }
    // A later call, such as the destructor's after succeeds, finds the reader already joined and
    // just returns the stored ending.
    if (reader.joinable())
    {
        stopReading = true;
        reader.join();
    }
    return *ending;
}

::testing::AssertionResult SecondProcess::succeeds (int limitMs)
{
    const auto& end = finish (limitMs);
    // Keeps the destructor from reporting the same failure again.
    judged = true;
    if (end.succeeded())
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "the second process " << end.describe() << "; its output:\n" << output();
}

std::string SecondProcess::output() const
{
    // The reader may still be appending, hence the lock and the copy; after finish the text is
    // complete.
    const std::lock_guard<std::mutex> hold (outputLock);
    return written;
}

std::optional<int> runProcessRoleIfAsked()
{
    const auto* name = std::getenv (roleVariable);
    if (name == nullptr)
        return std::nullopt;
    const auto role = roles().find (juce::String::fromUTF8 (name));
    // An unknown role gives a failing code instead of nullopt, which would let the child go on as
    // an ordinary test run.
    if (role == roles().end())
        return 125;
    // Keeps JUCE's message manager alive until the role has returned.
    const juce::ScopedJuceInitialiser_GUI juce;
    return role->second();
}
} // namespace veskand::test
