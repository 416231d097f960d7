#include "varrin/widgets/ClickMenu.h"

namespace varrin::widgets
{
juce::Rectangle<int> menuPlaceBeside (juce::Point<int> pointer)
{
    // no height: JUCE then places the menu beside the area rather than below or above it
    return { pointer.x - menuGapFromPointer, pointer.y, 2 * menuGapFromPointer, 0 };
}

juce::PopupMenu::Options menuForClickOn (juce::Component& opener, const juce::PopupMenu::Options& options)
{
    const auto own = options.withTargetComponent (&opener);
    const auto pointer = juce::Desktop::getMousePosition();
    if (! opener.getScreenBounds().contains (pointer))
        return own;
    return own.withTargetScreenArea (menuPlaceBeside (pointer));
}

void TextField::mouseDown (const juce::MouseEvent& e)
{
    if (! (e.mods.isPopupMenu() && isPopupMenuEnabled()))
    {
        juce::TextEditor::mouseDown (e);
        return;
    }
    // the field's menu as JUCE's own, placed as every menu a click opens; the caret and the
    // selection stay where they were, for Cut and Copy
    newTransaction();
    juce::PopupMenu menu;
    menu.setLookAndFeel (&getLookAndFeel());
    addPopupMenuItems (menu, &e);
    menu.showMenuAsync (menuForClickOn (*this), [safe = juce::Component::SafePointer<TextField> (this)] (int item)
                        {
                            if (safe != nullptr && item != 0)
                                safe->performPopupMenuAction (item);
                        });
}
} // namespace varrin::widgets
