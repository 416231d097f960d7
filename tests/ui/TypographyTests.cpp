/*
 * Checks how a font role number becomes drawn text. fontRoleSpec gives the role's row, fontForRole
 * turns it into a font on an embedded typeface with tracking added, and drawRoleText applies the
 * role's case and fits the line to its box. The first two tests compare these values directly; the
 * last draws into images and compares pixels, so it depends on no stored reference picture.
 */
#include "ui/Typography.h"

#include <gtest/gtest.h>

using namespace veskand::ui;

namespace
{
// The image starts fully transparent, so a pixel with alpha above zero is ink. It may be wider
// than the text's area.
juce::Image drawn (int role, const juce::String& text, juce::Rectangle<int> area, int width = 240, int height = 40)
{
    juce::Image image (juce::Image::ARGB, width, height, true);
    juce::Graphics g (image);
    drawRoleText (g, role, text, area, juce::Colours::white, juce::Justification::centredLeft);
    return image;
}

// Compares only the leftmost columns, so images of different widths can be matched where they
// should agree. Both must be at least that wide and equally tall.
bool sameColumns (const juce::Image& a, const juce::Image& b, int columns)
{
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < columns; ++x)
            if (a.getPixelAt (x, y) != b.getPixelAt (x, y))
                return false;
    return true;
}

// Gives the rightmost column holding ink, counting faint antialiased pixels, or -1 for a blank
// image.
int inkRightEdge (const juce::Image& image)
{
    int right = -1;
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            if (image.getPixelAt (x, y).getAlpha() > 0)
                right = juce::jmax (right, x);
    return right;
}
} // namespace

TEST (FontRoles, EveryRoleHasItsFaceHeightTrackingAndCase)
{
    struct Case
    {
        int role;
        int face;
        const char* family;
        const char* style;
        float height, tracking;
        bool upper;
    };
    // clang-format off
    const Case cases[] = {
        { 0,  0, "Archivo",          "Regular",   20, 0,     true  },
        { 1,  2, "Archivo",          "SemiBold",  18, 0,     true  },
        { 2,  2, "Archivo",          "SemiBold",  13, 0.25f, true  },
        { 3,  0, "Archivo",          "Regular",   14, 0,     false },
        { 4,  0, "Archivo",          "Regular",   11, 0,     false },
        { 5,  4, "Archivo Expanded", "Regular",   12, 0,     false },
        { 6,  4, "Archivo Expanded", "Regular",   13, 0,     false },
        { 7,  5, "Archivo Expanded", "ExtraBold", 10, 0.8f,  true  },
        { 8,  5, "Archivo Expanded", "ExtraBold",  9, 0.72f, true  },
        { 9,  5, "Archivo Expanded", "ExtraBold", 10, 0.8f,  true  },
        { 10, 0, "Archivo",          "Regular",   30, 0,     false },
        // outside the table: the default role
        { 11, 0, "Archivo",          "Regular",   14, 0,     false },
        { -1, 0, "Archivo",          "Regular",   14, 0,     false },
    };
    // clang-format on
    for (const auto& c : cases)
    {
        SCOPED_TRACE ("role " + juce::String (c.role));
        const auto spec = fontRoleSpec (c.role);
        EXPECT_EQ (spec.face, c.face);
        EXPECT_EQ (spec.family, c.family);
        EXPECT_EQ (spec.style, c.style);
        EXPECT_FLOAT_EQ (spec.height, c.height);
        EXPECT_FLOAT_EQ (spec.tracking, c.tracking);
        EXPECT_EQ (spec.upper, c.upper);

        const auto font = fontForRole (c.role);
        EXPECT_EQ (font.getTypefaceName(), c.family) << "from the embedded face";
        EXPECT_EQ (font.getTypefaceStyle(), c.style);
        // The same object, not just the same name: an installed font called Archivo would pass the
        // name checks above but not this one.
        EXPECT_EQ (font.getTypefacePtr().get(), embeddedTypeface (c.face).get());
        EXPECT_FLOAT_EQ (font.getHeight(), c.height);
        // The row's tracking is an absolute amount, while JUCE's kerning factor is a proportion of
        // the font height. For role 8 that is 0.72 / 9 = 0.08, the same factor as 0.8 / 10 for
        // role 7.
        EXPECT_FLOAT_EQ (font.getExtraKerningFactor(), c.tracking / c.height);
        EXPECT_EQ (applyRoleCase (c.role, "Osc 1"), c.upper ? "OSC 1" : "Osc 1");
    }
    EXPECT_FLOAT_EQ (fontForRole (FontRole::button).getExtraKerningFactor(), 0.08f);
    EXPECT_FLOAT_EQ (fontForRole (FontRole::smallCaps).getExtraKerningFactor(), 0.08f);
}

