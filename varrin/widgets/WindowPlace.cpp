#include "varrin/widgets/WindowPlace.h"

#include "varrin/widgets/WindowSystem.h"

namespace varrin::widgets
{
WindowPlace::WindowPlace (juce::Component& topLevelWindow) : window (topLevelWindow) { window.addComponentListener (this); }

WindowPlace::~WindowPlace() { window.removeComponentListener (this); }

void WindowPlace::keepWhereItIs()
{
    if (takenIn)
        return;
    place = window.getBounds();
    startTimer (lookIntervalMs);
}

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
    if (! (wasMoved || wasResized) || ! isDisplaced())
        return;
    // the manager's reports come in bursts: the put-back on its way answers every report before it
    // runs, and only a place reported after a put-back has run counts as the manager insisting
    if (putBackPosted)
        return;
    // a manager that moves it away again after a few put-backs has the last word
    if (putBacks >= mostPutBacks)
    {
        endTakingIn();
        return;
    }
    putBackPosted = true;
    // after the manager's steps that are already on their way, and never inside JUCE's handling
    // of the server's news
    juce::MessageManager::callAsync ([keeper = juce::WeakReference<WindowPlace> (this)]
                                     {
                                         if (keeper == nullptr)
                                             return;
                                         keeper->putBackPosted = false;
                                         if (! keeper->isDisplaced())
                                             return;
                                         ++keeper->putBacks;
                                         keeper->window.setBounds (*keeper->place);
                                     });
}

// The manager has taken the window in once it stands on the screen as it was made, with all the
// server said of it heard.
void WindowPlace::timerCallback()
{
    if (! isDisplaced() && standsWhereJuceHasIt (window))
        endTakingIn();
}

void WindowPlace::endTakingIn()
{
    stopTimer();
    place.reset();
    takenIn = true;
}
} // namespace varrin::widgets
