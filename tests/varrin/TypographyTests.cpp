/*
 * Follows text styles from the embedded typefaces through the font built for each style to the
 * pixels that are drawn. Face and style tests compare names and metrics with literal tables.
 * Capitalisation happens while drawing, so those tests render two strings off screen and compare
 * the images. The last tests cover the building blocks on their own: a missing face, tracking and
 * FontOptions.
 */
#include "varrin/theme/FontOptions.h"
#include "varrin/theme/Typography.h"

#include <gtest/gtest.h>

using namespace varrin;

namespace
{
juce::Image render (TextStyle style, const juce::String& text)
{
    // The final true clears the image to transparent. Without it, leftover memory could make equal
    // drawings differ and would spoil the ink count.
    juce::Image image (juce::Image::ARGB, 200, 40, true);
    juce::Graphics g (image);
    drawStyledText (g, style, text, { 0, 0, 200, 40 }, juce::Colours::white, juce::Justification::centredLeft);
    return image;
}

// Walks over the size of a only, so both images must have the same dimensions, as those from
// render() do.
bool samePixels (const juce::Image& a, const juce::Image& b)
{
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
            if (a.getPixelAt (x, y) != b.getPixelAt (x, y))
                return false;
    return true;
}

// Counts each pixel that is not fully transparent, so the faint anti-aliased edges of glyphs count
// as ink too.
int inkPixels (const juce::Image& image)
{
    int count = 0;
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            count += image.getPixelAt (x, y).getAlpha() > 0 ? 1 : 0;
    return count;
}
} // namespace

TEST (Typography, AllSixFacesLoadFromTheEmbeddedData)
{
    struct Case
    {
        FontFace face;
        const char* family;
        const char* style;
    };
    const Case cases[] = {
        { FontFace::regular, "Archivo", "Regular" },          { FontFace::italic, "Archivo", "Italic" },
        { FontFace::semibold, "Archivo", "SemiBold" },        { FontFace::bold, "Archivo", "Bold" },
        { FontFace::wideRegular, "Archivo Expanded", "Regular" }, { FontFace::wideBold, "Archivo Expanded", "ExtraBold" },
    };
    // The faces come from memory, not from the fonts this machine has installed.
    EXPECT_FALSE (juce::Font::findAllTypefaceNames().contains ("Archivo"));
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.family + juce::String (" ") + c.style);
        const auto face = embeddedFace (c.face);
        // Has to be an ASSERT, since the lines below dereference the face.
        ASSERT_NE (face, nullptr);
        EXPECT_EQ (face->getName(), c.family);
        EXPECT_EQ (face->getStyle(), c.style);
        EXPECT_GT (face->getStringWidth ("Veskand"), 0.0f);
        // Compares pointers, not contents: a second request must return the very same typeface
        // object.
        EXPECT_EQ (embeddedFace (c.face).get(), face.get()) << "created once";
    }
    // The six faces take the values 0 to 5, so 6 is the first unknown one and gives null instead
    // of a substitute.
    EXPECT_EQ (embeddedFace (static_cast<FontFace> (6)), nullptr);

    // the wide cut really is wider, the bold cut heavier
    const auto width = [] (FontFace face) { return embeddedFace (face)->getStringWidth ("MODULATION"); };
    // The 10 percent margin makes sure that a different cut was loaded; a regular face under the
    // wide name would fail.
    EXPECT_GT (width (FontFace::wideRegular), 1.1f * width (FontFace::regular));
    EXPECT_GT (width (FontFace::wideBold), width (FontFace::wideRegular));
}

