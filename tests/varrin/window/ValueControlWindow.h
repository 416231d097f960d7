#pragma once

// Window tests of the value controls drive them with real X pointer and key events (the XTEST
// extension of the private X server), so menus, focus, double-clicks and drag-and-drop go through
// JUCE exactly as a user's hand would. X libraries are opened at run time.
//
// Every faked event has been handled by JUCE when the call that sent it returns: no test relies on
// the server and the message loop getting through it within some time.

#include "WindowDriver.h"
#include "WindowManager.h"
#include "WindowSystemEvents.h"
#include "tests/varrin/support/ControlTree.h"
#include "tests/varrin/support/HeadlessInput.h"
#include "tests/varrin/support/ModulationHooks.h"
#include "varrin/widgets/ClickMenu.h"

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <dlfcn.h>

namespace varrin::test
{
class FakeInput
{
public:
    FakeInput()
    {
        tolerateXErrors();
        x11 = dlopen ("libX11.so.6", RTLD_NOW | RTLD_GLOBAL);
        xtst = dlopen ("libXtst.so.6", RTLD_NOW);
        if (x11 == nullptr || xtst == nullptr)
            return;
        display = symbol<void* (*) (const char*)> (x11, "XOpenDisplay") (nullptr);
        sync = symbol<int (*) (void*, int)> (x11, "XSync");
        keysymToKeycode = symbol<unsigned char (*) (void*, unsigned long)> (x11, "XKeysymToKeycode");
        motion = symbol<int (*) (void*, int, int, int, unsigned long)> (xtst, "XTestFakeMotionEvent");
        button = symbol<int (*) (void*, unsigned int, int, unsigned long)> (xtst, "XTestFakeButtonEvent");
        key = symbol<int (*) (void*, unsigned int, int, unsigned long)> (xtst, "XTestFakeKeyEvent");
        getKeyboardControl = symbol<int (*) (void*, KeyboardState*)> (x11, "XGetKeyboardControl");
        changeKeyboardControl = symbol<int (*) (void*, unsigned long, KeyboardControl*)> (x11, "XChangeKeyboardControl");
    }

    ~FakeInput()
    {
        if (display != nullptr)
            symbol<int (*) (void*)> (x11, "XCloseDisplay") (display);
    }

    bool isAvailable() const
    {
        return display != nullptr && sync != nullptr && motion != nullptr && button != nullptr && key != nullptr
               && getKeyboardControl != nullptr && changeKeyboardControl != nullptr;
    }

    // Screen position of a point in a component.
    void moveTo (const juce::Component& c, juce::Point<int> local)
    {
        const auto p = c.localPointToGlobal (local);
        motion (display, -1, p.x, p.y, 0);
        settle();
    }
    void press (int buttonNumber = 1) { send (button, (unsigned) buttonNumber, true); }
    void release (int buttonNumber = 1) { send (button, (unsigned) buttonNumber, false); }
    void click (const juce::Component& c, juce::Point<int> local, int buttonNumber = 1)
    {
        moveTo (c, local);
        press (buttonNumber);
        release (buttonNumber);
    }
    // Press and release go to the server together, as a quick tap or a tool clicks: the program
    // reads the release, and may act on it, before it has handled the focus change the press made.
    void quickClick (int buttonNumber = 1)
    {
        button (display, (unsigned) buttonNumber, 1, 0);
        button (display, (unsigned) buttonNumber, 0, 0);
        settle();
    }
    // Both clicks go to the server together, so they are a double-click by the server's clock
    // however long this program waits between its own steps.
    void doubleClick (const juce::Component& c, juce::Point<int> local)
    {
        moveTo (c, local);
        for (int i = 0; i < 2; ++i)
        {
            button (display, 1, 1, 0);
            button (display, 1, 0, 0);
        }
        settle();
    }
    // A press at from, a drag through the steps, a release at the last one.
    void drag (const juce::Component& c, juce::Point<int> from, juce::Point<int> to, int steps = 6)
    {
        moveTo (c, from);
        press();
        for (int i = 1; i <= steps; ++i)
            moveTo (c, from + (to - from) * i / steps);
        release();
    }

