/*
 * Checks fonts, colours and layout by calling the LookAndFeel methods directly with controls built
 * in the test, so no window is opened and no control has this look and feel installed. Painting
 * goes through paintInto into an off-screen image that starts transparent, and the result is read
 * back pixel by pixel or compared with a second image. Expected fonts come from fontForRole and
 * expected colours from ThemePalette, so most checks follow the theme instead of fixing values
 * here. For alerts, one computed layout is first checked as rectangles and then handed to the
 * painter, which ties the pixels to the same rectangles.
 */
#include "PaintProbe.h"
#include "ui/ControlSurfaces.h"
#include "ui/Editor.h"
#include "ui/EditorSettings.h"
#include "ui/LookAndFeel.h"
#include "ui/Typography.h"

using namespace veskand::ui;
using veskand::test::coloursMatch;
using veskand::test::paintInto;

namespace
{
using P = ThemePalette;

// Compares four attributes with separate non-fatal checks, so one run reports each difference. A
// failure points at a line in this helper, which is why callers wrap it in SCOPED_TRACE where
// several fonts are checked in a row.
void expectRoleFont (const juce::Font& font, FontRole role)
{
    const auto expected = fontForRole (role);
    EXPECT_EQ (font.getTypefaceName(), expected.getTypefaceName());
    EXPECT_EQ (font.getTypefaceStyle(), expected.getTypefaceStyle());
    EXPECT_FLOAT_EQ (font.getHeight(), expected.getHeight());
    EXPECT_FLOAT_EQ (font.getExtraKerningFactor(), expected.getExtraKerningFactor());
}

// The colour of the most covered pixel of text drawn on a transparent image.
juce::Colour inkColour (const juce::Image& image)
{
    // A default colour has alpha 0 and the comparison is strict, so a fully transparent pixel is
    // not taken and the first of equally covered pixels wins. An image without ink therefore ends
    // as opaque black.
    juce::Colour best;
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            if (image.getPixelAt (x, y).getAlpha() > best.getAlpha())
                best = image.getPixelAt (x, y);
    // Coverage is dropped because coloursMatch also compares alpha: a pixel at alpha 200 would be
    // 55 away from an opaque colour of the same hue. The cast picks the overload that takes 0 to
    // 255, not the one that takes a float.
    return best.withAlpha ((juce::uint8) 255);
}

// Exact comparison without a tolerance. The loops follow the size of the first image, so both must
// have been painted at the same size.
bool samePixels (const juce::Image& a, const juce::Image& b)
{
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
            if (a.getPixelAt (x, y) != b.getPixelAt (x, y))
                return false;
    return true;
}

class LookAndFeelTest : public ::testing::Test
{
protected:
    // GoogleTest builds a new fixture object for each test, so nothing a test does to this object
    // reaches the next one.
    LookAndFeel lnf;
};
} // namespace

TEST_F (LookAndFeelTest, FontsComeFromTheTextRoles)
{
    {
        SCOPED_TRACE ("alert title");
        expectRoleFont (lnf.getAlertWindowTitleFont(), FontRole::dialogTitle);
    }
    {
        SCOPED_TRACE ("alert message");
        expectRoleFont (lnf.getAlertWindowMessageFont(), FontRole::body);
    }
    {
        SCOPED_TRACE ("alert");
        expectRoleFont (lnf.getAlertWindowFont(), FontRole::body);
    }
    {
        SCOPED_TRACE ("popup menu");
        expectRoleFont (lnf.getPopupMenuFont(), FontRole::body);
    }
    juce::ComboBox box;
    juce::Slider slider;
    {
        SCOPED_TRACE ("combo box");
        expectRoleFont (lnf.getComboBoxFont (box), FontRole::value);
    }
    {
        SCOPED_TRACE ("slider pop-up");
        expectRoleFont (lnf.getSliderPopupFont (slider), FontRole::value);
    }

    // a label keeps the font it was given
    juce::Label label;
    // The hero role is not expected from any getter above, so a look and feel that put one of its
    // own roles in place of the label's font would be noticed.
    label.setFont (fontForRole (FontRole::hero));
    expectRoleFont (lnf.getLabelFont (label), FontRole::hero);
}

