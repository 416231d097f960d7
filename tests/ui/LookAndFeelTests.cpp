#include "PaintProbe.h"
#include "ui/ControlSurfaces.h"
#include "ui/LookAndFeel.h"
#include "ui/Typography.h"

using namespace veskand::ui;
using veskand::test::coloursMatch;
using veskand::test::paintInto;

namespace
{
using P = ThemePalette;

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
    juce::Colour best;
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            if (image.getPixelAt (x, y).getAlpha() > best.getAlpha())
                best = image.getPixelAt (x, y);
    return best.withAlpha ((juce::uint8) 255);
}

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
    label.setFont (fontForRole (FontRole::hero));
    expectRoleFont (lnf.getLabelFont (label), FontRole::hero);
}

TEST_F (LookAndFeelTest, TextButtonsLowerThanTwentyPixelsGetAFontThatFits)
{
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
        EXPECT_EQ (font.getTypefaceStyle(), "ExtraBold") << c.buttonHeight;
        EXPECT_FLOAT_EQ (font.getExtraKerningFactor(), 0.08f) << c.buttonHeight;
    }
}

TEST_F (LookAndFeelTest, TextButtonTextIsInCapitalsInTheColourOfItsState)
{
    struct Case
    {
        bool enabled, on, highlighted;
        const juce::Colour& expected;
    };
    const Case cases[] = {
        { true, false, false, P::textSecondary }, { true, false, true, P::controlText },
        { true, true, false, P::controlText },     { false, true, true, P::textDisabled },
        { false, false, false, P::textDisabled },
    };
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
        EXPECT_TRUE (coloursMatch (inkColour (image), c.expected, 4)) << c.enabled << c.on << c.highlighted;
        EXPECT_TRUE (samePixels (image, drawn ("INIT", c)));
        const auto ink = veskand::test::inkBounds (image);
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
                if (! c.property.isVoid())
                    button.getProperties().set (surfaceVariantProperty, c.property);
                button.setToggleState (on, juce::dontSendNotification);
                const auto viaLookAndFeel =
                    paintInto (80, 24, [&] (juce::Graphics& g) { lnf.drawButtonBackground (g, button, juce::Colours::red, over, false); });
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
        EXPECT_EQ (label.getBounds(), c.compact ? juce::Rectangle<int> (5, 1, 126, 26) : juce::Rectangle<int> (8, 1, 116, 26));
        expectRoleFont (label.getFont(), FontRole::value);
        EXPECT_EQ (label.getJustificationType(), juce::Justification::centredLeft);

        // the chevron's tip lies 9 px (compact) or 15 px from the right edge, half a stroke under the middle
        for (const bool enabled : { true, false })
        {
            box.setEnabled (enabled);
            const auto image = paintInto (150, 28, [&] (juce::Graphics& g) { lnf.drawComboBox (g, 150, 28, false, 0, 0, 0, 0, box); });
            const auto tipX = 150 - (c.compact ? 9 : 15);
            EXPECT_TRUE (coloursMatch (image.getPixelAt (tipX, 15), enabled ? P::controlDropdownMark : P::textDisabled, 24))
                << "enabled " << enabled;
            EXPECT_FALSE (coloursMatch (image.getPixelAt (tipX - 6, 15), P::controlDropdownMark, 40));
            // the separator at the arrow zone's left edge
            const auto separatorX = 150 - (c.compact ? 20 : 30) + 1;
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
    EXPECT_FALSE (samePixels (drawn ("filter env"), drawn ("FILTER ENVS")));
}