    enum Key : unsigned long
    {
        escape = 0xff1b,
        returnKey = 0xff0d,
        tab = 0xff09,
        space = 0x20,
        up = 0xff52,
        down = 0xff54,
        equals = 0x3d,
        zero = 0x30,
        shift = 0xffe1,
        control = 0xffe3,
        alt = 0xffe9
    };
    // A key left down is repeated by the X server itself, as a desktop's server does with its
    // default auto-repeat: after the repeat delay (660 ms) a release and a press with one
    // timestamp every 40 ms, which JUCE hands on as presses without releases.
    void keyDown (Key k, int settleMs = 40) { send (key, keysymToKeycode (display, k), true, settleMs); }
    void keyUp (Key k, int settleMs = 40) { send (key, keysymToKeycode (display, k), false, settleMs); }
    // A shorter settle is a faster hand; every event is still handled before the next is sent.
    // A tap is never held: on a loaded machine the program may take longer over the press than
    // the repeat delay, and the server would repeat the key meanwhile (a second Return landing
    // on the alert the first one opened), so the tapped key does not repeat until it is up.
    void tap (Key k, int settleMs = 40)
    {
        const auto code = keysymToKeycode (display, k);
        const auto repeats = keyRepeats (code);
        if (repeats)
            setKeyRepeats (code, false);
        keyDown (k, settleMs);
        keyUp (k, settleMs);
        if (repeats)
            setKeyRepeats (code, true);
    }
    // A repeat of a held key as the window system makes it (the key's release and a press at
    // once), with the pointer's move to a point of the screen between the two, as anything the
    // program hears of may come between them on a busy machine.
    void repeatWithMoveBetween (Key k, juce::Point<int> screen)
    {
        const auto code = keysymToKeycode (display, k);
        key (display, code, 0, 0);
        motion (display, -1, screen.x, screen.y, 0);
        key (display, code, 1, 0);
        settle();
    }
    void type (const juce::String& text)
    {
        for (auto ch : text)
            tap (static_cast<Key> ((unsigned long) ch));
    }

    // The desktop's key repeat: how long a held key waits before it repeats, and how often then.
    struct KeyRepeat
    {
        unsigned delayMs = 0, intervalMs = 0;
    };
    KeyRepeat keyRepeat() const
    {
        KeyRepeat repeat;
        symbol<int (*) (void*, unsigned, unsigned*, unsigned*)> (x11, "XkbGetAutoRepeatRate") (display, coreKeyboard, &repeat.delayMs, &repeat.intervalMs);
        return repeat;
    }
    void setKeyRepeat (KeyRepeat repeat)
    {
        symbol<int (*) (void*, unsigned, unsigned, unsigned)> (x11, "XkbSetAutoRepeatRate") (display, coreKeyboard, repeat.delayMs, repeat.intervalMs);
        settle();
    }

    // The X server acts on everything sent so far, JUCE handles the events that came of it, then
    // the message loop runs a while for what those posted.
    void settle (int ms = 40)
    {
        sync (display, 0);
        if (! programAlone)
            handleWindowSystemEvents();
        juce::MessageManager::getInstance()->runDispatchLoopUntil (ms);
    }

    // While set, the program meets what comes of the input through its own message loop alone, as
    // it does without a test driving it: settling only has the server act on what was sent.
    void leaveEventsToTheProgram (bool leave) { programAlone = leave; }

    // The test's own connection to the server, for looking at the screen.
    void* getDisplay() const { return display; }

    // Settles a little at a time until done() holds. The limit only ends a test that has already
    // failed; a loaded machine just takes longer.
    template <typename Predicate>
    bool settleUntil (Predicate done, int timeoutMs = 30000)
    {
        const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;
        while (! done() && juce::Time::getMillisecondCounter() < end)
            settle (10);
        return done();
    }

private:
    static constexpr unsigned coreKeyboard = 0x0100; // XkbUseCoreKbd

