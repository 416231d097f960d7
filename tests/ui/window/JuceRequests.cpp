// JUCE's X11 declarations are visible only to a file that asks for the X headers before JUCE's own.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1

#include "JuceRequests.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <utility>

namespace juce_requests
{
namespace
{
juce::X11Symbols::XGetInputFocus juceAsks = nullptr;
std::function<void()> pending;
bool ran = false;

// Stands in for JUCE's XGetInputFocus pointer for a single call. The real request is made first,
// so the caller's answer dates from before meanwhile() acts, and the pointer is put back before
// meanwhile() runs, so focus queries made inside it go straight through.
void askAndLetTheOthersAct (::Display* d, ::Window* focused, int* revert)
{
    juceAsks (d, focused, revert);
    auto* symbols = juce::X11Symbols::getInstance();
    symbols->xGetInputFocus = juceAsks;
    if (auto meanwhile = std::exchange (pending, nullptr))
    {

        meanwhile();
        ran = true;
    }
}
} // namespace

void betweenTheFocusAndTheNextRequest (std::function<void()> meanwhile)
{
    auto* symbols = juce::X11Symbols::getInstance();
    if (symbols->xGetInputFocus != &askAndLetTheOthersAct)
        juceAsks = symbols->xGetInputFocus;
    pending = std::move (meanwhile);
    ran = false;
    symbols->xGetInputFocus = &askAndLetTheOthersAct;
}

bool hasRun() { return ran; }

namespace
{
juce::X11Symbols::XQueryTree juceQueries = nullptr;
::Window gone = 0;

Status queryTreeWithOneGone (::Display* d, ::Window w, ::Window* root, ::Window* parent, ::Window** children, unsigned int* count)
{
    // 0 is XQueryTree's failure status; the output arguments stay untouched.
    if (w == gone)
        return 0;
    return juceQueries (d, w, root, parent, children, count);
}
} // namespace

void answerAsGone (unsigned long window)
{
    auto* symbols = juce::X11Symbols::getInstance();
    if (symbols->xQueryTree != &queryTreeWithOneGone)
        juceQueries = symbols->xQueryTree;
    gone = (::Window) window;
    symbols->xQueryTree = window != 0 ? &queryTreeWithOneGone : juceQueries;
}
} // namespace juce_requests
