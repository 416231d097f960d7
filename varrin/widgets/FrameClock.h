#pragma once

// One clock for every animated widget of a window. While the window is on the screen it follows
// the display's vertical blank, which the window's peer wakes the message loop for anyway (and
// paints right after), so meters, previews and readouts add no wake-ups of their own; each widget
// is ticked at its own rate (30 Hz at most), and only while it is showing. Off the screen a plain
// timer stands in for the ticks that keep data current; a widget under no clock at all (on its own
// in a test or a tool) is ticked by a shared timer as if it had one of its own. Message thread only.

#include <juce_gui_basics/juce_gui_basics.h>

namespace varrin::widgets
{
class FrameClock : private juce::ComponentListener,
                   private juce::Timer
{
public:
    // What a clock ticks: a widget, or anything that follows one. Clients are made and destroyed
    // on the message thread (or the host's UI thread before JUCE takes it over).
    class Client
    {
    public:
        // component decides where the client lives (under which clock) and whether it shows;
        // hz is how often it wants a tick.
        Client (juce::Component& component, int hz);
        virtual ~Client();

        // One tick; also callable directly (tests).
        virtual void tick() = 0;

        // A client that keeps data current rather than pixels is ticked even while it is not
        // showing (never while its clock is stopped).
        void setTickedWhileHidden (bool shouldTick) noexcept { tickedWhileHidden = shouldTick; }

    private:
        friend class FrameClock;
        juce::Component& component;
        double periodMs;
        double lastTickMs = 0.0;
        bool wasShowing = false;
        bool tickedWhileHidden = false;

        JUCE_DECLARE_NON_COPYABLE (Client)
    };

    // Ticks the clients under root (root included).
    explicit FrameClock (juce::Component& root);
    ~FrameClock() override;

    // One frame: collects pending parameter notifications and ticks every client under the root
    // that is due. A client that has just come into view is ticked at once, before it paints.
    void advance();

    // Ticks once every client under root that is visible in it, as the first frame of a window that
    // has just come onto the screen does: for a picture of a window that is not on the screen,
    // which the clock itself never ticks what only the screen shows.
    static void tickVisibleUnder (juce::Component& root);

    // True while the clock follows the display rather than its own timer.
    bool followsDisplay() const noexcept { return drivingNotifications; }

    // Frames a second at most, whatever the display's rate; a client ticks at its own rate or at
    // this one, whichever is lower. The stand-in timer ticks at it while the root is off the screen.
    static constexpr int frameHz = 30;

private:
    class UnclockedClients;
    enum class Placement
    {
        elsewhere,
        hidden,
        visible
    };
    Placement placeUnder (const juce::Component& component) const;
    bool rootShows() const;
    void componentParentHierarchyChanged (juce::Component&) override;
    void timerCallback() override { advance(); }
    void followPeer();

    juce::Component& root;
    juce::VBlankAttachment vBlank;
    bool drivingNotifications = false;
    double lastFrameMs = 0.0;

    JUCE_DECLARE_NON_COPYABLE (FrameClock)
};

// Whether the component and all its parents are visible, without asking the window system whether
// the window is minimised (which isShowing does, at the cost of a round trip).
bool isVisibleInWindow (const juce::Component& component);
} // namespace varrin::widgets
