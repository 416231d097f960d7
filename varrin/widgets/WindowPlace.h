#pragma once

// Keeps a top-level window where and as large as the program made it while a window manager takes
// it in. The manager applies the sizes the window was given while it was made in its own time and
// reports places of its own on the way (the corner of the screen, while it makes its frame); JUCE
// takes each it hears of and may send it back to the server as the window's own, which then stays.
// Until the user presses on the window (to drag it, say), a window moved or sized otherwise is put
// back, a few times at most, so as never to fight a manager that insists. Message thread only.

#include <juce_gui_basics/juce_gui_basics.h>

#include <optional>

namespace varrin::widgets
{
class WindowPlace : private juce::ComponentListener,
                    private juce::MouseListener
{
public:
    explicit WindowPlace (juce::Component& topLevelWindow);
    ~WindowPlace() override;

    // The window is where and as large as the program wants it now: from here on it is kept so.
    void keepWhereItIs();

private:
    void componentMovedOrResized (juce::Component&, bool wasMoved, bool wasResized) override;
    void mouseDown (const juce::MouseEvent&) override;
    bool isDisplaced() const;

    juce::Component& window;
    std::optional<juce::Rectangle<int>> place;
    int putBacks = 0;
    static constexpr int mostPutBacks = 3;

    JUCE_DECLARE_WEAK_REFERENCEABLE (WindowPlace)
};
} // namespace varrin::widgets
