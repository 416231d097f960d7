/*
 * Styles a label as a click-through heading and records which palette role its colour came from.
 */
#include "ui/widgets/HeadingLabel.h"

#include "ui/ThemePalette.h"

namespace veskand::ui::widgets
{
void styleHeadingLabel (juce::Label& label, const juce::String& text, const juce::Font& font, juce::Colour colour)
{
    // A colour without a role leaves the property alone, so a role recorded earlier stays.
    if (const auto role = paletteRoleName (colour); role.isNotEmpty())
        label.getProperties().set (themeProperty::label, role);
    label.setText (text, juce::dontSendNotification);
    label.setFont (font);
    label.setColour (juce::Label::textColourId, colour);
    label.setJustificationType (juce::Justification::centredLeft);
    label.setInterceptsMouseClicks (false, false);
}
} // namespace veskand::ui::widgets
