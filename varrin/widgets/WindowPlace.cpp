#include "varrin/widgets/WindowPlace.h"

namespace varrin::widgets
{
WindowPlace::WindowPlace (juce::Component& topLevelWindow) : window (topLevelWindow)
{
    window.addComponentListener (this);
    window.addMouseListener (this, true);
}

WindowPlace::~WindowPlace()
{
    window.removeMouseListener (this);
    window.removeComponentListener (this);
}

void WindowPlace::keepWhereItIs() { place = window.getPosition(); }

bool WindowPlace::isDisplaced() const
{
    // a window at a fractional scale may come back a pixel off the place it was given
    return place.has_value() && window.getPosition().getDistanceFrom (*place) > 2;
}

void WindowPlace::componentMovedOrResized (juce::Component&, bool wasMoved, bool)
{
    if (! wasMoved || ! isDisplaced() || putBacks >= mostPutBacks)
        return;
    ++putBacks;
    // after the manager's steps that are already on their way, and never inside JUCE's handling
    // of the server's news
    juce::MessageManager::callAsync ([keeper = juce::WeakReference<WindowPlace> (this)]
                                     {
                                         if (keeper != nullptr && keeper->isDisplaced())
                                             keeper->window.setTopLeftPosition (*keeper->place);
                                     });
}

// The user's own press: where the window goes from here is the user's to say.
void WindowPlace::mouseDown (const juce::MouseEvent&) { place.reset(); }
} // namespace varrin::widgets
