#pragma once

// Painting into an image and reading it back, for the editor's painter tests.

#include "ui/ThemePalette.h"

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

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

// Puts every palette entry back after a test that recolours it.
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
    }

private:
    std::vector<juce::Colour> saved;
};
} // namespace veskand::test
