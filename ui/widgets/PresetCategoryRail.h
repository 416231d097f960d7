#pragma once

// The preset browser's left column: "BROWSE" over a scrolling list of categories (all presets,
// favourites, the user's own, then the factory categories), each with its number of presets.
// A click selects a row and reports it; the wheel scrolls. Message thread only.

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <vector>

namespace veskand::ui::widgets
{
struct CategoryItem
{
    juce::String id;
    juce::String name;
    int count = 0;
};

class CategoryRail : public juce::Component
{
public:
    // ---- layout in rail units
    static constexpr int inset = 24;
    static constexpr int headerY = 24, headerHeight = 22;
    static constexpr int rowsTop = 84, rowHeight = 44, bottomMargin = 24;
    static constexpr int selectedBarWidth = 4;
    static constexpr int nameX = 32, countWidth = 42;
    static constexpr float wheelPixelsPerUnit = 160.0f;
    // the scroll thumb sits this far right of the rows, in the panel's margin
    static constexpr int scrollCueGap = 8;

    CategoryRail();
    ~CategoryRail() override;

    // Called with the index of a row the user selected (never for the row already selected).
    std::function<void (int index)> onSelect;

    void setItems (std::vector<CategoryItem> newItems);
    const std::vector<CategoryItem>& getItems() const noexcept { return items; }
    // Marks a row selected without reporting it.
    void setSelectedIndex (int index);
    int getSelectedIndex() const noexcept { return selectedIndex; }
    int getHoveredIndex() const noexcept { return hoveredIndex; }
    int getScrollOffset() const noexcept { return scrollOffset; }
    // Scrolls the least that shows the whole row.
    void scrollIntoView (int index);

    // The row under a point, -1 outside the rows.
    int rowAt (juce::Point<int> position) const;
    juce::Rectangle<int> rowArea() const;
    int maxScrollOffset() const;

    void paint (juce::Graphics& g) override;
    void mouseMove (const juce::MouseEvent& e) override;
    void mouseExit (const juce::MouseEvent& e) override;
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel) override;
    juce::MouseCursor getMouseCursor() override;

private:
    int visibleHeight() const;
    void paintRow (juce::Graphics& g, int index, juce::Rectangle<int> row) const;

    std::vector<CategoryItem> items;
    int selectedIndex = 0;
    int hoveredIndex = -1;
    int scrollOffset = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CategoryRail)
};
} // namespace veskand::ui::widgets