TEST_F (LookAndFeelTest, TextButtonsLowerThanTwentyPixelsGetAFontThatFits)
{
    // The cases sit around the change at 20 px. Below it the expected sizes fit the button height
    // minus 8 with a floor of 8: 19 gives 11, 18 gives 10, 16 gives 8, while 12 would give 4 and
    // is held at 8. Height 0 must still give a usable font.
    struct Case
    {
        int buttonHeight;
        float fontHeight;
    };
    // 19 px gets 11: larger than the 10 px that taller buttons keep
    const Case cases[] = { { 44, 10 }, { 20, 10 }, { 19, 11 }, { 18, 10 }, { 16, 8 }, { 12, 8 }, { 0, 8 } };
    juce::TextButton button ("Init");
    for (const auto& c : cases)
    {
        const auto font = lnf.getTextButtonFont (button, c.buttonHeight);
        EXPECT_FLOAT_EQ (font.getHeight(), c.fontHeight) << c.buttonHeight;
        // Style and kerning stay the same at every height in the table; the size alone gives way
        // on a low button.
        EXPECT_EQ (font.getTypefaceStyle(), "ExtraBold") << c.buttonHeight;
        EXPECT_FLOAT_EQ (font.getExtraKerningFactor(), 0.08f) << c.buttonHeight;
    }
}

TEST_F (LookAndFeelTest, TextButtonTextIsInCapitalsInTheColourOfItsState)
{
    struct Case
    {
        bool enabled, on, highlighted;
        // A reference to the palette entry, not a copy, so the comparison uses the colour the
        // entry holds at that moment.
        const juce::Colour& expected;
    };
    // Being on or being highlighted is each enough for the stronger text colour, and disabled wins
    // over both, as the case that is on and highlighted but disabled shows.
    const Case cases[] = {
        { true, false, false, P::textSecondary }, { true, false, true, P::controlText },
        { true, true, false, P::controlText },     { false, true, true, P::textDisabled },
        { false, false, false, P::textDisabled },
    };
    // Builds a new button per call, as large as the image, so two calls with the same case differ
    // in their text alone. Highlighting is handed to the draw call, while the other two states are
    // read from the button.
    const auto drawn = [this] (const juce::String& text, const Case& c)
    {
        juce::TextButton button (text);
        button.setSize (120, 28);
        button.setEnabled (c.enabled);
        button.setToggleState (c.on, juce::dontSendNotification);
        return paintInto (120, 28, [&] (juce::Graphics& g) { lnf.drawButtonText (g, button, c.highlighted, false); });
    };
    for (const auto& c : cases)
    {
        const auto image = drawn ("init", c);
        // Pixels are stored premultiplied, so reading back a partly covered one rounds its
        // channels; the tolerance of 4 allows for that.
        EXPECT_TRUE (coloursMatch (inkColour (image), c.expected, 4)) << c.enabled << c.on << c.highlighted;
        EXPECT_TRUE (samePixels (image, drawn ("INIT", c)));
        const auto ink = veskand::test::inkBounds (image);
        // Text keeps 8 px clear at both ends: 120 - 8 = 112, and since the right edge is exclusive
        // the last inked column is 111 at most. An image without ink has its bounds at x 0 and
        // fails here, so this also proves that something was drawn.
        EXPECT_GE (ink.getX(), 8);
        EXPECT_LE (ink.getRight(), 112);
    }
}

