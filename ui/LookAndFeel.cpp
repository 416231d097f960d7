#include "ui/LookAndFeel.h"

#include "ui/ControlSurfaces.h"
#include "ui/ThemePalette.h"
#include "ui/Typography.h"
#include "varrin/widgets/KeyFocus.h"

namespace veskand::ui
{
namespace
{
using P = ThemePalette;

// text buttons
constexpr int smallButtonHeight = 20;   // lower buttons get a font that fits them
constexpr int smallButtonFontMargin = 8;
constexpr float smallestButtonFont = 8.0f;
constexpr int buttonTextInsetX = 8;

// combo boxes: the arrow zone at the right end, and where the text label sits
constexpr int arrowZoneWidth = 30, compactArrowZoneWidth = 20;
constexpr int chevronFromRight = 15, compactChevronFromRight = 9;
constexpr float chevronHalfWidth = 4.0f, chevronHalfHeight = 2.0f, chevronStroke = 1.5f;
constexpr int separatorTop = 5, separatorShorter = 8;
constexpr int textLeft = 8, textRightReserve = 34;
constexpr int compactTextLeft = 5, compactTextRightReserve = 24;

void paintArrowZone (juce::Graphics& g, int w, int h, bool compact, bool enabled)
{
    const auto zx = w - (compact ? compactArrowZoneWidth : arrowZoneWidth);
    g.setColour (P::controlDropdownBgActive.withAlpha (enabled ? 0.72f : 0.24f));
    g.fillRoundedRectangle ((float) (zx + 1), 1.0f, (float) juce::jmax (juce::jmax (w - zx, 0) - 2, 0),
                            (float) juce::jmax (h - 2, 0), 2.0f);

    g.setColour (P::controlDropdownBorder.withAlpha (enabled ? 0.82f : 0.24f));
    g.fillRect (zx + 1, separatorTop, 1, juce::jmax (h - 2, 0) - separatorShorter);
}

void paintChevron (juce::Graphics& g, int w, int h, bool compact, bool enabled)
{
    const auto ax = (float) (w - (compact ? compactChevronFromRight : chevronFromRight));
    const auto cy = (float) h / 2.0f;
    juce::Path chevron;
    chevron.startNewSubPath (ax - chevronHalfWidth, cy - chevronHalfHeight);
    chevron.lineTo (ax, cy + chevronHalfHeight);
    chevron.lineTo (ax + chevronHalfWidth, cy - chevronHalfHeight);
    g.setColour (enabled ? P::controlDropdownMark : P::textDisabled);
    g.strokePath (chevron, juce::PathStrokeType (chevronStroke, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
}
} // namespace

LookAndFeel::LookAndFeel() = default;
LookAndFeel::~LookAndFeel() = default;

bool LookAndFeel::isCompactChoice (const juce::ComboBox& box)
{
    const auto& props = box.getProperties();
    return (bool) props.getWithDefault (libraryCompactChoiceProperty, false)
           || (bool) props.getWithDefault (compactChoiceProperty, false);
}

void LookAndFeel::drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour&, bool highlighted,
                                        bool down)
{
    paintCanonicalSurface (g, button.getLocalBounds().toFloat(), highlighted, down, button.getToggleState(),
                           button.hasKeyboardFocus (false), button.isEnabled(),
                           surfaceVariantOf (button, SurfaceVariant::plainButton));
}

juce::Font LookAndFeel::getTextButtonFont (juce::TextButton&, int buttonHeight)
{
    auto font = fontForRole (FontRole::button);
    if (buttonHeight < smallButtonHeight)
        font.setHeight (juce::jmax ((float) (buttonHeight - smallButtonFontMargin), smallestButtonFont));
    return font;
}

void LookAndFeel::drawButtonText (juce::Graphics& g, juce::TextButton& button, bool highlighted, bool)
{
    const auto colour = ! button.isEnabled()                               ? P::textDisabled
                        : (highlighted || button.getToggleState()) ? P::controlText
                                                                           : P::textSecondary;
    g.setColour (colour);
    g.setFont (getTextButtonFont (button, button.getHeight()));
    const auto r = button.getLocalBounds();
    g.drawFittedText (button.getButtonText().toUpperCase(),
                      { r.getX() + buttonTextInsetX, r.getY(), juce::jmax (r.getWidth() - 2 * buttonTextInsetX, 0),
                        juce::jmax (r.getHeight(), 0) },
                      juce::Justification::centred, 1);
}

juce::Font LookAndFeel::getAlertWindowTitleFont() { return fontForRole (FontRole::dialogTitle); }
juce::Font LookAndFeel::getAlertWindowMessageFont() { return fontForRole (FontRole::body); }
juce::Font LookAndFeel::getAlertWindowFont() { return fontForRole (FontRole::body); }
juce::Font LookAndFeel::getPopupMenuFont() { return fontForRole (FontRole::body); }

void LookAndFeel::drawComboBox (juce::Graphics& g, int w, int h, bool down, int, int, int, int, juce::ComboBox& box)
{
    const auto enabled = box.isEnabled();
    const auto compact = isCompactChoice (box);
    paintCanonicalSurface (g, { 0.0f, 0.0f, (float) w, (float) h }, box.isMouseOver (true), down, false,
                           box.hasKeyboardFocus (false), enabled, surfaceVariantOf (box, SurfaceVariant::choiceField));
    paintArrowZone (g, w, h, compact, enabled);
    paintChevron (g, w, h, compact, enabled);
}

juce::Font LookAndFeel::getComboBoxFont (juce::ComboBox&) { return fontForRole (FontRole::value); }

void LookAndFeel::positionComboBoxText (juce::ComboBox& box, juce::Label& label)
{
    if (isCompactChoice (box))
        label.setBounds (compactTextLeft, 1, box.getWidth() - compactTextRightReserve, box.getHeight() - 2);
    else
        label.setBounds (textLeft, 1, box.getWidth() - textRightReserve, box.getHeight() - 2);
    label.setFont (fontForRole (FontRole::value));
    label.setJustificationType (box.getJustificationType());
}

// JUCE's own label drawing, with the text in capitals (an open editor shows what is typed).
// A dropdown acts on its click and leaves the keys where they were, like every button of the
// editor. Its text box is made anew whenever the look changes, and a click on it would otherwise
// climb to the box and hand it the keys, so both are told here.
juce::Label* LookAndFeel::createComboBoxTextBox (juce::ComboBox& box)
{
    auto* label = juce::LookAndFeel_V4::createComboBoxTextBox (box);
    varrin::widgets::keepKeysOnClick (box);
    varrin::widgets::keepKeysOnClick (*label);
    return label;
}

void LookAndFeel::drawLabel (juce::Graphics& g, juce::Label& label)
{
    g.fillAll (label.findColour (juce::Label::backgroundColourId));

    if (! label.isBeingEdited())
    {
        const auto alpha = label.isEnabled() ? 1.0f : 0.5f;
        const auto font = getLabelFont (label);

        g.setColour (label.findColour (juce::Label::textColourId).withMultipliedAlpha (alpha));
        g.setFont (font);

        const auto textArea = getLabelBorderSize (label).subtractedFrom (label.getLocalBounds());
        g.drawFittedText (label.getText().toUpperCase(), textArea, label.getJustificationType(),
                          juce::jmax (1, (int) ((float) textArea.getHeight() / font.getHeight())),
                          label.getMinimumHorizontalScale());

        g.setColour (label.findColour (juce::Label::outlineColourId).withMultipliedAlpha (alpha));
    }
    else if (label.isEnabled())
    {
        g.setColour (label.findColour (juce::Label::outlineColourId));
    }

    g.drawRect (label.getLocalBounds());
}

juce::Font LookAndFeel::getLabelFont (juce::Label& label) { return label.getFont(); }

juce::Font LookAndFeel::getSliderPopupFont (juce::Slider&) { return fontForRole (FontRole::value); }
} // namespace veskand::ui
