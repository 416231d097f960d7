#pragma once

// What the X server's screen shows in an area, as the user sees it: the pixels a program has put
// on the screen, not a fresh painting of its components (a control that never repaints when it
// gets the keys still shows the old picture here). libX11 is opened at run time, so a program
// that uses this links no X library of its own.

#include <juce_graphics/juce_graphics.h>

#include <dlfcn.h>

namespace veskand::test
{
class ScreenGrab
{
public:
    ScreenGrab()
    {
        x11 = dlopen ("libX11.so.6", RTLD_NOW | RTLD_GLOBAL);
        if (x11 == nullptr)
            return;
        display = fn<void* (*) (const char*)> ("XOpenDisplay") (nullptr);
        rootWindow = fn<unsigned long (*) (void*)> ("XDefaultRootWindow");
        screenWidth = fn<int (*) (void*, int)> ("XDisplayWidth");
        screenHeight = fn<int (*) (void*, int)> ("XDisplayHeight");
        getImage = fn<void* (*) (void*, unsigned long, int, int, unsigned, unsigned, unsigned long, int)> ("XGetImage");
        getPixel = fn<unsigned long (*) (void*, int, int)> ("XGetPixel");
        destroyImage = fn<int (*) (void*)> ("XDestroyImage");
    }

    ~ScreenGrab()
    {
        if (display != nullptr)
            fn<int (*) (void*)> ("XCloseDisplay") (display);
    }

    ScreenGrab (const ScreenGrab&) = delete;
    ScreenGrab& operator= (const ScreenGrab&) = delete;

    bool isAvailable() const { return display != nullptr && getImage != nullptr && getPixel != nullptr; }

    // The part of the area (in screen pixels) that lies on the screen; empty when none does.
    juce::Image grab (juce::Rectangle<int> area) const
    {
        if (! isAvailable())
            return {};
        area = area.getIntersection ({ screenWidth (display, 0), screenHeight (display, 0) });
        if (area.isEmpty())
            return {};
        constexpr int zPixmap = 2;
        auto* image = getImage (display, rootWindow (display), area.getX(), area.getY(), (unsigned) area.getWidth(),
                                (unsigned) area.getHeight(), ~0ul, zPixmap);
        if (image == nullptr)
            return {};
        juce::Image shot (juce::Image::RGB, area.getWidth(), area.getHeight(), false);
        for (int y = 0; y < area.getHeight(); ++y)
            for (int x = 0; x < area.getWidth(); ++x)
                shot.setPixelAt (x, y, juce::Colour ((juce::uint32) getPixel (image, x, y) | 0xff000000u));
        destroyImage (image);
        return shot;
    }

private:
    template <typename F>
    F fn (const char* name) const
    {
        return reinterpret_cast<F> (dlsym (x11, name));
    }

    void* x11 = nullptr;
    void* display = nullptr;
    unsigned long (*rootWindow) (void*) = nullptr;
    int (*screenWidth) (void*, int) = nullptr;
    int (*screenHeight) (void*, int) = nullptr;
    void* (*getImage) (void*, unsigned long, int, int, unsigned, unsigned, unsigned long, int) = nullptr;
    unsigned long (*getPixel) (void*, int, int) = nullptr;
    int (*destroyImage) (void*) = nullptr;
};
} // namespace veskand::test