TEST_F (LookAndFeelTest, ButtonBackgroundsAreTheCanonicalSurfaceOfTheButtonsKind)
{
    struct Case
    {
        juce::var property;
        SurfaceVariant drawnAs;
    };
    // The property is matched with its exact spelling: "Toggle" with a capital is drawn as a plain
    // button, just like a button without the property.
    const Case cases[] = {
        { juce::var(), SurfaceVariant::plainButton },
        { "toggle", SurfaceVariant::toggle },
        { "statusChip", SurfaceVariant::statusChip },
        { "Toggle", SurfaceVariant::plainButton },
    };
    for (const auto& c : cases)
        for (const bool on : { false, true })
            for (const bool over : { false, true })
            {
                juce::TextButton button ("x");
                button.setSize (80, 24);
                // A void value stands for a button that never had the property, so it is left
                // unset and not stored as void.
                if (! c.property.isVoid())
                    button.getProperties().set (surfaceVariantProperty, c.property);
                button.setToggleState (on, juce::dontSendNotification);
                // Red is passed as the background colour although the direct painting below knows
                // nothing of it, so equal images also show that this argument has no influence.
                const auto viaLookAndFeel =
                    paintInto (80, 24, [&] (juce::Graphics& g) { lnf.drawButtonBackground (g, button, juce::Colours::red, over, false); });
                // Both images come from the same painter, so this test covers the choice of
                // variant and the passing on of the on and over states, not how a surface looks.
                const auto direct = paintInto (80, 24, [&] (juce::Graphics& g)
                                               { paintCanonicalSurface (g, { 0, 0, 80, 24 }, over, false, on, false, true, c.drawnAs); });
                EXPECT_TRUE (samePixels (viaLookAndFeel, direct)) << c.property.toString() << " on " << on << " over " << over;
            }
}

TEST_F (LookAndFeelTest, ACompactComboBoxHasANarrowerArrowZoneAndText)
{
    struct Case
    {
        const char* property;
        juce::var value;
        bool compact;
    };
    // Either property name makes a box compact, and the value decides, not the presence: true and
    // 1 count, while false and 0 leave the box at its normal width.
    const Case cases[] = {
        { nullptr, {}, false },
        { "veskand.compactChoice", true, true },
        { "varrin.compactChoice", true, true },
        { "veskand.compactChoice", false, false },
        { "varrin.compactChoice", 1, true },
        { "varrin.compactChoice", 0, false },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.property != nullptr ? c.property : "none") + " " + c.value.toString());
        juce::ComboBox box;
        box.setSize (150, 28);
        box.setJustificationType (juce::Justification::centredLeft);
        if (c.property != nullptr)
            box.getProperties().set (c.property, c.value);
        EXPECT_EQ (LookAndFeel::isCompactChoice (box), c.compact);

        juce::Label label;
        lnf.positionComboBoxText (box, label);
        // Both rectangles leave 1 px above and below in the 28 px box. The compact text starts 3
        // px further left and is 10 px wider, which is the room won from the narrower arrow zone
        // and margin.
        EXPECT_EQ (label.getBounds(), c.compact ? juce::Rectangle<int> (5, 1, 126, 26) : juce::Rectangle<int> (8, 1, 116, 26));
        expectRoleFont (label.getFont(), FontRole::value);
        EXPECT_EQ (label.getJustificationType(), juce::Justification::centredLeft);

        // the chevron's tip lies 9 px (compact) or 15 px from the right edge, half a stroke under the middle
        for (const bool enabled : { true, false })
        {
            box.setEnabled (enabled);
            // The four zeros are the button rectangle JUCE hands to this method. The positions
            // checked below are counted from the width of 150 instead, so the drawing must not
            // rely on that rectangle.
            const auto image = paintInto (150, 28, [&] (juce::Graphics& g) { lnf.drawComboBox (g, 150, 28, false, 0, 0, 0, 0, box); });
            const auto tipX = 150 - (c.compact ? 9 : 15);
            EXPECT_TRUE (coloursMatch (image.getPixelAt (tipX, 15), enabled ? P::controlDropdownMark : P::textDisabled, 24))
                << "enabled " << enabled;
            // On the tip's row, 6 px to its left, the mark must be absent, which tells a chevron
            // from a filled block. For a check that colours differ, the larger tolerance of 40 is
            // the stricter one.
            EXPECT_FALSE (coloursMatch (image.getPixelAt (tipX - 6, 15), P::controlDropdownMark, 40));
            // the separator at the arrow zone's left edge
            const auto separatorX = 150 - (c.compact ? 20 : 30) + 1;
            // The separator is expected at x 131 in a compact box (150 - 20 + 1) and at 121
            // otherwise. It is compared with the surface 2 px to its left and not with a fixed
            // colour, so it has to stand out there under the theme in use.
            EXPECT_GT (image.getPixelAt (separatorX, 14).getPerceivedBrightness(),
                       image.getPixelAt (separatorX - 2, 14).getPerceivedBrightness() + 0.1f);
        }
    }
}

