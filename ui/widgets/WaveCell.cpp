/*
 * Supplies the names and outlines of the oscillator waves and paints the toggle cell that shows
 * one of them. The outlines are built in one table, some from fixed points and some by sampling
 * the engine's wave function, and are shared by the cells. A cell paints in layers: the common
 * surface, then the selection fill with the focus ring over it, then the glyph scaled to the cell.
 * The button's toggle state, hover and enabled flags decide the colours.
 */
#include "ui/widgets/WaveCell.h"

#include "dsp/sources/PdOscillator.h"
#include "ui/ControlSurfaces.h"
#include "ui/ThemePalette.h"
#include "varrin/widgets/KeyFocus.h"

#include <array>

namespace veskand::ui::widgets
{
namespace
{
using P = ThemePalette;

// Sizes both the name table and the glyph table. If the engine gained a wave, the new entries
// would be a null name and an empty path until both tables were extended.
constexpr int waveCount = dsp::numPdWaves;

// the resonant glyphs: 40 points of the engine's wave at a light DCW and a low resonance, so the
// ringing shows without turning into a blur at 28 units
constexpr int sampledGlyphPoints = 40;
constexpr float glyphDcw = 0.38f;
constexpr float glyphResonance = 4.0f;
// Full swing runs from 4.5 - 4 = 0.5 to 4.5 + 4 = 8.5, the same top and bottom lines as the
// hand-drawn glyphs.
constexpr float glyphMidline = 4.5f, glyphAmplitude = 4.0f;

constexpr float glyphStroke = 1.0f;
constexpr float onAlpha = 1.0f, onRestAlpha = 0.96f, onOutlineAlpha = 0.7f;
constexpr float offHoverBrighten = 0.18f, offRestBrighten = 0.09f, outlineBrighten = 0.12f;
constexpr float strongOutline = 1.5f, plainOutline = 1.0f;

// Indexed by wave number, in the same order as buildGlyphs.
const char* const displayNames[waveCount] = { "Sawtooth",          "Square",        "Pulse",
                                              "Short pulse",       "Half sine",     "Resonant saw",
                                              "Resonant triangle", "Resonant trapezoid",
                                              "Pulse-width modulation", "Resonant pulse" };

// Joins the points with straight lines and leaves the path open; an empty list gives an empty
// path.
juce::Path polyline (std::initializer_list<juce::Point<float>> points)
{
    juce::Path p;
    auto first = true;
    for (const auto& point : points)
    {
        if (first)
            p.startNewSubPath (point);
        else
            p.lineTo (point);
        first = false;
    }
    return p;
}

// A flat lead-in, two mirrored curves meeting at the peak at x = 14, and a flat end.
juce::Path halfSineGlyph()
{
    juce::Path p;
    p.startNewSubPath (0.0f, 8.5f);
    p.lineTo (4.0f, 8.5f);
    p.cubicTo (8.0f, 8.5f, 8.0f, 0.5f, 14.0f, 0.5f);
    p.cubicTo (20.0f, 0.5f, 20.0f, 8.5f, 24.0f, 8.5f);
    p.lineTo (28.0f, 8.5f);
    return p;
}

juce::Path sampledGlyph (int wave)
{
    juce::Path p;
    for (int i = 0; i < sampledGlyphPoints; ++i)
    {
        // Dividing by 39 rather than 40 makes the last point land on t = 1, the right edge at x =
        // 28.
        const auto t = (float) i / (float) (sampledGlyphPoints - 1);
        // The clamp keeps ringing peaks inside the glyph box.
        const auto v = juce::jlimit (-1.0f, 1.0f, dsp::pdWaveSample (wave, t, glyphDcw, glyphResonance));
        const juce::Point<float> point { waveGlyphWidth * t, glyphMidline - glyphAmplitude * v };
        if (i == 0)
            p.startNewSubPath (point);
        else
            p.lineTo (point);
    }
    return p;
}

// The position in the list is the wave index, so the number given to sampledGlyph must match its
// place.
std::array<juce::Path, waveCount> buildGlyphs()
{
    return { polyline ({ { 0, 0.5f }, { 28, 8.5f }, { 28, 0.5f } }),
             polyline ({ { 0, 0.5f }, { 14, 0.5f }, { 14, 8.5f }, { 28, 8.5f } }),
             polyline ({ { 0, 8.5f }, { 7, 8.5f }, { 7, 0.5f }, { 14, 0.5f }, { 14, 8.5f }, { 28, 8.5f } }),
             polyline ({ { 0, 8.5f }, { 4, 8.5f }, { 4, 0.5f }, { 10, 0.5f }, { 10, 8.5f }, { 18, 8.5f }, { 18, 0.5f },
                         { 24, 0.5f }, { 24, 8.5f }, { 28, 8.5f } }),
             halfSineGlyph(),
             sampledGlyph (5),
             sampledGlyph (6),
             sampledGlyph (7),
             polyline ({ { 0, 0.5f }, { 10, 0.5f }, { 10, 8.5f }, { 28, 8.5f } }),
             sampledGlyph (9) };
}
} // namespace

const char* waveDisplayName (int wave) { return wave >= 0 && wave < waveCount ? displayNames[wave] : ""; }

const juce::Path& waveGlyphPath (int wave)
{
    // The static table outlives every caller, so the returned references stay valid.
    static const auto glyphs = buildGlyphs();
    return glyphs[(size_t) (wave >= 1 && wave < waveCount ? wave : 0)];
}

WaveCell::WaveCell (int waveIndex) : juce::Button ({}), wave (waveIndex)
{
    // The button flips its own toggle state on a click; painting reads the selection from there.
    setClickingTogglesState (true);
    setWantsKeyboardFocus (true);
    varrin::widgets::keepKeysOnClick (*this);
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
    setSize (defaultSize, defaultSize);
    setTooltip (waveDisplayName (wave));
    // Gives assistive technology the name too, since the cell itself shows only a drawing.
    setTitle (waveDisplayName (wave));
}

WaveCell::~WaveCell() = default;

juce::AffineTransform WaveCell::glyphTransform() const
{
    const auto b = getLocalBounds().toFloat();
    const auto w = juce::jmax (0.0f, b.getWidth() - 2.0f * glyphInset);
    const auto h = juce::jmax (0.0f, b.getHeight() - 2.0f * glyphInset);
    // The smaller ratio keeps the proportions. A 44 px cell leaves 40 by 40, so the scale is
    // min(40 / 9, 40 / 28) = 1.43 and the glyph is 40 wide and about 12.9 high. A cell of 4 px or
    // less scales to zero.
    const auto s = juce::jmin (h / waveGlyphHeight, w / waveGlyphWidth);
    return juce::AffineTransform::scale (s).translated (b.getX() + glyphInset + w / 2.0f - waveGlyphWidth / 2.0f * s,
                                                        b.getY() + glyphInset + h / 2.0f - waveGlyphHeight / 2.0f * s);
}

void WaveCell::paintButton (juce::Graphics& g, bool highlighted, bool down)
{
    const auto bounds = getLocalBounds().toFloat();
    paintCanonicalSurface (g, bounds, highlighted, down, getToggleState(), hasKeyboardFocus (false), isEnabled(),
                           SurfaceVariant::waveCell);
    // A disabled cell shows no selection fill, even when it is toggled on.
    if (isEnabled())
    {
        paintSelection (g, bounds, highlighted);
        // the selection fill covers the surface's focus ring: draw it again on top
        if (hasKeyboardFocus (false))
            paintFocusRing (g, bounds, cornerRadius);
    }

    auto glyph = waveGlyphPath (wave);
    glyph.applyTransform (glyphTransform());
    g.setColour (glyphColour (highlighted));
    g.strokePath (glyph, juce::PathStrokeType (glyphStroke, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
}

void WaveCell::paintSelection (juce::Graphics& g, juce::Rectangle<float> bounds, bool highlighted) const
{
    // Half a unit in on each side, so that a 1 unit outline centred on this edge stays inside the
    // bounds.
    const juce::Rectangle<float> r { bounds.getX() + 0.5f, bounds.getY() + 0.5f, juce::jmax (0.0f, bounds.getWidth() - 1.0f),
                                     juce::jmax (0.0f, bounds.getHeight() - 1.0f) };
    const auto on = getToggleState();
    juce::Colour fill, outline;
    // Selection comes before hover: on a selected cell, hovering only raises the fill's alpha from
    // 0.96 to 1.
    if (on)
    {
        fill = P::accentPrimary.withAlpha (highlighted ? onAlpha : onRestAlpha);
        outline = P::bgGround.withAlpha (onOutlineAlpha);
    }
    else if (highlighted)
    {
        fill = P::bgSurface2.brighter (offHoverBrighten);
        outline = P::controlBorderHover;
    }
    else
    {
        fill = P::bgSurface2.brighter (offRestBrighten);
        outline = P::borderHair.brighter (outlineBrighten);
    }
    g.setColour (fill);
    g.fillRoundedRectangle (r, cornerRadius);
    g.setColour (outline);
    g.drawRoundedRectangle (r, cornerRadius, on || highlighted ? strongOutline : plainOutline);
}

juce::Colour WaveCell::glyphColour (bool highlighted) const
{
    // Tested first, so a disabled cell that is on does not take the dark colour meant for the
    // accent fill.
    if (! isEnabled())
        return P::textDisabled;
    if (getToggleState())
        return P::bgGround;
    return highlighted ? P::textPrimary : P::textSecondary;
}
} // namespace veskand::ui::widgets
