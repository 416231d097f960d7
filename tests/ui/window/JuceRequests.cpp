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
} // namespace juce_requests
