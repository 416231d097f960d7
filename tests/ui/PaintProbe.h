#pragma once

// Painting into an image and reading it back, for the editor's painter tests.

#include "ui/LookAndFeel.h"
#include "ui/ThemePalette.h"
#include "varrin/theme/Theme.h"

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <algorithm>
#include <vector>

namespace veskand::test
{
template <typename Paint>
juce::Image paintInto (int width, int height, Paint&& paint, juce::Colour background = juce::Colours::transparentBlack)
{
    juce::Image image (juce::Image::ARGB, width, height, true);
    juce::Graphics g (image);
    if (! background.isTransparent())
        g.fillAll (background);
    paint (g);
    return image;
}

// The bounds of every pixel whose alpha passes the threshold; empty when there is none.
inline juce::Rectangle<int> inkBounds (const juce::Image& image, int alphaThreshold = 0)
{
    juce::Rectangle<int> ink;
    bool any = false;
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            if (image.getPixelAt (x, y).getAlpha() > alphaThreshold)
            {
                ink = any ? ink.getUnion ({ x, y, 1, 1 }) : juce::Rectangle<int> (x, y, 1, 1);
                any = true;
            }
    return ink;
}

inline int channelDistance (juce::Colour a, juce::Colour b)
{
    return juce::jmax (std::abs (a.getRed() - b.getRed()), std::abs (a.getGreen() - b.getGreen()),
                       std::abs (a.getBlue() - b.getBlue()), std::abs (a.getAlpha() - b.getAlpha()));
}

inline ::testing::AssertionResult coloursMatch (juce::Colour actual, juce::Colour expected, int tolerance = 2)
{
    if (channelDistance (actual, expected) <= tolerance)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "colour " << actual.toDisplayString (true) << ", expected "
                                         << expected.toDisplayString (true);
}

inline float brightness (juce::Colour c) { return c.getPerceivedBrightness(); }

// An alert's part in the pixels of its window painted at a scale, with a margin for the
// antialiased edges.
inline juce::Rectangle<int> scaledPart (juce::Rectangle<int> part, float scale)
{
    return (part.toFloat() * scale).getSmallestIntegerContainer().expanded ((int) std::ceil (scale) + 1);
}

// The pixels of an alert painted at a scale that are not its background, away from its border,
// icon, title, message and buttons: ink where the alert should draw nothing.
inline int inkOutsideAlertParts (const juce::Image& image, const ui::AlertLayout& layout, float scale, juce::Colour background)
{
    std::vector<juce::Rectangle<int>> parts { layout.icon, layout.title, layout.message };
    parts.insert (parts.end(), layout.buttons.begin(), layout.buttons.end());
    const auto inner = (layout.box.toFloat() * scale).reduced (scale + 2.0f).toNearestInt();
    int stray = 0;
    for (int y = inner.getY(); y < inner.getBottom(); ++y)
        for (int x = inner.getX(); x < inner.getRight(); ++x)
            if (std::none_of (parts.begin(), parts.end(), [&] (auto part) { return ! part.isEmpty() && scaledPart (part, scale).contains (x, y); })
                && channelDistance (image.getPixelAt (x, y), background) > 8)
                ++stray;
    return stray;
}

// The bounds of the pixels near a colour (an icon's, say); empty when there are none.
inline juce::Rectangle<int> boundsOfColour (const juce::Image& image, juce::Colour colour, int tolerance = 24)
{
    juce::Rectangle<int> found;
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            if (channelDistance (image.getPixelAt (x, y), colour) <= tolerance)
                found = found.isEmpty() ? juce::Rectangle<int> (x, y, 1, 1) : found.getUnion ({ x, y, 1, 1 });
    return found;
}

// Puts every palette entry and the widget library's theme back after a test that recolours them.
class PaletteGuard
{
public:
    PaletteGuard()
    {
        for (int i = 0; i < ui::paletteEntryCount; ++i)
            saved.push_back (*ui::paletteEntry (i));
    }
    ~PaletteGuard()
    {
        for (int i = 0; i < ui::paletteEntryCount; ++i)
            *ui::paletteEntry (i) = saved[(size_t) i];
        varrin::setCurrentTheme (savedTheme);
    }

private:
    std::vector<juce::Colour> saved;
    varrin::Theme savedTheme = varrin::currentTheme();
};
} // namespace veskand::test
