/*
 * Builds menu items from a choice parameter looked up by id, both when the menu is filled and
 * again when an item is picked.
 */
#include "varrin/apvts/ChoiceMenu.h"

namespace varrin::apvts
{
namespace
{
// Null for an unknown id as well as for a parameter of another type.
juce::AudioParameterChoice* findChoice (juce::AudioProcessorValueTreeState& state, const juce::String& id)
{
    return dynamic_cast<juce::AudioParameterChoice*> (state.getParameter (id));
}
} // namespace

void populateChoiceMenu (juce::PopupMenu& menu, juce::AudioProcessorValueTreeState& state,
                         const juce::String& parameterId, juce::StringArray labels)
{
    auto* choice = findChoice (state, parameterId);
    if (choice == nullptr)
        return;
    const auto n = choice->choices.size();
    if (! labels.isEmpty() && labels.size() != n)
        return;

    // Read once, so the tick shows the choice at filling time.
    const auto current = choice->getIndex();
    for (int i = 0; i < n; ++i)
    {
        juce::PopupMenu::Item item (labels.isEmpty() ? choice->choices[i] : labels[i]);
        item.setTicked (i == current);
        item.setEnabled (true);
        // The menu may outlive the moment it was filled: the parameter is looked up again when
        // the item is picked.
        item.setAction ([&state, parameterId, i]
        {
            // The id and index are captured by copy but the state by reference, so the state must
            // outlive the menu.
            auto* p = findChoice (state, parameterId);
            if (p == nullptr)
                return;
            const auto count = p->choices.size();
            if (count < 2 || p->getIndex() == i)
                return;
            p->beginChangeGesture();
            // Spreads the indices evenly over 0..1: index 2 of 5 gives 2 / 4 = 0.5. The count
            // check above rules out a division by zero.
            p->setValueNotifyingHost (juce::jlimit (0.0f, 1.0f, (float) i / (float) (count - 1)));
            p->endChangeGesture();
        });
        menu.addItem (std::move (item));
    }
}
} // namespace varrin::apvts
