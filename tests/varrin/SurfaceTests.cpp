/*
 * Paints theme surfaces into small off-screen images and compares single pixels with colours
 * worked out from the current theme. The fixture supplies the canvas, a pixel reader in surface
 * coordinates and a role lookup; the free helpers compare colours with a tolerance and blend one
 * over another. The current theme is shared by the whole process, so a test that replaces it must
 * do so before it paints or looks up the colours it expects.
 */
#include "varrin/theme/Surfaces.h"

#include <gtest/gtest.h>

using namespace varrin;

namespace
{
// Paints into a transparent image with the surface's origin at (margin, margin), so shadows that
// reach outside the bounds stay visible.
class SurfaceImage : public ::testing::Test
{
protected:
    static constexpr int margin = 20;

    // Puts the default theme back after each test, because the recessed well test replaces the
    // current one and its grey panel would otherwise leak into later tests.
    void TearDown() override { setCurrentTheme (defaultTheme()); }

    template <typename Paint>
    juce::Image paint (int w, int h, Paint&& fn)
    {
        // The last argument clears the image, so a pixel nothing painted on reads as alpha 0. The
        // margin is added on both sides: a 100 x 40 surface gets a 140 x 80 image.
        juce::Image image (juce::Image::ARGB, w + 2 * margin, h + 2 * margin, true);
        juce::Graphics g (image);
        g.setOrigin (margin, margin);
        fn (g);
        return image;
    }

    // Takes surface coordinates, so -1 is the first pixel outside the left or top edge; they may
    // go down to -margin.
    static juce::Colour at (const juce::Image& image, int x, int y) { return image.getPixelAt (x + margin, y + margin); }

    static juce::Colour role (ColourRole r) { return currentTheme().colour (r); }
};

::testing::AssertionResult closeTo (juce::Colour actual, juce::Colour expected, int tolerance = 2)
{
    // Each channel is compared on its own and the limit is inclusive: with a tolerance of 2, 100
    // against 102 passes and 100 against 103 fails.
    const auto diff = [] (juce::uint8 a, juce::uint8 b) { return std::abs ((int) a - (int) b); };
    if (diff (actual.getRed(), expected.getRed()) <= tolerance && diff (actual.getGreen(), expected.getGreen()) <= tolerance
        && diff (actual.getBlue(), expected.getBlue()) <= tolerance && diff (actual.getAlpha(), expected.getAlpha()) <= tolerance)
        return ::testing::AssertionSuccess();
    // Passing true prints the alpha as well, since a mismatch may be in the alpha alone.
    return ::testing::AssertionFailure() << "got #" << actual.toDisplayString (true) << ", expected #"
                                         << expected.toDisplayString (true);
}

// a over b (both straight alpha, b opaque)
juce::Colour over (juce::Colour a, juce::Colour b)
{
    // overlaidWith puts its argument on top of the object it is called on, so the lower colour has
    // to be the receiver.
    return b.overlaidWith (a);
}
} // namespace

TEST_F (SurfaceImage, RaisedCardShadowSitsOffsetBelowTheBodyAndTheOutlineOnItsEdge)
{
    const auto image = paint (100, 40, [] (juce::Graphics& g) { paintSurface (g, juce::Rectangle<float> (0, 0, 100, 40), SurfaceRole::surfaceCardRaised); });

    // shadow: black at 0.45 x 0.18 over (-2, 0, 104, 44), a flat shape without blur
    const auto shadow = juce::Colours::black.withAlpha (0.081f);
    struct Probe
    {
        int x, y;
        bool inShadow;
    };
    // The shadow covers columns -2 to 101 and rows 0 to 43, so the probes come in pairs on either
    // side of its left, right and bottom edges. Above the card there is none.
    const Probe probes[] = { { -2, 20, true }, { -3, 20, false }, { 101, 20, true }, { 102, 20, false },
                             { 50, 43, true }, { 50, 44, false }, { 50, -1, false }, { -2, 2, false } /* rounded corner */ };
    for (const auto& p : probes)
    {
        SCOPED_TRACE (juce::String (p.x) + ", " + juce::String (p.y));
        // The shadow's alpha is only about 21 of 255, so the tolerance is kept at 1 to tell it
        // clearly from an empty pixel.
        EXPECT_TRUE (closeTo (at (image, p.x, p.y), p.inShadow ? shadow : juce::Colours::transparentBlack, 1));
    }

    // outline: 1 px at (0.5, 0.5, 99, 39) in border.subtle covers the outermost pixels fully
    const auto border = role (ColourRole::borderSubtle);
    EXPECT_TRUE (closeTo (at (image, 0, 20), border));
    EXPECT_TRUE (closeTo (at (image, 99, 20), border));
    EXPECT_TRUE (closeTo (at (image, 50, 39), border));
    EXPECT_TRUE (closeTo (at (image, 50, 0), border));
    // the body inside is opaque and darker at the bottom than at the top
    const auto top = at (image, 50, 3), bottom = at (image, 50, 37);
    // Rows 3 and 37 lie inside the outline on rows 0 and 39, so only the body's gradient is
    // compared.
    EXPECT_EQ (top.getAlpha(), 255);
    EXPECT_GT (top.getPerceivedBrightness(), bottom.getPerceivedBrightness());
}

