#pragma once

// Keeps a top-level window where and as large as the program made it while a window manager takes
// it in. The manager applies the sizes the window was given while it was made in its own time and
// reports places of its own on the way (the corner of the screen, while it makes its frame); JUCE
// takes each it hears of and may send it back to the server as the window's own, which then stays.
// Until the window first stands on the screen as it was made, a window moved or sized otherwise is
// put back, a few times at most, so as never to fight a manager that insists; however many reports
// come before a put-back has run, they are answered by that one. From then on where
// it goes is the musician's: a move or size made through the manager (a drag with a modifier, its
// keys, tiling) stays. Message thread only.

#include <juce_gui_basics/juce_gui_basics.h>

#include <optional>

namespace varrin::widgets
{
class WindowPlace : private juce::ComponentListener,
                    private juce::Timer
{
public:
    explicit WindowPlace (juce::Component& topLevelWindow);
    ~WindowPlace() override;

    // The window is where and as large as the program wants it now: it is kept so while the
    // manager takes it in. Once taken in, the window's place is no longer the program's to keep.
    void keepWhereItIs();

    // Whether the window is still kept: it has not yet been seen standing on the screen as it was
    // made, and the manager has not insisted on a place of its own.
    bool isTakingIn() const noexcept { return place.has_value(); }

private:
    void componentMovedOrResized (juce::Component&, bool wasMoved, bool wasResized) override;
    void timerCallback() override;
    void endTakingIn();
    bool isDisplaced() const;

    juce::Component& window;
    std::optional<juce::Rectangle<int>> place;
    bool takenIn = false;
    bool putBackPosted = false;
    int putBacks = 0;   // made, not posted
    static constexpr int mostPutBacks = 3;
    // how often the window is looked at on the screen while it is taken in: the server tells JUCE
    // nothing when it applies a place JUCE already has, such as one put back
    static constexpr int lookIntervalMs = 40;

    JUCE_DECLARE_WEAK_REFERENCEABLE (WindowPlace)
};
} // namespace varrin::widgets