TEST_F (LookAndFeelTest, LabelsAreDrawnInCapitals)
{
    const auto drawn = [this] (const juce::String& text)
    {
        juce::Label label ("l", text);
        label.setSize (160, 24);
        label.setColour (juce::Label::textColourId, juce::Colours::white);
        return paintInto (160, 24, [&] (juce::Graphics& g) { lnf.drawLabel (g, label); });
    };
    EXPECT_TRUE (samePixels (drawn ("filter env"), drawn ("FILTER ENV")));
    // One more letter must change the picture; without this, the equality above would also hold if
    // nothing were drawn at all.
    EXPECT_FALSE (samePixels (drawn ("filter env"), drawn ("FILTER ENVS")));
}

// Every alert the editor shows, and alerts that push the layout to its edges: the icon sits beside
// the title, above nothing, and everything sits inside the box; painted, nothing shows outside
// the parts, so the icon and the text stay in theirs.
TEST_F (LookAndFeelTest, AnAlertLaysOutWholeWithItsIconBesideTheText)
{
    // Forty lines of their own would get just 12 px each in the 480 px a box may be high, before
    // the title and the buttons take their share.
    juce::StringArray refused;
    for (int i = 0; i < 40; ++i)
        refused.add ("control.fill" + juce::String (i) + ": not a colour");
    // Repeating "/deeper" 20 times after this folder adds 140 characters without a space, so a
    // layout that breaks lines at spaces alone could not hold that message.
    const juce::String folder { "/home/someone/.config/Veskand" };
    struct Case
    {
        const char* what;
        juce::MessageBoxOptions alert;
    };
    const Case cases[] = {
        { "settings file not read",
          Editor::problemAlert (SettingsFile::problemTitle, "Veskand could not read its settings file: it holds no XML element. Its "
                                                            "settings start again from the defaults; the file was kept as "
                                                            "\"Veskand.settings.damaged\" in " + folder + ".") },
        { "preset not loaded", Editor::problemAlert ("Preset not loaded", "The file Night drive.xml could not be read as XML: it holds no XML element.") },
        { "preset not saved", Editor::problemAlert ("Preset not saved", "A folder named Night drive.xml is in the way in " + folder + "/User.") },
        { "replace preset", Editor::confirmAlert ("Replace preset?", "A user preset named \"Night drive\" already exists. Replace it with the current sound?", "Replace") },
        { "one word", Editor::problemAlert ("Preset not loaded", "Gone.") },
        { "no message", Editor::problemAlert ("Preset not loaded", {}) },
        { "a path longer than a line", Editor::problemAlert ("Preset not saved", "Cannot write " + folder + juce::String::repeatedString ("/deeper", 20) + ".") },
        { "a list longer than the box", Editor::problemAlert ("Theme colours left out", "These colours could not be used:\n" + refused.joinIntoString ("\n")) },
        { "a title longer than the box", Editor::problemAlert (juce::String::repeatedString ("Preset not loaded ", 4), "Gone.") },
        { "no icon", juce::MessageBoxOptions().withTitle ("Preset not loaded").withMessage ("Gone.").withButton ("OK") },
    };
    int oneWordWidth = 0, settingsWidth = 0;
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // The same layout object is painted further down, so the rectangles checked here are the
        // ones the painter gets.
        const auto layout = lnf.layoutAlert (c.alert);
        const auto& box = layout.box;
        // With the box at the origin, its parts can be used as pixel positions in the painted
        // image without an offset.
        EXPECT_EQ (box.getPosition(), juce::Point<int>());
        EXPECT_LE (box.getWidth(), 520) << "a short line of prose";
        EXPECT_LE (box.getHeight(), 480) << "a long message is cut short";
        EXPECT_TRUE (box.contains (layout.title)) << layout.title.toString();

        if (c.alert.getIconType() == juce::MessageBoxIconType::NoIcon)
            EXPECT_TRUE (layout.icon.isEmpty());
        else
        {
            EXPECT_TRUE (box.contains (layout.icon)) << layout.icon.toString();
            EXPECT_GE (layout.icon.getWidth(), 24) << "readable";
            // Right edges are exclusive, so strictly less leaves at least one free column between
            // icon and title.
            EXPECT_LT (layout.icon.getRight(), layout.title.getX()) << "beside the title";
            EXPECT_FALSE (layout.icon.intersects (layout.message)) << "above nothing";
        }

        if (c.alert.getMessage().isEmpty())
            EXPECT_TRUE (layout.message.isEmpty());
        else
        {
            EXPECT_TRUE (box.contains (layout.message)) << layout.message.toString();
            EXPECT_GE (layout.message.getY(), layout.title.getBottom());
            EXPECT_EQ (layout.message.getX(), layout.title.getX()) << "one text column";
        }

        // The icon counts as well, because beside a one-word message it may reach lower than the
        // text.
        const auto textBottom = juce::jmax (layout.title.getBottom(), layout.message.getBottom(), layout.icon.getBottom());
        // Fatal, because the checks on single buttons say little once the number is wrong. The
        // cast avoids comparing a signed with an unsigned number.
        ASSERT_EQ ((int) layout.buttons.size(), c.alert.getNumButtons());
        for (size_t i = 0; i < layout.buttons.size(); ++i)
        {
            const auto& button = layout.buttons[i];
            EXPECT_TRUE (box.contains (button)) << i << " " << button.toString();
            EXPECT_GT (button.getY(), textBottom) << i << " under the text";
            EXPECT_GE (button.getHeight(), 24) << i;
            // Buttons are laid out from right to left: the first one is the rightmost, and the
            // next one ends before it begins.
            if (i > 0)
                EXPECT_LT (button.getRight(), layout.buttons[i - 1].getX()) << i << " left of the one before it";
        }

        const auto painted = paintInto (box.getWidth(), box.getHeight(), [&] (juce::Graphics& g) { lnf.paintAlert (g, c.alert, layout); });
        // At scale 1 each part is widened by 2 px and the border zone of 3 px is skipped. Alpha
        // counts in the colour distance, so a spot the painter left transparent is reported like
        // stray ink.
        EXPECT_EQ (veskand::test::inkOutsideAlertParts (painted, layout, 1.0f, P::bgSurface), 0);
        // Thin antialiased strokes may never reach the full text colour, hence the wide tolerance.
        EXPECT_FALSE (veskand::test::boundsOfColour (painted, P::textPrimary, 96).isEmpty()) << "the title is drawn";

        // These names must match the cases above letter for letter, since a name that matches
        // nothing leaves its width at 0.
        if (juce::String (c.what) == "one word")
            oneWordWidth = box.getWidth();
        if (juce::String (c.what) == "settings file not read")
            settingsWidth = box.getWidth();
    }
    EXPECT_LT (oneWordWidth, settingsWidth) << "the box is as large as what it holds";
}
