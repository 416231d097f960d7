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

// The run, in a process of its own: the host's handler; when `before` is set, the other plug-in's
// already wrapping it; the first editor; the other plug-in wrapping what it finds then (ours); a
// second editor; an error of a third connection, then one of the program's own. Prints what each
// handler heard.
int hostWithAnotherPlugin()
{
    const auto before = juce::SystemStats::getEnvironmentVariable ("VESKAND_WRAPPER_BEFORE_OURS", {}) == "1";
    auto* x = juce::X11Symbols::getInstance();
    auto* ours = juce::XWindowSystem::getInstance()->getDisplay();
    auto* hosts = x->xOpenDisplay (nullptr);
    if (ours == nullptr || hosts == nullptr)
        return 2;

    x->xSetErrorHandler (&hostsOwn);
    if (before)
        foundByWrapper = x->xSetErrorHandler (&handsOnWhatItFound);
    varrin::widgets::keepWindowSystemErrorsFromTheHost(); // the first editor
    foundByWrapper = x->xSetErrorHandler (&handsOnWhatItFound);
    varrin::widgets::keepWindowSystemErrorsFromTheHost(); // a second one

    failARequest (hosts);
    std::printf ("host %d other %d\n", hostHeard, wrapperHeard);
    hostHeard = wrapperHeard = 0;
    {
        const juce::XWindowSystemUtilities::ScopedXLock lock;
        failARequest (ours);
    }
    std::printf ("own %d\n", hostHeard);
    x->xCloseDisplay (hosts);
    return 0;
}

const bool registered = veskand::test::registerProcessRole ("host-with-another-plugin", [] { return hostWithAnotherPlugin(); });
} // namespace

// An error of another connection reaches the handler that was the process's before ours once, and
// one of the program's own connection reaches nobody. When the other plug-in's handler was the
// process's before ours and wraps ours later too, the error goes round once (the other plug-in's
// handler, ours, the other's again) and stops there: ours hands it on once.
TEST (WindowSystemErrors, EachIsHandedOnOnceWhateverAnotherPluginDoesWithTheHandler)
{
    struct Case
    {
        const char* otherPlugin;
        bool before;
        const char* heard;
    };
    const Case cases[] = {
        { "wraps ours after the first editor", false, "host 1 other 1\nown 0\n" },
        { "had wrapped the host's before the first editor, and wraps ours after it", true, "host 0 other 2\nown 0\n" },
    };
    ASSERT_TRUE (registered);
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String ("the other plug-in ") + c.otherPlugin);
        juce::StringPairArray variables;
        variables.set ("VESKAND_WRAPPER_BEFORE_OURS", c.before ? "1" : "0");
        auto run = veskand::test::startProcessRole ("host-with-another-plugin", variables);
        ASSERT_NE (run, nullptr);
        ASSERT_TRUE (run->succeeds());
        EXPECT_EQ (run->output(), c.heard);
    }
}
} // namespace window_system_errors
