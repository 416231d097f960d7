/*
 * Gives components that hold a copied colour the current theme's colour again, by walking a
 * component tree and handing each one to the handler for its type. Labels, text fields and text
 * buttons carry role names as properties, and a handler asks the palette for each role, passing
 * the present colour along with it. Section frames go by their recorded tier instead. The palette
 * must already hold the new theme when this runs.
 */
#include "ui/Restyle.h"

#include "ui/ControlSurfaces.h"
#include "ui/ThemePalette.h"
#include "varrin/widgets/SectionFrame.h"

namespace veskand::ui
{
namespace
{
// Ties the property that names a role to the colour ids that take it. The property is held by
// reference, so it has to outlive the static tables below.
struct EditorColourRow
{
    const juce::Identifier& property;
    std::initializer_list<int> colourIds;
};

// The first case that fits wins, so a dropdown's text box follows its dropdown even when it names
// a role of its own.
void restyleLabel (juce::Label& label)
{
    // a dropdown's text box, in the colour the dropdown gives the one it makes anew
    if (auto* box = dynamic_cast<juce::ComboBox*> (label.getParentComponent()))
    {
        label.setColour (juce::Label::textColourId, box->findColour (juce::ComboBox::textColourId));
        return;
    }
    const auto role = label.getProperties()[themeProperty::label].toString();
    if (role.isNotEmpty())
    {
        label.setColour (juce::Label::textColourId,
                         paletteColour (role, label.findColour (juce::Label::textColourId)));
        return;
    }
    // an unnamed caption in capitals reads as a heading, any other text as a quieter note
    const auto text = label.getText().trim();
    // "PRESETS" equals its own capitals and becomes secondary, "Scale" becomes tertiary. Text
    // without letters, such as "50%", counts as capitals too.
    label.setColour (juce::Label::textColourId, text == text.toUpperCase() ? ThemePalette::textSecondary
                                                                            : ThemePalette::textTertiary);
}

void restyleTextEditor (juce::TextEditor& editor)
{
    static const EditorColourRow rows[] = {
        { themeProperty::editorBackground, { juce::TextEditor::backgroundColourId } },
        { themeProperty::editorOutline, { juce::TextEditor::outlineColourId } },
        { themeProperty::editorFocus, { juce::TextEditor::focusedOutlineColourId, juce::CaretComponent::caretColourId,
                                        juce::TextEditor::highlightColourId } },
        { themeProperty::editorText, { juce::TextEditor::textColourId, juce::TextEditor::highlightedTextColourId } },
    };
    for (const auto& row : rows)
    {
        // A field that names no role for a row keeps the colours of that row.
        const auto role = editor.getProperties()[row.property].toString();
        if (role.isEmpty())
            continue;
        for (const auto id : row.colourIds)
        {
            // Read before setColour replaces it: paletteColour is given it beside the role, and it
            // supplies the highlight's alpha, so a selection at 0.3 stays at 0.3 through each
            // theme change.
            const auto old = editor.findColour (id);
            const auto colour = paletteColour (role, old);
            // the selection shows the new colour through the veil the field was given
            editor.setColour (id, id == juce::TextEditor::highlightColourId ? colour.withAlpha (old.getAlpha()) : colour);
        }
    }
}

void restyleTextButton (juce::TextButton& button)
{
    static const EditorColourRow rows[] = {
        { themeProperty::buttonText, { juce::TextButton::textColourOffId } },
        { themeProperty::buttonTextOn, { juce::TextButton::textColourOnId } },
    };
    // The off and on texts have separate roles, so a button that names just one keeps its other
    // colour.
    for (const auto& row : rows)
    {
        const auto role = button.getProperties()[row.property].toString();
        if (role.isEmpty())
            continue;
        for (const auto id : row.colourIds)
            button.setColour (id, paletteColour (role, button.findColour (id)));
    }
}

void restyleFrame (varrin::widgets::SectionFrame& frame)
{
    const auto name = frame.getProperties()[veskandHierarchyTier].toString();
    if (name.isEmpty())
    {
        // Without a recorded tier the frame gets these two plain roles, and applyHierarchyTier is
        // not called.
        frame.setFillRole (varrin::ColourRole::surfaceRaised);
        frame.setBorderRole (varrin::ColourRole::borderSubtle);
        return;
    }
    // applyHierarchyTier writes the canonical name back: a misspelt tier reads as secondary
    const auto tier = name == "primary" ? HierarchyTier::primary : name == "utility" ? HierarchyTier::utility
                                                                                     : HierarchyTier::secondary;
    applyHierarchyTier (frame, tier);
}
} // namespace

void restyleComponent (juce::Component& component)
{
    if (auto* label = dynamic_cast<juce::Label*> (&component))
        restyleLabel (*label);
    if (auto* editor = dynamic_cast<juce::TextEditor*> (&component))
        restyleTextEditor (*editor);
    if (auto* button = dynamic_cast<juce::TextButton*> (&component))
        restyleTextButton (*button);
    if (auto* frame = dynamic_cast<varrin::widgets::SectionFrame*> (&component))
        restyleFrame (*frame);
}

void restyleSubtree (juce::Component& root)
{
    restyleComponent (root);
    // This walks the component's live child list, so a handler must not add or remove children
    // while it runs.
    for (auto* child : root.getChildren())
        restyleSubtree (*child);
}
} // namespace veskand::ui
