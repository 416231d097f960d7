#pragma once

// Pointer and key events through the X server's test extension, as a user's hand would make them, and
// what the screen shows, for the host tests that drive the plug-in's own editor inside a host window. The libraries are opened at
// run time, so the host program links no X library of its own.

#include "support/ScreenGrab.h"

#include <juce_events/juce_events.h>
#include <juce_graphics/juce_graphics.h>

#include <dlfcn.h>

namespace veskand::test
{
class XPointer
{
public:
    XPointer()
    {
        x11 = dlopen ("libX11.so.6", RTLD_NOW | RTLD_GLOBAL);
        xtst = dlopen ("libXtst.so.6", RTLD_NOW);
        if (x11 == nullptr || xtst == nullptr)
            return;
        display = fn<void* (*) (const char*)> (x11, "XOpenDisplay") (nullptr);
        sync = fn<int (*) (void*, int)> (x11, "XSync");
        motion = fn<int (*) (void*, int, int, int, unsigned long)> (xtst, "XTestFakeMotionEvent");
        button = fn<int (*) (void*, unsigned, int, unsigned long)> (xtst, "XTestFakeButtonEvent");
        keyEvent = fn<int (*) (void*, unsigned, int, unsigned long)> (xtst, "XTestFakeKeyEvent");
        keycodeOf = fn<unsigned char (*) (void*, unsigned long)> (x11, "XKeysymToKeycode");
    }
    ~XPointer()
    {
        if (display != nullptr)
            fn<int (*) (void*)> (x11, "XCloseDisplay") (display);
    }
    bool isAvailable() const { return display != nullptr && motion != nullptr && button != nullptr; }

    void moveTo (juce::Point<int> screen) { motion (display, -1, screen.x, screen.y, 0), settle(); }
    void press() { button (display, 1, 1, 0), settle(); }
    void release() { button (display, 1, 0, 0), settle(); }
    void click() { press(), release(); }
    // A key pressed and let go, by its X key symbol (0xff52 up, 0xff0d return, 0xff1b escape).
    void key (unsigned long keysym)
    {
        const auto code = keycodeOf (display, keysym);
        keyEvent (display, code, 1, 0);
        keyEvent (display, code, 0, 0);
        settle();
    }

    // What the screen shows in an area (the part of it on the screen), as the user sees it.
    juce::Image grab (juce::Rectangle<int> area) { return grabScreen (display, area); }

    // The server acts on what was sent; the host's loop runs the plug-in's handlers of it.
    void settle (int ms = 60)
    {
        sync (display, 0);
        juce::MessageManager::getInstance()->runDispatchLoopUntil (ms);
    }

private:
    template <typename F>
    static F fn (void* lib, const char* name)
    {
        return reinterpret_cast<F> (dlsym (lib, name));
    }
    void* x11 = nullptr;
    void* xtst = nullptr;
    void* display = nullptr;
    int (*sync) (void*, int) = nullptr;
    int (*motion) (void*, int, int, int, unsigned long) = nullptr;
    int (*button) (void*, unsigned, int, unsigned long) = nullptr;
    int (*keyEvent) (void*, unsigned, int, unsigned long) = nullptr;
    unsigned char (*keycodeOf) (void*, unsigned long) = nullptr;
};
} // namespace veskand::test
