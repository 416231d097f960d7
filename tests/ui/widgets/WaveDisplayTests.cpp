// What the wave cells and the DCW picture draw is what the oscillator plays: both come from the
// engine's own wave function.

#include "dsp/sources/PdOscillator.h"
#include "processor/VeskandAudioProcessor.h"
#include "ui/matrix/SlotAccess.h"
#include "ui/widgets/DcwVisualiser.h"
#include "ui/widgets/WaveCell.h"

#include <gtest/gtest.h>

#include <optional>

using namespace veskand::ui::widgets;
using veskand::dsp::pdWaveSample;

namespace
{
// The y of a path at an x, read from its flattened line segments.
std::optional<float> pathYAt (const juce::Path& path, float x)
{
    // The first segment whose span holds x decides, both ends included. A vertical segment gives
    // its end y, as interpolating there would divide by zero. An x that no segment reaches gives
    // no value.
    juce::PathFlatteningIterator it (path);
    while (it.next())
        if (x >= juce::jmin (it.x1, it.x2) && x <= juce::jmax (it.x1, it.x2))
            return it.x1 == it.x2 ? it.y2 : it.y1 + (it.y2 - it.y1) * (x - it.x1) / (it.x2 - it.x1);
    return std::nullopt;
}
} // namespace

TEST (DcwVisualiser, ItsTwoCurvesAreTheOscillatorsWaveWithoutAndWithTheDcw)
{
    VeskandAudioProcessor processor;
    auto& tree = processor.apvts;
    DcwVisualiser picture (tree, 2);

    struct Case
    {
        int wave;
        float depth;
    };
    const Case cases[] = { { 0, 0.0f }, { 0, 0.65f }, { 1, 1.0f }, { 3, 0.3f }, { 4, 0.5f },
                           { 5, 0.8f }, { 6, 0.45f }, { 7, 1.0f }, { 8, 0.9f }, { 9, 0.25f } };
    // Both ends of the 128 points, the two beside the middle, and some between.
    const int indexes[] = { 0, 1, 17, 32, 63, 64, 90, 127 };
    for (const auto& c : cases)
    {
        SCOPED_TRACE ("wave " + juce::String (c.wave) + ", depth " + juce::String (c.depth));
        veskand::ui::matrix::setParameterValue (tree, "osc2Wave", (float) c.wave);
        veskand::ui::matrix::setParameterValue (tree, "osc2DcwDepth", c.depth);
        // Called directly, so the check does not depend on when the picture would refresh itself.
        picture.recomputeCurves();
        for (const auto i : indexes)
        {
            // Dividing by the number of points makes the last phase 127/128; the cycle's end,
            // which equals its start, is not stored. Both curves use resonance 16, and only the
            // depth separates them.
            const auto phase = (float) i / (float) DcwVisualiser::curvePoints;
            EXPECT_FLOAT_EQ (picture.getBaseCurve()[(size_t) i], pdWaveSample (c.wave, phase, 0.0f, 16.0f)) << i;
            EXPECT_FLOAT_EQ (picture.getShapedCurve()[(size_t) i], pdWaveSample (c.wave, phase, c.depth, 16.0f)) << i;
        }
    }

    // a small move of the depth keeps the curves; one of the redraw step shows
    veskand::ui::matrix::setParameterValue (tree, "osc2Wave", 0.0f);
    veskand::ui::matrix::setParameterValue (tree, "osc2DcwDepth", 0.5f);
    picture.recomputeCurves();
    // A copy, so it still holds the curve for depth 0.5 after the next recompute. The move to
    // 0.504 is 0.004 and leaves the curve alone; 0.51 is 0.01 away from the drawn depth and
    // replaces it.
    const auto shown = picture.getShapedCurve();
    veskand::ui::matrix::setParameterValue (tree, "osc2DcwDepth", 0.504f);
    picture.recomputeCurves();
    EXPECT_EQ (picture.getShapedCurve(), shown);
    veskand::ui::matrix::setParameterValue (tree, "osc2DcwDepth", 0.51f);
    picture.recomputeCurves();
    EXPECT_FLOAT_EQ (picture.getShapedCurve()[20], pdWaveSample (0, 20.0f / 128.0f, 0.51f, 16.0f));
}