    // Xlib's XKeyboardState and XKeyboardControl, as this header opens Xlib at run time
    struct KeyboardState
    {
        int keyClickPercent, bellPercent;
        unsigned bellPitch, bellDuration;
        unsigned long ledMask;
        int globalAutoRepeat;
        char autoRepeats[32];
    };
    struct KeyboardControl
    {
        int keyClickPercent, bellPercent, bellPitch, bellDuration, led, ledMode, key, autoRepeatMode;
    };

    bool keyRepeats (unsigned char code) const
    {
        KeyboardState state {};
        getKeyboardControl (display, &state);
        return (state.autoRepeats[code / 8] >> (code % 8)) & 1;
    }
    void setKeyRepeats (unsigned char code, bool on)
    {
        constexpr unsigned long keyMask = 1ul << 6, autoRepeatModeMask = 1ul << 7; // KBKey, KBAutoRepeatMode
        KeyboardControl control {};
        control.key = code;
        control.autoRepeatMode = on ? 1 : 0; // AutoRepeatModeOn, AutoRepeatModeOff
        changeKeyboardControl (display, keyMask | autoRepeatModeMask, &control);
        sync (display, 0);
    }

    template <typename Fn>
    static Fn symbol (void* lib, const char* name)
    {
        return reinterpret_cast<Fn> (dlsym (lib, name));
    }

    template <typename Fn>
    void send (Fn fn, unsigned code, bool down, int settleMs = 40)
    {
        fn (display, code, down ? 1 : 0, 0);
        settle (settleMs);
    }

    void* x11 = nullptr;
    void* xtst = nullptr;
    void* display = nullptr;
    bool programAlone = false;
    int (*sync) (void*, int) = nullptr;
    unsigned char (*keysymToKeycode) (void*, unsigned long) = nullptr;
    int (*motion) (void*, int, int, int, unsigned long) = nullptr;
    int (*button) (void*, unsigned int, int, unsigned long) = nullptr;
    int (*key) (void*, unsigned int, int, unsigned long) = nullptr;
    int (*getKeyboardControl) (void*, KeyboardState*) = nullptr;
    int (*changeKeyboardControl) (void*, unsigned long, KeyboardControl*) = nullptr;
};

// A window on the desktop that is also the drag-and-drop container of what it holds.
class WindowHost : public juce::Component,
                   public juce::DragAndDropContainer
{
public:
    WindowHost() { setSize (480, 320); }
    void paint (juce::Graphics& g) override { g.fillAll (juce::Colours::black); }
};

constexpr const char* needsDisplay = "needs libX11, libXtst and a display";

// The fake pointer and keyboard of a window test, and the window they are sent to. A fixture
// mixes this in beside its own base and puts its root component on the screen with
// putOnScreen().
class WindowInput
{
protected:
    FakeInput input;
    std::unique_ptr<WindowManager> windowManager; // the desktop's, when the test runs under one
    std::unique_ptr<WindowDriver> driver; // keeps the root on the screen; input comes from the X server

    // Before the window goes on the screen: a test on that desktop runs under a window manager.
    void useDesktop (Desktop desktop)
    {
        if (desktop == Desktop::bare)
            return;
        windowManager = std::make_unique<WindowManager>();
        ASSERT_TRUE (windowManager->isRunning()) << "openbox did not start (tools/setup.sh installs it)";
    }

    void putOnScreen (juce::Component& root)
    {
        driver = std::make_unique<WindowDriver> (root);
        input.settle (100);
    }

    // Closes any menu left open, lets the server's last events through, then the window goes.
    void takeOffScreen()
    {
        juce::PopupMenu::dismissAllActiveMenus();
        input.settle();
        driver.reset();
    }

    // Handles the server's events and the message loop until done() holds.
    template <typename Predicate>
    bool waitFor (Predicate done, int timeoutMs = 30000)
    {
        return input.settleUntil (done, timeoutMs);
    }