TEST_F (SurfaceImage, RadiusAndStrokeArgumentsOverrideTheRecipe)
{
    struct Case
    {
        float radius, stroke;
        bool squareCorner, outlined;
    };
    // A negative argument keeps the recipe's value, while 0 is a real override: radius 0 squares
    // the corners and stroke 0 removes the outline.
    const Case cases[] = { { 0.0f, -1.0f, true, true }, { -1.0f, -1.0f, false, true }, { -1.0f, 0.0f, false, false } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.radius) + " / " + juce::String (c.stroke));
        const auto image = paint (60, 40, [&] (juce::Graphics& g) { paintSurface (g, juce::Rectangle<int> (0, 0, 60, 40), SurfaceRole::controlCommand, c.radius, c.stroke); });
        // A rounded corner leaves pixel (0, 0) at least partly uncovered, so full alpha there
        // means a square one.
        EXPECT_EQ (at (image, 0, 0).getAlpha() == 255, c.squareCorner);
        // Comparing with true turns the assertion result into a plain bool that can be checked
        // against the flag, as a mismatch is the expected outcome in the last case.
        EXPECT_EQ (closeTo (at (image, 30, 0), role (ColourRole::borderSubtle)) == true, c.outlined);
    }
}

TEST_F (SurfaceImage, RecessedWellShadesOnlyItsEdges)
{
    // a light panel colour makes the inner shadows measurable
    auto theme = defaultTheme();
    theme.colours[ColourRole::surfacePanel] = juce::Colour (0xff808080);
    setCurrentTheme (theme);
    // Read after the theme is set, so this is the grey 0x808080 and not the default panel colour.
    const auto f = role (ColourRole::surfacePanel);

    // 10 px high: the top gradient ends at 2.8, the bottom one starts at 7.8
    const auto image = paint (40, 10, [] (juce::Graphics& g) { paintSurface (g, juce::Rectangle<float> (0, 0, 40, 10), SurfaceRole::surfaceDisplayWell, -1.0f, 0.0f); });
    EXPECT_TRUE (closeTo (at (image, 20, 0), f.darker (0.4f)));
    // Row 1 is sampled at its centre, 1.5, where the top gradient has 1 - 1.5 / 2.8 = 0.46 of its
    // strength left, a black of alpha 0.16. It takes the grey from 128 to about 108, and the 0.30
    // black above it to about 75.
    EXPECT_TRUE (closeTo (at (image, 20, 1), over (juce::Colours::black.withAlpha (0.30f), over (juce::Colours::black.withAlpha (0.34f * (1.0f - 1.5f / 2.8f)), f)), 3));
    // The centres of these rows, 3.5 to 7.5, lie between the two gradients. Row 2 is left out
    // because its centre, 2.5, is still in the upper one.
    for (int y = 3; y <= 7; ++y)
        EXPECT_TRUE (closeTo (at (image, 20, y), f, 1)) << "row " << y;
    EXPECT_LT (at (image, 20, 8).getBrightness(), f.getBrightness());
    // The last row is a line derived from surfaceRaised, not from the well's fill, so the replaced
    // panel colour does not affect it.
    EXPECT_TRUE (closeTo (at (image, 20, 9), role (ColourRole::surfaceRaised).brighter (0.1f)));
}

