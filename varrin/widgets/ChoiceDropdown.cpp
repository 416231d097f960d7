/*
 * Fills a combo box from a choice parameter, ties the two together and measures how wide the box
 * must be. The constructor adds the items before it makes the attachment, which selects the
 * current one at once. The compact flag lives in the box's properties, where setCompact writes it
 * and preferredWidth reads it back.
 */
#include "varrin/widgets/ChoiceDropdown.h"

#include "varrin/theme/Typography.h"

namespace varrin::widgets
{
ChoiceDropdown::ChoiceDropdown (juce::AudioProcessorValueTreeState& state, const juce::String& parameterId,
                                const juce::String& displayName)
{
    box.setWantsKeyboardFocus (true);
    box.setMouseCursor (juce::MouseCursor::PointingHandCursor);
    box.setTitle (displayName);
    box.setTooltip (displayName);
    box.setHelpText ("Choose " + displayName.toLowerCase() + ".");
    box.setJustificationType (juce::Justification::centredLeft);
    // a wheel turned while scrolling the page must not change the sound
    box.setScrollWheelEnabled (false);

    auto* choice = dynamic_cast<juce::AudioParameterChoice*> (state.getParameter (parameterId));
    // Item ids start at 1, as a combo box keeps 0 for no selection.
    if (choice != nullptr)
        for (int i = 0; i < choice->choices.size(); ++i)
            box.addItem (choice->choices[i].toUpperCase(), i + 1);

    addAndMakeVisible (box);

    attachment.reset();
    if (choice != nullptr)
        attachment = std::make_unique<juce::AudioProcessorValueTreeState::ComboBoxAttachment> (state, parameterId, box);
}

ChoiceDropdown::~ChoiceDropdown()
{
    // The attachment listens to the box, so it goes while the box still exists.
    attachment.reset();
}

int ChoiceDropdown::preferredWidth() const
{
    const auto font = fontForStyle (TextStyle::value);
    int widest = 0;
    for (int i = 0; i < box.getNumItems(); ++i)
    {
        juce::GlyphArrangement glyphs;
        glyphs.addLineOfText (font, box.getItemText (i), 0.0f, 0.0f);
        widest = juce::jmax (widest, (int) std::ceil (glyphs.getBoundingBox (0, -1, true).getWidth()));
    }
    // An unset property reads as false. With a widest item of 50 pixels the compact width is
    // max(56, 78) = 78 and the normal one max(88, 92) = 92; shorter texts stop at 56 and 88.
    const auto compact = (bool) box.getProperties()[compactProperty];
    return compact ? juce::jmax (56, widest + 28) : juce::jmax (88, widest + 42);
}

void ChoiceDropdown::setCompact (bool shouldBeCompact)
{
    box.getProperties().set (compactProperty, shouldBeCompact);
    box.getProperties().set (editorCompactProperty, shouldBeCompact);
    resized();
    repaint();
    box.repaint();
}

void ChoiceDropdown::setJustification (juce::Justification justification)
{
    box.setJustificationType (justification);
}

void ChoiceDropdown::resized()
{
    box.setBounds (getLocalBounds());
}

HeaderChoice::HeaderChoice (juce::AudioProcessorValueTreeState& state, const juce::String& parameterId,
                            const juce::String& displayName)
    : ChoiceDropdown (state, parameterId, displayName)
{
    setCompact (true);
    setJustification (juce::Justification::centredLeft);
}

HeaderChoice::~HeaderChoice() = default;
} // namespace varrin::widgets
