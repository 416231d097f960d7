#pragma once

// The value controls' modulation interface seen from a test: depth hooks that remember what they
// were asked, and a flat reading of a context menu.

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <vector>

namespace varrin::test
{
// Depth hooks that remember what they were asked.
struct DepthRecorder
{
    float depth = 0.0f;
    int begins = 0, ends = 0, sets = 0;

    std::function<float()> get() { return [this] { return depth; }; }
    std::function<void()> begin() { return [this] { ++begins; }; }
    std::function<void (float)> set()
    {
        return [this] (float d)
        {
            ++sets;
            depth = d;
        };
    }
    std::function<void()> end() { return [this] { ++ends; }; }
};

// The top level of a menu, one line per item: "3 Reset to default", "---", "# header",
// "300 [custom]", "> Modulate from (101 LFO 1, 102 Env)".
inline std::vector<juce::String> describeMenu (const juce::PopupMenu& menu)
{
    std::vector<juce::String> lines;
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
    {
        const auto& item = it.getItem();
        if (item.isSeparator)
            lines.push_back ("---");
        else if (item.isSectionHeader)
            lines.push_back ("# " + item.text);
        else if (item.subMenu != nullptr)
        {
            juce::StringArray inner;
            for (juce::PopupMenu::MenuItemIterator sub (*item.subMenu); sub.next();)
                inner.add (juce::String (sub.getItem().itemID) + " " + sub.getItem().text);
            lines.push_back ("> " + item.text + " (" + inner.joinIntoString (", ") + ")");
        }
        else if (item.customComponent != nullptr)
            lines.push_back (juce::String (item.itemID) + " [custom]");
        else
            lines.push_back (juce::String (item.itemID) + " " + item.text);
    }
    return lines;
}

// The custom component of the item with that id, or null.
inline juce::PopupMenu::CustomComponent* customItem (const juce::PopupMenu& menu, int id)
{
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
        if (it.getItem().itemID == id)
            return it.getItem().customComponent.get();
    return nullptr;
}
} // namespace varrin::test