    // Until the window that holds c stands on the screen where and as large as JUCE has it, and
    // asMade() holds, JUCE having heard all the server said meanwhile; then until frames of it have
    // been drawn. A window manager taking a window in sizes and places it in steps of its own (the
    // sizes the program gave it while it was made, the manager's frame at the corner of the screen
    // first), in its own time, and JUCE takes each step as it hears of it.
    template <typename Predicate>
    bool waitUntilOnScreen (juce::Component& c, Predicate asMade)
    {
        const auto stands = [&]
        {
            const auto* peer = c.getPeer();
            if (! c.isShowing() || peer == nullptr)
                return false;
            const auto server = serverWindowOf (c);
            return server.viewable && server.bounds == peer->getBounds() && asMade();
        };
        if (! waitFor (stands))
            return false;
        int frames = 0;
        const juce::VBlankAttachment counter (&c, [&frames] { ++frames; });
        return waitFor ([&frames] { return frames >= 2; });
    }
    bool waitUntilOnScreen (juce::Component& c)
    {
        return waitUntilOnScreen (c, [] { return true; });
    }

    // True while a pop-up menu (or any other modal window) is open.
    static bool isMenuOpen() { return juce::ModalComponentManager::getInstance()->getNumModalComponents() > 0; }

    // The open menu's window on the screen, or an empty rectangle.
    static juce::Rectangle<int> openMenuOnScreen()
    {
        auto* menu = juce::ModalComponentManager::getInstance()->getModalComponent (0);
        auto* peer = menu != nullptr ? menu->getPeer() : nullptr;
        return peer != nullptr ? peer->getBounds() : juce::Rectangle<int>();
    }

    static juce::String menuAndPointer (juce::Rectangle<int> menu, juce::Point<int> pointer)
    {
        return "the menu at " + menu.toString() + ", the pointer at " + pointer.toString();
    }

    // A menu's window off the pointer by the few pixels a menu placed beside it keeps, on either
    // side, and level with it.
    static ::testing::AssertionResult besideThePointer (juce::Rectangle<int> menu, juce::Point<int> pointer)
    {
        const auto gap = pointer.x < menu.getX() ? menu.getX() - pointer.x : pointer.x - (menu.getRight() - 1);
        if (menu.contains (pointer) || gap < 2 || gap > varrin::widgets::menuGapFromPointer + 3)
            return ::testing::AssertionFailure() << "not beside the pointer: " << menuAndPointer (menu, pointer);
        if (pointer.y < menu.getY() - 3 || pointer.y > menu.getBottom() + 3)
            return ::testing::AssertionFailure() << "not level with the pointer: " << menuAndPointer (menu, pointer);
        return ::testing::AssertionSuccess();
    }
};

// A control in a window host of its own.
class WindowTest : public ::testing::Test,
                   protected WindowInput
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE (input.isAvailable()) << needsDisplay;
        host.setTopLeftPosition (100, 100);
        putOnScreen (host);
    }

    void TearDown() override { takeOffScreen(); }

    // The depth slider of the open popup menu, or null.
    static juce::PopupMenu::CustomComponent* openDepthItem()
    {
        std::function<juce::PopupMenu::CustomComponent* (juce::Component&)> find = [&] (juce::Component& c) -> juce::PopupMenu::CustomComponent*
        {
            if (auto* item = dynamic_cast<juce::PopupMenu::CustomComponent*> (&c))
                if (item->getItem() != nullptr && item->getItem()->itemID == 300)
                    return item;
            for (auto* child : c.getChildren())
                if (auto* item = find (*child))
                    return item;
            return nullptr;
        };
        auto& desktop = juce::Desktop::getInstance();
        for (int i = 0; i < desktop.getNumComponents(); ++i)
            if (auto* item = find (*desktop.getComponent (i)))
                return item;
        return nullptr;
    }

    WindowHost host;
};
} // namespace varrin::test