// Five samples make four steps of 100 / 4 = 25 across, starting at x 10. Height is 70 - 50 * (v +
// 1) / 2, so 0 lands on 45; 2 is held to 1 and lands on 20, and -3 is held to -1 and lands on 70.
TEST (DcwVisualiser, PathsSpreadTheSamplesAcrossTheAreaWithTheRangeUpright)
{
    const juce::Rectangle<float> area { 10.0f, 20.0f, 100.0f, 50.0f };
    const float values[] = { -1.0f, 0.0f, 1.0f, 2.0f, -3.0f };
    const auto path = pathFromSamples (area, values, std::size (values), -1.0f, 1.0f);

    struct Case
    {
        float x, y;
    };
    // bottom for the low end, top for the high end, values beyond held at the edges
    const Case points[] = { { 10.0f, 70.0f }, { 35.0f, 45.0f }, { 60.0f, 20.0f }, { 85.0f, 20.0f }, { 110.0f, 70.0f } };
    for (const auto& p : points)
    {
        const auto y = pathYAt (path, p.x);
        ASSERT_TRUE (y.has_value()) << p.x;
        EXPECT_NEAR (*y, p.y, 1.0e-3f) << p.x;
    }

    // Input that cannot give a line yields an empty path: an empty area, a single sample, no
    // samples, or a range of zero width, which would mean dividing by zero.
    EXPECT_TRUE (pathFromSamples ({}, values, 5, -1.0f, 1.0f).isEmpty());
    EXPECT_TRUE (pathFromSamples (area, values, 1, -1.0f, 1.0f).isEmpty());
    EXPECT_TRUE (pathFromSamples (area, nullptr, 5, -1.0f, 1.0f).isEmpty());
    EXPECT_TRUE (pathFromSamples (area, values, 5, 1.0f, 1.0f).isEmpty());
}

TEST (DcwVisualiser, TheDrawnShapedCurveLiesWhereTheWaveIs)
{
    VeskandAudioProcessor processor;
    auto& tree = processor.apvts;
    veskand::ui::matrix::setParameterValue (tree, "osc1Wave", 0.0f);
    veskand::ui::matrix::setParameterValue (tree, "osc1DcwDepth", 0.0f);
    // Made after the parameters are set, since nothing here asks for a recompute before painting.
    DcwVisualiser picture (tree, 1);
    picture.setSize (172, 126);

    // The image starts out transparent, so a pixel that was never painted fails the alpha test
    // below.
    juce::Image image (juce::Image::ARGB, 172, 126, true);
    juce::Graphics g (image);
    picture.paintEntireComponent (g, false);

    // at depth 0 the saw is a plain cosine: the shaped curve (the brightest line) starts at the
    // top of the 85 % band at phase 0 and reaches its bottom half-way
    const auto area = picture.curveArea();
    const auto band = area.getHeight() * 0.85f;
    const auto top = area.getCentreY() - band / 2.0f;
    const auto bottom = area.getCentreY() + band / 2.0f;
    // Searches five pixels up and down around the expected y, because rounding and antialiasing
    // can shift the line. The colour test wants a bright green that exceeds blue by more than 40.
    const auto shapedAt = [&] (int x, float y)
    {
        for (int dy = -2; dy <= 2; ++dy)
        {
            const auto c = image.getPixelAt (x, juce::roundToInt (y) + dy);
            if (c.getGreen() > 120 && c.getAlpha() > 200 && c.getGreen() > c.getBlue() + 40)
                return true;
        }
        return false;
    };
    // One pixel in from the left edge, where the curve begins.
    EXPECT_TRUE (shapedAt ((int) area.getX() + 1, top));
    EXPECT_TRUE (shapedAt ((int) area.getCentreX(), bottom));
}

