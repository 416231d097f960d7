#pragma once

// A pop-up menu worked by the pointer, as a hand does: the menu that is open, its rows as they lie
// on the screen, and a click on one of them.

#include "tests/varrin/window/ValueControlWindow.h"

#include <algorithm>
#include <vector>

namespace veskand::test
{
inline bool isMenuOpen() { return juce::ModalComponentManager::getInstance()->getNumModalComponents() > 0; }

// Runs the message loop with the server's events until done() holds; the limit only ends a test
// that has already failed.
template <typename Predicate>
bool settleUntil (varrin::test::FakeInput& input, Predicate done, int timeoutMs = 30000)
{
    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;
    while (! done() && juce::Time::getMillisecondCounter() < end)
        input.settle (10);
    return done();
}

// The row of a menu's item: the index of the first enabled item with that text, separators counted
// (the menu window holds one row per item, separators included).
inline int menuRowOf (const juce::PopupMenu& menu, const juce::String& text)
{
    int i = 0;
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next(); ++i)
        if (it.getItem().text == text && it.getItem().isEnabled)
            return i;
    return -1;
}

// Clicks row `index` (separators count) of the pop-up menu that is open, and waits for it to close.
inline void pickOpenMenuRow (varrin::test::FakeInput& input, int index)
{
    ASSERT_TRUE (settleUntil (input, [] { return isMenuOpen(); })) << "no menu opened";
    auto* window = juce::ModalComponentManager::getInstance()->getModalComponent (0);
    ASSERT_NE (window, nullptr);
    std::vector<juce::Component*> rows;
    for (auto* child : window->getChildren())
        if (child->isVisible())
            rows.push_back (child);
    std::sort (rows.begin(), rows.end(), [] (auto* a, auto* b) { return a->getY() < b->getY(); });
    ASSERT_GE (index, 0);
    ASSERT_LT (index, (int) rows.size());
    // a menu takes no click in its first moments, so a slow release never picks an item
    input.settle (400);
    input.moveTo (*rows[(size_t) index], rows[(size_t) index]->getLocalBounds().getCentre());
    input.settle (100);
    const juce::Component::SafePointer<juce::Component> menu (window);
    input.press();
    input.release();
    // (what the item opens may be modal in turn: a dialog, a prompt)
    ASSERT_TRUE (settleUntil (input, [&] { return menu == nullptr || ! menu->isShowing(); })) << "the menu stayed open";
    input.settle (60);
}
} // namespace veskand::test
