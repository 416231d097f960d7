// The window system's error handler inside a host's process, where other modules set handlers of
// their own: errors of the program's own connection end in the program, every other error reaches
// the host's handler once, whatever was set after ours and however many editors open after it.
// The handler is the process's, so each run starts in a process of its own.

// GoogleTest comes before X11's headers, whose macros (None, Bool) would break it.
#include <gtest/gtest.h>

// JUCE's X11 declarations are visible only to a file that asks for the X headers before JUCE's own.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1

#include "support/SecondProcess.h"
#include "varrin/widgets/WindowSystem.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdio>

namespace window_system_errors
{
namespace
{
using Handler = int (*) (::Display*, XErrorEvent*);
int hostHeard = 0, wrapperHeard = 0;
Handler foundByWrapper = nullptr;

int hostsOwn (::Display*, XErrorEvent*)
{
    ++hostHeard;
    return 0;
}

// Another plug-in that keeps its own errors from the host as ours does, set after ours: it hands
// the errors that are not its own to the handler it found. A loop between the two is cut short
// here, so the run can tell of it.
int handsOnWhatItFound (::Display* d, XErrorEvent* error)
{
    if (++wrapperHeard > 10)
        return 0;
    return foundByWrapper != nullptr ? foundByWrapper (d, error) : 0;
}

// A request that fails: a window nobody made is mapped, and the round trip brings its error in.
void failARequest (::Display* d)
{
    auto* x = juce::X11Symbols::getInstance();
    x->xMapWindow (d, (::Window) 0x1fffff);
    x->xSync (d, False);
}

int hostWithAnotherPlugin()
{
    auto* x = juce::X11Symbols::getInstance();
    auto* ours = juce::XWindowSystem::getInstance()->getDisplay();
    auto* hosts = x->xOpenDisplay (nullptr);
    if (ours == nullptr || hosts == nullptr)
        return 2;

    x->xSetErrorHandler (&hostsOwn);
    varrin::widgets::keepWindowSystemErrorsFromTheHost(); // the first editor
    foundByWrapper = x->xSetErrorHandler (&handsOnWhatItFound);
    varrin::widgets::keepWindowSystemErrorsFromTheHost(); // a second one

    failARequest (hosts);
    std::printf ("an error of the host's connection: the host's handler heard it %d times, the other plug-in's %d\n", hostHeard,
                 wrapperHeard);
    const auto hostsErrorWent = hostHeard == 1 && wrapperHeard == 1;

    hostHeard = wrapperHeard = 0;
    {
        const juce::XWindowSystemUtilities::ScopedXLock lock;
        failARequest (ours);
    }
    std::printf ("an error of the program's own connection: the host's handler heard it %d times\n", hostHeard);
    const auto oursEnded = hostHeard == 0;

    x->xCloseDisplay (hosts);
    return hostsErrorWent && oursEnded ? 0 : 1;
}

const bool registered = veskand::test::registerProcessRole ("host-with-another-plugin", [] { return hostWithAnotherPlugin(); });
} // namespace

TEST (WindowSystemErrors, EachReachesTheHostsHandlerOnceWhateverAnotherPluginSetAfterOurs)
{
    ASSERT_TRUE (registered);
    auto run = veskand::test::startProcessRole ("host-with-another-plugin", {});
    ASSERT_NE (run, nullptr);
    const auto output = run->readAllProcessOutput();
    ASSERT_TRUE (run->waitForProcessToFinish (60000)) << output;
    EXPECT_EQ (run->getExitCode(), 0u) << output;
}
} // namespace window_system_errors