TEST (WaveCells, NamesAndGlyphsOfTheTenWaves)
{
    const char* names[] = { "Sawtooth", "Square", "Pulse", "Short pulse", "Half sine", "Resonant saw",
                            "Resonant triangle", "Resonant trapezoid", "Pulse-width modulation", "Resonant pulse" };
    for (int wave = 0; wave < 10; ++wave)
    {
        EXPECT_STREQ (waveDisplayName (wave), names[wave]);
        const auto box = waveGlyphPath (wave).getBounds();
        EXPECT_GE (box.getX(), 0.0f) << wave;
        // The small allowance is for rounding at the right edge, where a glyph may end exactly on
        // the box.
        EXPECT_LE (box.getRight(), waveGlyphWidth + 0.01f) << wave;
        EXPECT_GE (box.getY(), 0.0f) << wave;
        EXPECT_LE (box.getBottom(), waveGlyphHeight) << wave;
        EXPECT_EQ (WaveCell (wave).getTooltip(), names[wave]);
    }
    EXPECT_STREQ (waveDisplayName (-1), "");
    EXPECT_STREQ (waveDisplayName (10), "");
    // Addresses are compared, not shapes: a wave outside 0 to 9 gets the very path object of wave
    // 0, although its name is empty.
    EXPECT_EQ (&waveGlyphPath (-1), &waveGlyphPath (0));
    EXPECT_EQ (&waveGlyphPath (10), &waveGlyphPath (0));
    EXPECT_NE (&waveGlyphPath (1), &waveGlyphPath (0));
}

TEST (WaveCells, ResonantGlyphsFollowTheEnginesWave)
{
    // 40 points of the wave at DCW 0.38 and resonance 4, upright in the 9-unit box
    for (const auto wave : { 5, 6, 7, 9 })
    {
        const auto& glyph = waveGlyphPath (wave);
        for (const auto i : { 0, 7, 20, 33, 39 })
        {
            // Forty points make 39 steps, so t reaches 1 at the last point and x runs from 0 to
            // 28. The y is 4.5 - 4v: 1 gives 0.5 and -1 gives 8.5, half a unit inside the box at
            // either side.
            const auto t = (float) i / 39.0f;
            // Values past the range are held, otherwise the curve could leave the box.
            const auto v = juce::jlimit (-1.0f, 1.0f, pdWaveSample (wave, t, 0.38f, 4.0f));
            const auto y = pathYAt (glyph, 28.0f * t);
            ASSERT_TRUE (y.has_value()) << wave << " at " << i;
            EXPECT_NEAR (*y, 4.5f - 4.0f * v, 1.0e-3f) << wave << " at " << i;
        }
    }
}

TEST (WaveCells, TheGlyphIsScaledToFitTheCellAndCentred)
{
    struct Case
    {
        int width, height;
        juce::Rectangle<float> glyphBox;
    };
    const Case cases[] = {
        { 28, 24, { 2.0f, 12.0f - 4.5f * 24.0f / 28.0f, 24.0f, 9.0f * 24.0f / 28.0f } }, // the oscillator card's cells
        { 44, 44, { 2.0f, 22.0f - 4.5f * 40.0f / 28.0f, 40.0f, 9.0f * 40.0f / 28.0f } },
        { 60, 13, { 30.0f - 14.0f, 2.0f, 28.0f, 9.0f } },                              // low: the height decides
    };
    for (const auto& c : cases)
    {
        WaveCell cell (3);
        cell.setSize (c.width, c.height);
        // The nominal box is transformed rather than the glyph's own bounds, as a glyph need not
        // fill its box.
        const auto box = juce::Rectangle<float> (0.0f, 0.0f, waveGlyphWidth, waveGlyphHeight).transformedBy (cell.glyphTransform());
        EXPECT_NEAR (box.getX(), c.glyphBox.getX(), 1.0e-3f) << c.width << " x " << c.height;
        EXPECT_NEAR (box.getY(), c.glyphBox.getY(), 1.0e-3f) << c.width << " x " << c.height;
        EXPECT_NEAR (box.getWidth(), c.glyphBox.getWidth(), 1.0e-3f) << c.width << " x " << c.height;
        EXPECT_NEAR (box.getHeight(), c.glyphBox.getHeight(), 1.0e-3f) << c.width << " x " << c.height;
    }
}
