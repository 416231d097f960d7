#include "varrin/widgets/FrameClock.h"

#include "varrin/widgets/AsyncListeners.h"

#include <algorithm>
#include <vector>

namespace varrin::widgets
{
namespace
{
// A frame (and a client) is due a little before its period is over, so 30 frames a second ride
// every second blank of a 60 Hz display rather than slipping to every third when a blank comes a
// millisecond early.
constexpr double earliestShareOfPeriod = 0.8;

// Every client of every clock; each clock picks its own by ancestry. Guarded for the same reason
// as the notification poller's list: an editor may be built on a host's thread while JUCE's
// message thread still runs. Recursive, so a tick may make or drop clients.
struct Clients
{
    juce::CriticalSection lock;
    std::vector<FrameClock::Client*> live;
    std::vector<const juce::Component*> clockRoots;
};

Clients& clients()
{
    static Clients all;
    return all;
}

bool hasClock (const juce::Component& component, const Clients& all)
{
    for (const auto* root : all.clockRoots)
        if (root == &component || root->isParentOf (&component))
            return true;
    return false;
}
} // namespace

// Ticks the clients no clock looks after (a widget on its own, in a test or a tool) at their own
// rates, as a timer of their own would; it stops once every client has a clock.
class FrameClock::UnclockedClients : private juce::Timer
{
public:
    static UnclockedClients& instance()
    {
        static UnclockedClients ticker;
        return ticker;
    }

    void wake()
    {
        if (! isTimerRunning())
            startTimerHz (frameHz);
    }

private:
    void timerCallback() override
    {
        const auto now = juce::Time::getMillisecondCounterHiRes();
        auto& all = clients();
        const juce::ScopedLock sl (all.lock);
        auto any = false;
        for (size_t i = 0; i < all.live.size(); ++i)
        {
            auto* client = all.live[i];
            if (hasClock (client->component, all))
                continue;
            any = true;
            if (now - client->lastTickMs < client->periodMs * earliestShareOfPeriod)
                continue;
            client->lastTickMs = now;
            client->tick();
        }
        if (! any)
            stopTimer();
    }
};

FrameClock::Client::Client (juce::Component& c, int hz) : component (c), periodMs (1000.0 / juce::jmax (1, hz))
{
    auto& all = clients();
    const juce::ScopedLock sl (all.lock);
    all.live.push_back (this);
    UnclockedClients::instance().wake();
}

FrameClock::Client::~Client()
{
    auto& all = clients();
    const juce::ScopedLock sl (all.lock);
    all.live.erase (std::remove (all.live.begin(), all.live.end(), this), all.live.end());
}

FrameClock::FrameClock (juce::Component& r) : root (r), vBlank (&r, [this] { advance(); })
{
    {
        auto& all = clients();
        const juce::ScopedLock sl (all.lock);
        all.clockRoots.push_back (&root);
    }
    root.addComponentListener (this);
    followPeer();
}

FrameClock::~FrameClock()
{
    {
        auto& all = clients();
        const juce::ScopedLock sl (all.lock);
        all.clockRoots.erase (std::remove (all.clockRoots.begin(), all.clockRoots.end(), &root), all.clockRoots.end());
    }
    stopTimer();
    root.removeComponentListener (this);
    if (drivingNotifications)
        PendingNotification::releaseExternalDelivery();
}

// Whether a component lies under the root, and then whether it and every parent up to the root
// are visible: what showing means inside a window that shows.
FrameClock::Placement FrameClock::placeUnder (const juce::Component& component) const
{
    auto visible = true;
    for (auto* c = &component; c != nullptr; c = c->getParentComponent())
    {
        if (c == &root)
            return visible ? Placement::visible : Placement::hidden;
        visible = visible && c->isVisible();
    }
    return Placement::elsewhere;
}

void FrameClock::componentParentHierarchyChanged (juce::Component&) { followPeer(); }

// On the screen the peer's vertical blank drives the clock (the attachment follows the peer by
// itself) and the notification poller's own timer rests; off it, the stand-in timer runs.
void FrameClock::followPeer()
{
    const auto onScreen = root.getPeer() != nullptr;
    if (onScreen == drivingNotifications)
        return;
    drivingNotifications = onScreen;
    if (onScreen)
    {
        stopTimer();
        PendingNotification::takeExternalDelivery();
    }
    else
    {
        PendingNotification::releaseExternalDelivery();
        startTimerHz (frameHz);
    }
}

void FrameClock::advance()
{
    if (drivingNotifications)
        PendingNotification::deliverAllPending();

    // Every client due ticks in the same frame, so what they repaint is painted together.
    const auto now = juce::Time::getMillisecondCounterHiRes();
    if (now - lastFrameMs < earliestShareOfPeriod * 1000.0 / frameHz)
        return;
    lastFrameMs = now;

    const auto onScreen = rootShows();
    auto& all = clients();
    const juce::ScopedLock sl (all.lock);
    // A tick may make or drop clients: index afresh each time; one skipped is ticked next frame.
    for (size_t i = 0; i < all.live.size(); ++i)
    {
        auto* client = all.live[i];
        const auto placed = placeUnder (client->component);
        if (placed == Placement::elsewhere)
            continue;
        const auto showing = onScreen && placed == Placement::visible;
        const auto cameIntoView = showing && ! client->wasShowing;
        client->wasShowing = showing;
        if (! showing && ! client->tickedWhileHidden)
            continue;
        if (! cameIntoView && now - client->lastTickMs < client->periodMs * earliestShareOfPeriod)
            continue;
        client->lastTickMs = now;
        client->tick();
    }
}

void FrameClock::tickVisibleUnder (juce::Component& root)
{
    // visible within the root, whether or not the root itself is shown
    const auto visibleUnder = [&root] (const juce::Component& component)
    {
        for (auto* c = &component; c != nullptr; c = c->getParentComponent())
        {
            if (c == &root)
                return true;
            if (! c->isVisible())
                return false;
        }
        return false;
    };
    auto& all = clients();
    const juce::ScopedLock sl (all.lock);
    // A tick may make or drop clients: index afresh each time.
    for (size_t i = 0; i < all.live.size(); ++i)
    {
        auto* client = all.live[i];
        if (visibleUnder (client->component))
        {
            client->lastTickMs = juce::Time::getMillisecondCounterHiRes();
            client->tick();
        }
    }
}

// Whether the window is on the screen and the root and its parents are visible. A minimised window
// counts as showing: asking the window system about it every frame costs more than ticking.
bool FrameClock::rootShows() const
{
    if (root.getPeer() == nullptr)
        return false;
    for (auto* c = &root; c != nullptr; c = c->getParentComponent())
        if (! c->isVisible())
            return false;
    return true;
}

bool isVisibleInWindow (const juce::Component& component)
{
    for (auto* c = &component; c != nullptr; c = c->getParentComponent())
        if (! c->isVisible())
            return false;
    return true;
}
} // namespace varrin::widgets
