/*
 * Pins down how control surfaces and section frames turn the palette into colours, outlines and
 * marks. Surfaces are painted into a small image on black, one state at a time, and judged by
 * single pixels; the style tables are compared by value. The literal colours belong to the
 * start-up palette, so the tests that change palette entries hold a guard. A surface reads the
 * palette at each paint, while a frame keeps copies until its tier is applied again, and both
 * behaviours are tested.
 */
#include "PaintProbe.h"
#include "ui/ControlSurfaces.h"

namespace control_surface_tests
{

using namespace veskand::ui;
using veskand::test::coloursMatch;
using veskand::test::paintInto;

namespace
{
using P = ThemePalette;

// The sample positions are worked out from these, and several also rely on fixed rows near the top
// edge, so a change of size means checking the samples again.
constexpr int W = 60, H = 24;
// Opaque black, so a see-through fill gives a definite colour in the image.
const juce::Colour ground { 0xff000000 };

// Five flags in a row are easy to swap: hover, press, on, focus, enabled. The variant comes first
// here but last in the paint call.
juce::Image surface (SurfaceVariant v, bool over, bool down, bool on, bool focused, bool enabled)
{
    return paintInto (W, H, [&] (juce::Graphics& g)
                      { paintCanonicalSurface (g, { 0.0f, 0.0f, (float) W, (float) H }, over, down, on, focused, enabled, v); },
                      ground);
}

juce::Colour at (const juce::Image& image, int x, int y) { return image.getPixelAt (x, y); }

// Includes the alpha, so two colours that differ only in transparency do not compare equal.
juce::String hex (juce::Colour c) { return c.toDisplayString (true); }
} // namespace

TEST (ControlSurfaces, AVariantIsReadFromItsExactPropertyText)
{
    struct Case
    {
        juce::var property; // void: no property
        SurfaceVariant expected;
    };
    // Text that is not matched exactly must give whatever the caller passes as fallback. The
    // number 3 does too: it is not read as a variant's index.
    const auto fallback = SurfaceVariant::valueField;
    const Case cases[] = {
        { "choiceField", SurfaceVariant::choiceField }, { "stepper", SurfaceVariant::stepper },
        { "toggle", SurfaceVariant::toggle },           { "valueField", SurfaceVariant::valueField },
        { "iconButton", SurfaceVariant::iconButton },   { "waveCell", SurfaceVariant::waveCell },
        { "plotPanel", SurfaceVariant::plotPanel },     { "statusChip", SurfaceVariant::statusChip },
        { "Toggle", fallback },                         { "toggle ", fallback },
        { "plainButton", fallback },                    { "", fallback },
        { 3, fallback },                                { juce::var(), fallback },
    };
    for (const auto& c : cases)
    {
        juce::Component component;
        // A void value stands for a component that never had the property set, which is not the
        // same as one holding an empty text.
        if (! c.property.isVoid())
            component.getProperties().set (surfaceVariantProperty, c.property);
        EXPECT_EQ (surfaceVariantOf (component, fallback), c.expected) << c.property.toString();
    }

    // what a caller writes reads back, a plain button by carrying no property at all
    for (int v = 0; v <= 8; ++v)
    {
        juce::Component component;
        // Starts with another variant's text in place, so writing a plain button has to remove it.
        // If it were left, the component would read back as a stepper.
        component.getProperties().set (surfaceVariantProperty, "stepper");
        setSurfaceVariant (component, static_cast<SurfaceVariant> (v));
        // The fallback is the plain button, which is what a component without the property must
        // read back as.
        EXPECT_EQ (surfaceVariantOf (component, SurfaceVariant::plainButton), static_cast<SurfaceVariant> (v)) << v;
    }
    juce::Component plain;
    setSurfaceVariant (plain, SurfaceVariant::plainButton);
    EXPECT_FALSE (plain.getProperties().contains (surfaceVariantProperty));
}

TEST (ControlSurfaces, EachVariantTakesItsColoursRadiusAndMarkPlaceFromThePalette)
{
    struct Case
    {
        // A plain integer, so the table can also hold 9 and -1, which match none of the nine
        // variants.
        int variant;
        juce::uint32 fill, fillActive, border, mark;
        // Decides which rows the mark covers when the control is on: rows 1 and 2 if inset, row 1
        // without row 2 if not.
        bool insetMark;
        float radius;
    };
    // clang-format off
    const Case cases[] = {
        { 0,  0xFF0D2A2F, 0xFF063C3F, 0xFF5B8F9E, 0xFFC8F500, false, 4 },
        { 1,  0xC70D2A2F, 0xFF063C3F, 0xFF5B8F9E, 0xFFF7F5DD, true,  2 },
        { 2,  0xBD0D2A2F, 0xFF0D2A2F, 0xFF487784, 0xFF79A3B2, false, 2 },
        { 3,  0xC20D2A2F, 0xFF063C3F, 0xFF5B8F9E, 0xFFC8F500, true,  4 },
        { 4,  0xB80D2A2F, 0xFF063C3F, 0xFF5B8F9E, 0xFF9ABB29, false, 2 },
        { 5,  0xB80D2A2F, 0xFF0D2A2F, 0xFF487784, 0xFF79A3B2, false, 2 },
        { 6,  0xFF0D2A2F, 0xFF1A2700, 0xFF487784, 0xFFF7F5DD, true,  2 },
        { 7,  0xFF020604, 0xFF020604, 0xFF487784, 0xFF9ABB29, false, 4 },
        { 8,  0xB8051B1E, 0xDB0D2A2F, 0xFF487784, 0xFFC8F500, true,  2 },
        { 9,  0xFF0D2A2F, 0xFF063C3F, 0xFF5B8F9E, 0xFF9ABB29, false, 2 }, // outside the table
        { -1, 0xFF0D2A2F, 0xFF063C3F, 0xFF5B8F9E, 0xFF9ABB29, false, 2 },
    };
    // clang-format on
    for (const auto& c : cases)
    {
        SCOPED_TRACE ("variant " + juce::String (c.variant));
        // The two values outside the table get the plain button's fills and border, but not its
        // mark or radius: the mark is FF9ABB29 instead of FFC8F500 and the radius 2 instead of 4.
        const auto colours = canonicalColours (static_cast<SurfaceVariant> (c.variant));
        EXPECT_EQ (hex (colours.fill), hex (juce::Colour (c.fill)));
        EXPECT_EQ (hex (colours.fillActive), hex (juce::Colour (c.fillActive)));
        EXPECT_EQ (hex (colours.border), hex (juce::Colour (c.border)));
        EXPECT_EQ (hex (colours.mark), hex (juce::Colour (c.mark)));
        EXPECT_EQ (colours.insetMark, c.insetMark);
        EXPECT_FLOAT_EQ (colours.cornerRadius, c.radius);
    }

    // read afresh: a theme change shows at the next paint
    veskand::test::PaletteGuard guard;
    P::controlButtonBorder = juce::Colour (0xff112233);
    P::bgSurface2 = juce::Colour (0xff445566);
    EXPECT_EQ (hex (canonicalColours (SurfaceVariant::plainButton).border), "FF112233");
    // Only the colour follows the palette entry; the stepper keeps its own alpha, BD.
    EXPECT_EQ (hex (canonicalColours (SurfaceVariant::stepper).fill), "BD445566");
    // Reads the left outline at half height, clear of the rounded corners, to show that painting
    // picks up the new colour as well.
    EXPECT_TRUE (coloursMatch (at (surface (SurfaceVariant::plainButton, false, false, false, false, true), 0, H / 2),
                               juce::Colour (0xff112233), 0));
}

TEST (ControlSurfaces, TheOutlineIsAHairlineOrTheFocusRing)
{
    const auto plain = surface (SurfaceVariant::plainButton, false, false, false, false, true);
    EXPECT_TRUE (coloursMatch (at (plain, 0, H / 2), P::controlButtonBorder));
    EXPECT_TRUE (coloursMatch (at (plain, W - 1, H / 2), P::controlButtonBorder, 3));
    // The next pixel inwards must already be body; a blurred or two-pixel line would come close to
    // the border colour here.
    EXPECT_FALSE (coloursMatch (at (plain, 1, H / 2), P::controlButtonBorder, 8)) << "one pixel wide";

    // the 2-pixel ring is centred on the hairline's path: the edge pixel is all ring, the next one half
    const auto focused = surface (SurfaceVariant::plainButton, false, false, false, true, true);
    // Measures how far a pixel is from the ring's colour. The half-covered pixels are compared by
    // distance, as their exact blend depends on the body beneath.
    const auto distanceToFocus = [] (juce::Colour c) { return veskand::test::channelDistance (c, P::borderFocus); };
    for (const auto x : { 0, W - 1 })
        EXPECT_TRUE (coloursMatch (at (focused, x, H / 2), P::borderFocus, 3)) << "x " << x;
    // The ring must take away more than a quarter of the distance. If the plain pixel is 100 away,
    // the focused one has to be below 75; half coverage gives about 50.
    for (const auto x : { 1, W - 2 })
        EXPECT_LT (distanceToFocus (at (focused, x, H / 2)), distanceToFocus (at (plain, x, H / 2)) * 3 / 4) << "x " << x;
    EXPECT_TRUE (coloursMatch (at (focused, 2, H / 2), at (plain, 2, H / 2), 0)) << "the ring stops there";

    // disabled: the outline fades to 0.28 over the veiled body
    const auto disabled = surface (SurfaceVariant::plainButton, false, false, false, false, false);
    // The body next to the outline, already veiled, is taken as the colour beneath it. The shade
    // at the edge itself may differ a little, hence the wide tolerance of 10.
    const auto under = at (disabled, 2, H / 2);
    EXPECT_TRUE (coloursMatch (at (disabled, 0, H / 2), under.overlaidWith (P::controlButtonBorder.withAlpha (0.28f)), 10));
}

TEST (ControlSurfaces, TheOnMarkSitsOnTheTopEdgeOrInsideTheOutline)
{
    for (int v = 0; v <= 8; ++v)
    {
        const auto variant = static_cast<SurfaceVariant> (v);
        SCOPED_TRACE ("variant " + juce::String (v));
        const auto mark = canonicalColours (variant).mark;
        const auto on = surface (variant, false, false, true, false, true);
        // The same surface without the on state, to show that the mark's colour at the top comes
        // from the mark and not from the body.
        const auto off = surface (variant, false, false, false, false, true);
        if (canonicalColours (variant).insetMark)
        {
            EXPECT_TRUE (coloursMatch (at (on, W / 2, 1), mark, 0));
            EXPECT_TRUE (coloursMatch (at (on, W / 2, 2), mark, 0));
            // H / 2 - 8 is row 4, the same pixel the next check reads: it must not be the mark's
            // colour and must still be the border's.
            EXPECT_FALSE (coloursMatch (at (on, 0, H / 2 - 8), mark, 8)) << "the outline stays beside the mark";
            EXPECT_TRUE (coloursMatch (at (on, 0, 4), canonicalColours (variant).border, 3));
        }
        else
        {
            EXPECT_TRUE (coloursMatch (at (on, W / 2, 1), mark, 0));
            // Row 2 is the difference between the two kinds: here it is body again, where an inset
            // mark still covers it.
            EXPECT_FALSE (coloursMatch (at (on, W / 2, 2), mark, 8));
        }
        EXPECT_FALSE (coloursMatch (at (off, W / 2, 1), mark, 8));
    }
}

TEST (ControlSurfaces, StatesShadeTheBody)
{
    const auto v = SurfaceVariant::plainButton;
    const auto idle = surface (v, false, false, false, false, true);
    const auto hover = surface (v, true, false, false, false, true);
    // Pressed is painted with hover set as well, as for a button under the mouse, so the later
    // comparison with the hovered surface shows the effect of the press alone.
    const auto down = surface (v, true, true, false, false, true);
    const auto disabled = surface (v, false, false, false, false, false);
    const auto mid = [] (const juce::Image& i) { return veskand::test::brightness (at (i, W / 2, H / 2)); };
    // Rows 3 and H - 3 = 21 lie near the edges but inside the outline, which keeps it out of the
    // comparison of the body's grade.
    const auto topOf = [] (const juce::Image& i) { return veskand::test::brightness (at (i, W / 2, 3)); };
    const auto bottomOf = [] (const juce::Image& i) { return veskand::test::brightness (at (i, W / 2, H - 3)); };

    EXPECT_GT (topOf (idle), bottomOf (idle)) << "lit from above";
    EXPECT_GT (mid (hover), mid (idle));
    EXPECT_LT (topOf (down), bottomOf (down)) << "pressed in: the grade turns over";
    EXPECT_LT (mid (down), mid (hover));
    EXPECT_LT (mid (disabled), mid (idle));

    // a disabled control that is on still shows its mark, under the veil
    const auto disabledOn = surface (v, false, false, true, false, false);
    // The veil covers the mark too, so the mark must be painted before it.
    EXPECT_TRUE (coloursMatch (at (disabledOn, W / 2, 1), P::controlButtonMark.overlaidWith (P::disabledVeil), 1));
}

TEST (HierarchyTiers, EachTierHasItsFillBorderAndContentAlphas)
{
    struct Case
    {
        int tier;
        // The leading byte is the alpha. The primary border has 57, which is 87 of 255 or about
        // 0.34, while the utility tier is the only one with a see-through fill, at 94.
        juce::uint32 fill, border;
        float primary, secondary, muted;
        // The text stored on the frame. Tiers 7 and -1 get "secondary", so an unknown number falls
        // back to the middle tier both in looks and in name.
        const char* name;
    };
    // clang-format off
    const Case cases[] = {
        { 0,  0xFF0D2A2F, 0x579ABB29, 1.0f,  1.0f,  0.5f,  "primary" },
        { 1,  0xFF051B1E, 0x8A487784, 0.88f, 0.92f, 0.42f, "secondary" },
        { 2,  0x94051B1E, 0x47487784, 0.7f,  0.76f, 0.36f, "utility" },
        { 7,  0xFF051B1E, 0x8A487784, 0.88f, 0.92f, 0.42f, "secondary" },
        { -1, 0xFF051B1E, 0x8A487784, 0.88f, 0.92f, 0.42f, "secondary" },
    };
    // clang-format on
    for (const auto& c : cases)
    {
        SCOPED_TRACE ("tier " + juce::String (c.tier));
        const auto style = hierarchyTierStyle (c.tier);
        EXPECT_EQ (hex (style.fill), hex (juce::Colour (c.fill)));
        EXPECT_EQ (hex (style.border), hex (juce::Colour (c.border)));
        EXPECT_FLOAT_EQ (style.borderWidth, 1.0f);
        EXPECT_FLOAT_EQ (style.primaryAlpha, c.primary);
        EXPECT_FLOAT_EQ (style.secondaryAlpha, c.secondary);
        EXPECT_FLOAT_EQ (style.mutedAlpha, c.muted);

        // A new frame for each tier, so nothing checked below can be left over from the tier
        // before.
        varrin::widgets::SectionFrame frame;
        applyHierarchyTier (frame, c.tier);
        // The stored property must name the tier that was really used, not the number that was
        // asked for.
        EXPECT_EQ (frame.getProperties()[veskandHierarchyTier].toString(), c.name);
        EXPECT_EQ (hex (frame.getFillColour()), hex (juce::Colour (c.fill)));
        EXPECT_EQ (hex (frame.getBorderColour()), hex (juce::Colour (c.border)));
        EXPECT_FLOAT_EQ (frame.getBorderWidth(), 1.0f);
    }
}

TEST (HierarchyTiers, ApplyingATierAgainAfterAThemeChangeTakesTheNewColours)
{
    veskand::test::PaletteGuard guard;
    varrin::widgets::SectionFrame frame;
    applyHierarchyTier (frame, HierarchyTier::primary);
    // Changes just the two entries the primary tier is built from: its fill and the colour of its
    // border.
    P::bgSurface2 = juce::Colour (0xff351e1b);
    P::accentDisplay = juce::Colour (0xff8c6cbf);
    EXPECT_EQ (hex (frame.getFillColour()), "FF0D2A2F") << "a frame keeps its copy until restyled";
    // A theme change does not reach existing frames by itself; this call has to be repeated for
    // each of them.
    applyHierarchyTier (frame, HierarchyTier::primary);
    EXPECT_EQ (hex (frame.getFillColour()), "FF351E1B");
    // The new accent colour with the tier's own alpha, 57, unchanged.
    EXPECT_EQ (hex (frame.getBorderColour()), "578C6CBF");
}

} // namespace control_surface_tests