TEST_F (SurfaceImage, RoleSurfaceFillsWithTheGivenRoleUsingTheMatchingShading)
{
    const auto bounds = juce::Rectangle<float> (0, 0, 80, 40);
    // Stroke 0 leaves out the outline, so the bottom row checked below shows the body itself.
    const auto accent = paint (80, 40, [&] (juce::Graphics& g) { paintRoleSurface (g, bounds, ColourRole::accentPrimary, 4.0f, ColourRole::borderFocus, 0.0f); });
    // "surface.card" shading: the body passes the plain fill at its mid point (0.5)
    EXPECT_TRUE (closeTo (at (accent, 40, 20), role (ColourRole::accentPrimary), 3));
    EXPECT_TRUE (closeTo (at (accent, 40, 39), role (ColourRole::accentPrimary).darker (0.095f), 3));
    // never shadowed, even where the matching recipe would be
    const auto raised = paint (80, 40, [&] (juce::Graphics& g) { paintRoleSurface (g, bounds, ColourRole::surfaceRaised, 8.0f, ColourRole::borderSubtle, 1.0f); });
    // The raised card's shadow reaches 4 px below its body, so row 41 would be tinted if this
    // surface had one.
    EXPECT_EQ (at (raised, 40, 41).getAlpha(), 0);
    EXPECT_TRUE (closeTo (at (raised, 0, 20), role (ColourRole::borderSubtle)));
}

TEST_F (SurfaceImage, RailsDrawTheirHairlineOnTheEdgeFacingTheContent)
{
    // Paints a fresh 30 px high rail for each call and returns the middle pixel of row y, so rows
    // 0 and 29 are its two edges.
    const auto hairline = [&] (SurfaceRole rail, int y)
    {
        const auto image = paint (100, 30, [&] (juce::Graphics& g) { paintRail (g, { 0, 0, 100, 30 }, rail); });
        return at (image, 50, y);
    };
    const auto border = role (ColourRole::borderSubtle);
    const auto headerBottom = hairline (SurfaceRole::railHeader, 29);
    const auto headerTop = hairline (SurfaceRole::railHeader, 0);
    const auto footerTop = hairline (SurfaceRole::railFooter, 0);
    const auto footerBottom = hairline (SurfaceRole::railFooter, 29);

    const auto raised = role (ColourRole::surfaceRaised);
    // The hairline is translucent, so the expected colour is the border blended over the body's
    // shade at that edge.
    EXPECT_TRUE (closeTo (headerBottom, over (border.withAlpha (0.58f), raised.darker (0.026f)), 3));
    EXPECT_TRUE (closeTo (footerTop, over (border.withAlpha (0.7f), raised.brighter (0.018f)), 3));
    // The edges facing away from the content show the body's shading alone.
    EXPECT_TRUE (closeTo (headerTop, raised.brighter (0.03f), 3));
    EXPECT_TRUE (closeTo (footerBottom, raised.darker (0.032f), 3));
}

TEST_F (SurfaceImage, EmptyBoundsDrawNothing)
{
    const auto image = paint (10, 10, [] (juce::Graphics& g)
    {
        paintSurface (g, juce::Rectangle<float> (5, 5, 0, 0), SurfaceRole::surfaceCard);
        paintSurface (g, juce::Rectangle<float> (5, 5, -4, -4), SurfaceRole::surfaceDisplayWell);
        // One empty side is enough: the height of 3 and the stroke of 1 must not leave a line.
        paintRoleSurface (g, juce::Rectangle<float> (5, 5, 0, 3), ColourRole::accentLive, 2.0f, ColourRole::borderSubtle, 1.0f);
    });
    // The margin is searched too, as a shadow or outline could land outside the bounds. ASSERT
    // stops at the first painted pixel instead of reporting up to 2500.
    for (int y = -margin; y < 10 + margin; ++y)
        for (int x = -margin; x < 10 + margin; ++x)
            ASSERT_EQ (at (image, x, y).getAlpha(), 0) << x << ", " << y;
}