TEST (FontRoles, FacesOutsideTheFamilyAreNullAndFontsThenComeFromTheRowsNames)
{
    EXPECT_EQ (embeddedTypeface (6), nullptr);
    EXPECT_EQ (embeddedTypeface (-1), nullptr);
    // Faces 1 and 3 are used by no role in the table above, so this loop is what checks that they
    // load.
    for (int face = 0; face < 6; ++face)
    {
        ASSERT_NE (embeddedTypeface (face), nullptr) << face;
        EXPECT_EQ (embeddedTypeface (face).get(), embeddedTypeface (face).get()) << "made once";
    }

    struct Case
    {
        int role;
        const char* family;
        const char* style;
        float height;
    };
    const Case cases[] = {
        { 3, "Archivo", "Regular", 14 },
        { 2, "Archivo", "SemiBold", 13 },
        { 7, "Archivo Expanded", "ExtraBold", 10 },
    };
    for (const auto& c : cases)
    {
        // A null typeface forces the path that finds the font by family and style name. Roles 2
        // and 7 have tracking in their rows, so a zero factor below shows that this function
        // leaves it out.
        const auto font = fontFromSpec (fontRoleSpec (c.role), nullptr);
        EXPECT_EQ (font.getTypefaceName(), c.family) << c.role;
        EXPECT_EQ (font.getTypefaceStyle(), c.style) << c.role;
        EXPECT_FLOAT_EQ (font.getHeight(), c.height) << c.role;
        EXPECT_FLOAT_EQ (font.getExtraKerningFactor(), 0.0f) << "tracking is fontForRole's";
    }
}

TEST (FontRoles, RoleTextIsDrawnInTheRolesCaseAndCutWithAnEllipsisRatherThanSqueezed)
{
    const juce::Rectangle<int> wide { 0, 0, 240, 40 };
    // capitals roles upper-case what they are given; mixed-case roles keep it
    EXPECT_TRUE (sameColumns (drawn (7, "filter env", wide), drawn (7, "FILTER ENV", wide), 240));
    // Also shows that the comparison can tell the two texts apart, so the match for role 7 is not
    // one of blank images.
    EXPECT_FALSE (sameColumns (drawn (3, "filter env", wide), drawn (3, "FILTER ENV", wide), 240));
    EXPECT_TRUE (sameColumns (drawn (42, "Cutoff", wide), drawn (3, "Cutoff", wide), 240));

    // A text too long for its box keeps its letter shapes at the start and stops inside the box
    // (a squeezed line would change every glyph).
    const auto text = juce::String ("Modulation destination overview");
    const juce::Rectangle<int> narrow { 0, 0, 90, 40 };
    const auto cut = drawn (3, text, narrow);
    const auto full = drawn (3, text, wide, 400);
    // A blank drawing gives -1 and would pass this upper limit; the lower limit of 70 at the end
    // rules it out.
    EXPECT_LE (inkRightEdge (cut), narrow.getRight());
    // Thirty columns is a third of the box, which leaves the rest for the ellipsis, where the two
    // drawings may differ.
    EXPECT_TRUE (sameColumns (cut, full, 30));
    EXPECT_GT (inkRightEdge (cut), 70) << "the ellipsis fills the box's end";
}