TEST (Typography, TheTenStylesHaveTheirFacesHeightsTrackingAndCase)
{
    struct Case
    {
        int style;
        const char* family;
        const char* faceStyle;
        // Tracking is in the same units as the height, not a fraction of it.
        float height, tracking;
        bool upper;
    };
    const Case cases[] = {
        { 0, "Archivo", "Regular", 20, 0, true },
        { 1, "Archivo", "SemiBold", 18, 0, true },
        { 2, "Archivo", "SemiBold", 13, 0.25f, true },
        { 3, "Archivo", "Regular", 14, 0, false },
        { 4, "Archivo", "Regular", 11, 0, false },
        { 5, "Archivo Expanded", "Regular", 12, 0, false },
        { 6, "Archivo Expanded", "Regular", 13, 0, false },
        { 7, "Archivo Expanded", "ExtraBold", 10, 0.8f, true },
        { 8, "Archivo Expanded", "ExtraBold", 9, 0.72f, true },
        { 9, "Archivo", "Regular", 30, 0, false },
        { 42, "Archivo", "Regular", 14, 0, false },
        { -1, "Archivo", "Regular", 14, 0, false },
    };
    // The rows for 42 and -1 expect the same values as row 3, which pins the fallback for unknown
    // styles on both sides of the valid range.
    for (const auto& c : cases)
    {
        SCOPED_TRACE ("style " + juce::String (c.style));
        const auto font = fontForStyle (static_cast<TextStyle> (c.style));
        EXPECT_EQ (font.getTypefaceName(), c.family);
        EXPECT_EQ (font.getTypefaceStyle(), c.faceStyle);
        EXPECT_FLOAT_EQ (font.getHeight(), c.height);
        // JUCE takes extra kerning as a proportion of the font height, hence the division: 0.8 at
        // height 10 gives 0.08, and 0.72 at height 9 gives 0.08 as well.
        EXPECT_FLOAT_EQ (font.getExtraKerningFactor(), c.tracking / c.height);
        EXPECT_EQ (textStyleSpec (static_cast<TextStyle> (c.style)).upperCase, c.upper);
    }
    EXPECT_FLOAT_EQ (fontForStyle (TextStyle::button).getExtraKerningFactor(), 0.08f);
    EXPECT_FLOAT_EQ (fontForStyle (TextStyle::smallCaps).getExtraKerningFactor(), 0.08f);
}

TEST (Typography, CapitalStylesDrawLowerCaseTextInCapitals)
{
    EXPECT_TRUE (samePixels (render (TextStyle::button, "filter env"), render (TextStyle::button, "FILTER ENV")));
    EXPECT_TRUE (samePixels (render (TextStyle::display, "sound"), render (TextStyle::display, "SOUND")));
    // The counter-check: body text keeps its case, so these images must differ. It also shows that
    // the pixel comparison can tell the two spellings apart.
    EXPECT_FALSE (samePixels (render (TextStyle::body, "filter env"), render (TextStyle::body, "FILTER ENV")));
    // an unknown style draws like the body style
    EXPECT_TRUE (samePixels (render (static_cast<TextStyle> (42), "Cutoff 2.5 kHz"), render (TextStyle::body, "Cutoff 2.5 kHz")));
    // Two blank images would compare as equal, so this confirms that drawing leaves visible text.
    EXPECT_GT (inkPixels (render (TextStyle::body, "Cutoff")), 50);
}

TEST (Typography, MissingFacesFallBackToTheDefaultTypefaceAtTheSameHeight)
{
    // Passing null stands for a face that could not be loaded; the requested height must survive
    // the change of typeface.
    const auto font = makeStyleFont (nullptr, 17.0f);
    EXPECT_FLOAT_EQ (font.getHeight(), 17.0f);
    EXPECT_NE (font.getTypefaceName(), "Archivo");

    EXPECT_FLOAT_EQ (applyTracking (juce::Font (10.0f), 0.0f).getExtraKerningFactor(), 0.0f);
    // One unit of tracking at height 10 becomes a factor of 1 / 10 = 0.1.
    EXPECT_FLOAT_EQ (applyTracking (juce::Font (10.0f), 1.0f).getExtraKerningFactor(), 0.1f);
}

TEST (Typography, FontOptionsBuildTheFontTheyDescribe)
{
    // Family and style come from the typeface passed in, while height and kerning are set
    // separately and must not disturb them.
    const auto font = makeFont (FontOptions (wideBoldFace()).withHeight (9.0f).withKerningFactor (0.08f));
    EXPECT_EQ (font.getTypefaceName(), "Archivo Expanded");
    EXPECT_EQ (font.getTypefaceStyle(), "ExtraBold");
    EXPECT_FLOAT_EQ (font.getHeight(), 9.0f);
    EXPECT_FLOAT_EQ (font.getExtraKerningFactor(), 0.08f);

    const auto named = makeFont (FontOptions ("Archivo", "Regular", 12.0f));
    EXPECT_FLOAT_EQ (named.getHeight(), 12.0f);
    // Options with nothing set still yield a font, at height 14.
    EXPECT_FLOAT_EQ (makeFont (FontOptions()).getHeight(), 14.0f);
}
