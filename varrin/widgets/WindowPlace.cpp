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

void WindowPlace::keepWhereItIs() { place = window.getBounds(); }

bool WindowPlace::isDisplaced() const
{
    if (! place.has_value())
        return false;
    // a window at a fractional scale may come back a pixel off the place and size it was given
    const auto now = window.getBounds();
    return now.getPosition().getDistanceFrom (place->getPosition()) > 2 || std::abs (now.getWidth() - place->getWidth()) > 1
           || std::abs (now.getHeight() - place->getHeight()) > 1;
}

void WindowPlace::componentMovedOrResized (juce::Component&, bool wasMoved, bool wasResized)
{
    if (! (wasMoved || wasResized) || ! isDisplaced() || putBacks >= mostPutBacks)
        return;
    ++putBacks;
    // after the manager's steps that are already on their way, and never inside JUCE's handling
    // of the server's news
    juce::MessageManager::callAsync ([keeper = juce::WeakReference<WindowPlace> (this)]
                                     {
                                         if (keeper != nullptr && keeper->isDisplaced())
                                             keeper->window.setBounds (*keeper->place);
                                     });
}

// The user's own press: where the window goes from here is the user's to say.
void WindowPlace::mouseDown (const juce::MouseEvent&) { place.reset(); }
} // namespace varrin::widgets
