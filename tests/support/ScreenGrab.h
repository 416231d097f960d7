#pragma once

// What the X server's screen shows, read through a connection of the test's own (an Xlib Display*):
// the pixels of an area as the user sees them (those a program has put on the screen, not a fresh
// painting of its components: a control that never repaints when it gets the keys still shows the
// old picture here), and which top-level window lies at a point. Xlib is opened at run time, so a
// program using this links no X library of its own.

#include <juce_graphics/juce_graphics.h>

#include <dlfcn.h>

namespace veskand::test
{
namespace screen_grab_detail
{
template <typename F>
F x11 (const char* name)
{
    static void* const library = dlopen ("libX11.so.6", RTLD_NOW | RTLD_GLOBAL);
    return library != nullptr ? reinterpret_cast<F> (dlsym (library, name)) : nullptr;
}
} // namespace screen_grab_detail

// The part of the area on the screen, as the screen shows it (a null image when none of it is).
inline juce::Image grabScreen (void* display, juce::Rectangle<int> area)
{
    using namespace screen_grab_detail;
    static const auto root = x11<unsigned long (*) (void*)> ("XDefaultRootWindow");
    static const auto width = x11<int (*) (void*, int)> ("XDisplayWidth");
    static const auto height = x11<int (*) (void*, int)> ("XDisplayHeight");
    static const auto getImage = x11<void* (*) (void*, unsigned long, int, int, unsigned, unsigned, unsigned long, int)> ("XGetImage");
    static const auto getPixel = x11<unsigned long (*) (void*, int, int)> ("XGetPixel");
    static const auto destroyImage = x11<int (*) (void*)> ("XDestroyImage");
    if (display == nullptr || getImage == nullptr)
        return {};
    area = area.getIntersection ({ width (display, 0), height (display, 0) });
    if (area.isEmpty())
        return {};
    constexpr int zPixmap = 2;
    auto* image = getImage (display, root (display), area.getX(), area.getY(), (unsigned) area.getWidth(), (unsigned) area.getHeight(), ~0ul, zPixmap);
    if (image == nullptr)
        return {};
    juce::Image shot (juce::Image::RGB, area.getWidth(), area.getHeight(), false);
    for (int y = 0; y < area.getHeight(); ++y)
        for (int x = 0; x < area.getWidth(); ++x)
            shot.setPixelAt (x, y, juce::Colour ((juce::uint32) getPixel (image, x, y) | 0xff000000u));
    destroyImage (image);
    return shot;
}

// The top-level window (the window manager's frame, where there is one) that the screen shows at
// a point; 0 where it shows the root.
inline unsigned long topLevelWindowAt (void* display, juce::Point<int> screen)
{
    using namespace screen_grab_detail;
    static const auto root = x11<unsigned long (*) (void*)> ("XDefaultRootWindow");
    static const auto translate = x11<int (*) (void*, unsigned long, unsigned long, int, int, int*, int*, unsigned long*)> ("XTranslateCoordinates");
    if (display == nullptr || translate == nullptr)
        return 0;
    int x = 0, y = 0;
    unsigned long child = 0;
    translate (display, root (display), root (display), screen.x, screen.y, &x, &y, &child);
    return child;
}

// A connection of its own to the X server for grabScreen, for a test that has none at hand.
class ScreenGrab
{
public:
    ScreenGrab()
    {
        if (auto* open = screen_grab_detail::x11<void* (*) (const char*)> ("XOpenDisplay"))
            display = open (nullptr);
    }
    ~ScreenGrab()
    {
        if (display != nullptr)
            screen_grab_detail::x11<int (*) (void*)> ("XCloseDisplay") (display);
    }
    ScreenGrab (const ScreenGrab&) = delete;
    ScreenGrab& operator= (const ScreenGrab&) = delete;

    bool isAvailable() const { return display != nullptr; }
    juce::Image grab (juce::Rectangle<int> area) const { return grabScreen (display, area); }

private:
    void* display = nullptr;
};

// The share of the pixels (0 to 1) that differ visibly between two pictures of one area; 1 when
// their sizes differ.
inline float shareChanged (const juce::Image& a, const juce::Image& b)
{
    if (a.isNull() || a.getBounds() != b.getBounds())
        return 1.0f;
    int changed = 0;
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
        {
            const auto p = a.getPixelAt (x, y), q = b.getPixelAt (x, y);
            if (std::abs (p.getRed() - q.getRed()) + std::abs (p.getGreen() - q.getGreen()) + std::abs (p.getBlue() - q.getBlue()) > 24)
                ++changed;
        }
    return (float) changed / (float) (a.getWidth() * a.getHeight());
}
} // namespace veskand::test
