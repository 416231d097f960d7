/*
 * Checks the icon set by rendering it off screen and inspecting pixels, and by reading the SVG
 * source behind each icon. Most checks paint an icon into a small image with a chosen tint, then
 * measure where the ink lies and whether its colour matches. Icons are addressed by plain index,
 * so the expected file names and the loops up to the icon count depend on one shared order.
 * Indices outside the set are expected to give null, empty or blank results.
 */
#include "PaintProbe.h"
#include "ui/IconLibrary.h"

using namespace veskand::ui;
using veskand::test::inkBounds;
using veskand::test::paintInto;

namespace
{
// Position is the icon's index: a new icon needs its name inserted at the same place here, because
// the loops below index this table up to iconCount.
const char* const fileNames[] = { "search.svg", "settings.svg", "save.svg", "x.svg", "chevron-left.svg",
                                  "chevron-right.svg", "chevron-down.svg", "menu.svg", "play.svg", "pause.svg",
                                  "skip-back.svg", "skip-forward.svg", "shuffle.svg", "refresh-ccw.svg",
                                  "folder-open.svg", "trash.svg", "copy.svg", "link-2.svg", "pencil-line.svg",
                                  "info.svg", "triangle-alert.svg", "icon.svg", "circle-help.svg" };

juce::Image drawn (int icon, juce::Colour tint, int size = 24)
{
    return paintInto (size, size, [&] (juce::Graphics& g) { IconLibrary::draw (g, icon, { 0.0f, 0.0f, (float) size, (float) size }, tint); });
}

// Pixels with some ink whose colour is not the tint: a shape filled or stroked in a colour the
// tinting does not reach.
int offTintPixels (const juce::Image& image, juce::Colour tint)
{
    int count = 0;
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
        {
            const auto p = image.getPixelAt (x, y);
            // Faint edge pixels, alpha 96 or less, are skipped because their recovered colour is
            // imprecise. The rest are made opaque so that only colour is compared with the tint,
            // with up to 12 of channel distance allowed for rounding.
            if (p.getAlpha() > 96 && veskand::test::channelDistance (p.withAlpha ((juce::uint8) 255), tint) > 12)
                ++count;
        }
    return count;
}
} // namespace

TEST (IconLibrary, EveryIconLoadsFromItsFileAndDrawsOnlyInTheTint)
{
    // Two tints far apart, so a colour fixed in an SVG cannot pass by happening to match one of
    // them.
    const juce::Colour tints[] = { juce::Colour (0xffff2020), juce::Colour (0xff20c0ff) };
    for (int icon = 0; icon < iconCount; ++icon)
    {
        SCOPED_TRACE (fileNames[icon]);
        EXPECT_EQ (IconLibrary::resourceFileName (icon), fileNames[icon]);
        ASSERT_NE (IconLibrary::loadIcon (icon), nullptr);
        EXPECT_EQ (IconLibrary::instance().get (icon), IconLibrary::instance().get (icon)) << "parsed once";

        for (const auto tint : tints)
        {
            const auto image = drawn (icon, tint);
            const auto ink = inkBounds (image, 96);
            // A blank image has no off-tint pixels either, so the colour check below means
            // something only once ink of a real size is found.
            EXPECT_GE (ink.getWidth(), 8) << "a visible drawing";
            EXPECT_GE (ink.getHeight(), 8);
            EXPECT_EQ (offTintPixels (image, tint), 0);
        }
    }
}

TEST (IconLibrary, LineIconsShareOneDrawingStyleAndTheLogoItsBrandColour)
{
    for (int icon = 0; icon < iconCount; ++icon)
    {
        SCOPED_TRACE (fileNames[icon]);
        const auto xml = juce::parseXML (IconLibrary::svgText (icon));
        ASSERT_NE (xml, nullptr);
        EXPECT_TRUE (xml->hasTagName ("svg"));
        // The logo is a filled shape on its own 1024 grid, so it leaves the loop before the
        // line-style checks.
        if (icon == static_cast<int> (Icon::logo))
        {
            EXPECT_EQ (xml->getStringAttribute ("viewBox"), "0 0 1024 1024");
            for (auto* shape : xml->getChildIterator())
                EXPECT_EQ (shape->getStringAttribute ("fill"), "#DBED56");
            continue;
        }
        EXPECT_EQ (xml->getStringAttribute ("viewBox"), "0 0 24 24");
        EXPECT_EQ (xml->getStringAttribute ("fill"), "none");
        EXPECT_EQ (xml->getStringAttribute ("stroke"), "currentColor");
        EXPECT_EQ (xml->getStringAttribute ("stroke-width"), "2");
        EXPECT_EQ (xml->getStringAttribute ("stroke-linecap"), "round");
        EXPECT_EQ (xml->getStringAttribute ("stroke-linejoin"), "round");
        // shapes inherit the style: none sets its own colour or width
        for (auto* shape : xml->getChildIterator())
            for (const auto* attribute : { "fill", "stroke", "stroke-width", "style", "transform" })
                EXPECT_FALSE (shape->hasAttribute (attribute)) << shape->getTagName() << " sets " << attribute;

        // drawn at 24 px, a line icon keeps a pixel of air inside its square
        const auto ink = inkBounds (drawn (icon, juce::Colours::white), 64);
        // The allowed square covers pixels 1 to 22, so rows and columns 0 and 23 must stay empty.
        EXPECT_TRUE (juce::Rectangle<int> (1, 1, 22, 22).contains (ink)) << ink.toString();
    }
}

