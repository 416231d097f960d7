#pragma once

// A real top-level window under the test's private X server, driven through its peer: mouse and
// key events take the path the windowing system's events take (hit testing, modal blocking,
// focus traversal), without a window manager or an input device. Every window test puts its
// window on the screen through this driver, whatever delivers its input.

#include "WindowSystemEvents.h"
#include "tests/varrin/support/ControlTree.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <dlfcn.h>

namespace varrin::test
{
// Without a window manager some window-property atoms do not exist, and the X requests JUCE makes
// with them fail harmlessly. JUCE tolerates that only inside a JUCEApplication; a test program
// would be ended by Xlib's default handler, so it gets one that lets such errors pass.
inline void tolerateXErrors()
{
    using Handler = int (*) (void*, void*);
    using SetHandler = Handler (*) (Handler);
    static const bool installed = []
    {
        if (auto* x11 = dlopen ("libX11.so.6", RTLD_NOW))
            if (auto set = reinterpret_cast<SetHandler> (dlsym (x11, "XSetErrorHandler")))
                set ([] (void*, void*) { return 0; });
        return true;
    }();
    juce::ignoreUnused (installed);
}

// Runs the message loop, with the server's events handled on every turn, until the predicate holds.
// The time limit only ends a test that has already failed; a loaded machine just takes longer.
template <typename Predicate>
bool waitUntil (Predicate done, int timeoutMs = 30000)
{
    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;
    while (! done() && juce::Time::getMillisecondCounter() < end)
    {
        handleWindowSystemEvents();
        juce::MessageManager::getInstance()->runDispatchLoopUntil (5);
    }
    return done();
}

class WindowDriver
{
public:
    explicit WindowDriver (juce::Component& rootComponent) : root (rootComponent)
    {
        tolerateXErrors();
        root.addToDesktop (0);
        root.setVisible (true);
        // The test starts once the window has the keyboard focus and JUCE has handled the server's
        // news of it. A focus-in handled later, on a slow machine, would hand the focus back to
        // the window and take it from whatever the test had focused meanwhile.
        waitUntil ([this]
                   {
                       if (isOnScreen() && ! peer().isFocused())
                           root.toFront (true);
                       handleWindowSystemEvents();
                       return isOnScreen() && peer().isFocused();
                   });
    }

    ~WindowDriver() { root.removeFromDesktop(); }

    juce::ComponentPeer& peer() const { return *root.getPeer(); }
    bool isOnScreen() const { return root.getPeer() != nullptr && root.isShowing(); }

    // Positions are in the root component's coordinates.
    void move (juce::Point<int> p) { send (p.toFloat(), {}); }
    void press (juce::Point<int> p, juce::ModifierKeys mods = juce::ModifierKeys::leftButtonModifier)
    {
        send (p.toFloat(), {});
        buttons = mods;
        send (p.toFloat(), mods);
    }
    void drag (juce::Point<int> p) { send (p.toFloat(), buttons); }
    void release (juce::Point<int> p)
    {
        buttons = {};
        send (p.toFloat(), {});
    }
    void click (juce::Point<int> p, juce::ModifierKeys mods = juce::ModifierKeys::leftButtonModifier)
    {
        press (p, mods);
        release (p);
        // far apart in time, so two clicks never make a double-click
        clock += 1000;
    }
    // The centre of a component anywhere inside the window.
    void click (juce::Component& c) { click (root.getLocalPoint (&c, c.getLocalBounds().getCentre())); }

    bool key (const juce::KeyPress& k) { return peer().handleKeyPress (k); }
    bool key (int keyCode, juce::ModifierKeys mods = {}, juce::juce_wchar character = 0)
    {
        return key (juce::KeyPress (keyCode, mods, character));
    }

    // One pointer event at a point of the root, a little later than the one before: close enough
    // for a double-click, far enough apart to be separate events.
    void send (juce::Point<float> p, juce::ModifierKeys mods)
    {
        clock += 20;
        peer().handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, p, mods,
                                 juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation, clock);
    }

private:
    juce::Component& root;
    juce::ModifierKeys buttons;
    juce::int64 clock = juce::Time::currentTimeMillis();
};

// The first component of that type below parent (depth first), optionally passing a test.
template <typename Type>
Type* findDescendant (juce::Component& parent, std::function<bool (Type&)> accept = nullptr)
{
    for (auto* child : parent.getChildren())
    {
        if (auto* t = dynamic_cast<Type*> (child); t != nullptr && (accept == nullptr || accept (*t)))
            return t;
        if (auto* t = findDescendant<Type> (*child, accept))
            return t;
    }
    return nullptr;
}
} // namespace varrin::test