TEST (IconLibrary, IconsOutsideTheSetDrawNothing)
{
    // One below the first index, one past the last, and one far beyond.
    for (const auto icon : { -1, iconCount, 100 })
    {
        EXPECT_EQ (IconLibrary::loadIcon (icon), nullptr) << icon;
        EXPECT_EQ (IconLibrary::instance().get (icon), nullptr) << icon;
        EXPECT_FALSE (IconLibrary::painter (icon, 16)) << icon;
        EXPECT_TRUE (inkBounds (drawn (icon, juce::Colours::white)).isEmpty()) << icon;
        EXPECT_EQ (IconLibrary::resourceFileName (icon), juce::String()) << icon;
    }
}

TEST (IconLibrary, APainterDrawsItsSizeCentredInWhateverItIsGiven)
{
    const auto painter = IconLibrary::painter (Icon::x, 16);
    // Stops the test here, since the painter is called below.
    ASSERT_TRUE (painter);

    // a 44-px square: the icon fills the centred 16-px square (the x's strokes reach its corners)
    const auto square = paintInto (44, 44, [&] (juce::Graphics& g) { painter (g, { 0, 0, 44, 44 }, juce::Colours::white); });
    const auto ink = inkBounds (square, 64);
    // (44 - 16) / 2 = 14, so the icon's square runs from 14 to 30 with its centre at 22.
    EXPECT_TRUE (juce::Rectangle<int> (14, 14, 16, 16).contains (ink)) << ink.toString();
    EXPECT_GE (ink.getWidth(), 9);
    EXPECT_NEAR (ink.getCentreX(), 22, 1);
    EXPECT_NEAR (ink.getCentreY(), 22, 1);

    // a wide, low strip: the inset taken from the width leaves no height
    const auto strip = paintInto (100, 20, [&] (juce::Graphics& g) { painter (g, { 0, 0, 100, 20 }, juce::Colours::white); });
    // The inset is (100 - 16) / 2 = 42 on each side, and 20 - 84 is below zero, so nothing is
    // drawn.
    EXPECT_TRUE (inkBounds (strip).isEmpty());

    // the drawing's own inset shrinks the icon on every side
    const auto inset = paintInto (24, 24, [&] (juce::Graphics& g)
                                  { IconLibrary::draw (g, Icon::x, { 0, 0, 24, 24 }, juce::Colours::white, 6.0f); });
    EXPECT_TRUE (juce::Rectangle<int> (6, 6, 12, 12).contains (inkBounds (inset, 64)));
    const auto negativeInset = paintInto (24, 24, [&] (juce::Graphics& g)
                                          { IconLibrary::draw (g, Icon::x, { 0, 0, 24, 24 }, juce::Colours::white, -5.0f); });
    // A negative inset counts as none: growing the square by 5 on each side would make it 34 px
    // and change the ink bounds.
    EXPECT_EQ (inkBounds (negativeInset, 64), inkBounds (drawn (static_cast<int> (Icon::x), juce::Colours::white), 64));
}

TEST (IconLibrary, TheLogoStoredInItsBrandColourTakesTheCallersTint)
{
    const auto logo = static_cast<int> (Icon::logo);
    const auto tint = juce::Colour (0xff55b9ff);
    const auto image = drawn (logo, tint, 64);
    // The stored fill has red 0xDB against the tint's 0x55, far beyond the tolerance, so any shape
    // left in its own colour would be counted.
    EXPECT_EQ (offTintPixels (image, tint), 0);
    EXPECT_GE (inkBounds (image, 96).getWidth(), 48);
}
