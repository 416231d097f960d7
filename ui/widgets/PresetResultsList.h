#pragma once

// The preset browser's middle column: a title with the result count (the search field lies over
// it), and the scrolling list of result cards: number, name, description or file, and a
// favourite star. A click selects a card, a double click loads it; with no results an empty
// state says what to do. Also the search glyph drawn inside the search field. Message thread only.

#include "processor/presets/Catalogue.h"
#include "varrin/widgets/EmptyState.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <vector>

namespace veskand::ui::widgets
{
class ResultsList : public juce::Component
{
public:
    // ---- layout in list units
    static constexpr int inset = 24;
    static constexpr int titleY = 24, titleHeight = 22;
    static constexpr int listTop = 84, rowHeight = 76, bottomMargin = 24;
    static constexpr int cardInsetY = 4, cardHeight = 68, selectedBarWidth = 4;
    static constexpr int contentInsetX = 16, contentInsetY = 8, contentHeight = 60;
    static constexpr int numberWidth = 36, starWidth = 34, nameHeight = 26, secondLineHeight = 34;
    static constexpr float wheelPixelsPerUnit = 160.0f;
    static constexpr int emptyIconSize = 32;
    // what the empty state says unless the browser knows better (a folder still read, or unreadable)
    static inline const juce::String noMatchesTitle { "No matching presets" },
        noMatchesMessage { "Clear the search or choose another category." };
    // the scroll thumb sits this far right of the rows, in the panel's margin
    static constexpr int scrollCueGap = 8;

    ResultsList();
    ~ResultsList() override;

    std::function<void (int row)> onSelect, onActivate;
    std::function<bool (const juce::String& id)> isFavourite;

    // Replaces the entries (not owned); the empty state shows exactly when there are none. The
    // selection and the scroll position are the caller's to set.
    void setEntries (std::vector<const presets::PresetEntry*> newEntries);
    const std::vector<const presets::PresetEntry*>& getEntries() const noexcept { return entries; }

    // Selects a row, scrolls it into view and reports it; rows outside the list are ignored.
    void selectRow (int row);
    void setSelectedIndex (int row);
    int getSelectedIndex() const noexcept { return selectedIndex; }
    void setScrollOffset (int offset);
    int getScrollOffset() const noexcept { return scrollOffset; }

    void setTitle (const juce::String& newTitle);
    const juce::String& getTitle() const noexcept { return title; }

    varrin::widgets::EmptyState& getEmptyState() noexcept { return emptyState; }
    juce::Rectangle<int> listArea() const;
    juce::Rectangle<int> rowBounds (int row) const;
    int maxScrollOffset() const;

    // "01", "09", "10", "123": at least two digits.
    static juce::String rowNumberText (int row);

    void paint (juce::Graphics& g) override;
    void resized() override;
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel) override;

private:
    void paintRow (juce::Graphics& g, int row, juce::Rectangle<int> bounds) const;

    std::vector<const presets::PresetEntry*> entries;
    int selectedIndex = -1;
    int scrollOffset = 0;
    juce::String title { "RESULTS" };
    varrin::widgets::EmptyState emptyState;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ResultsList)
};

// The results title ("ALL · 132") at the right end of the search field, which covers the list's
// own title strip; clicks go through to the field.
class ResultsCount : public juce::Component
{
public:
    static constexpr int padding = 12;

    ResultsCount();
    void setText (const juce::String& newText);
    const juce::String& getText() const noexcept { return text; }
    // The width the text takes with its padding.
    int preferredWidth() const;
    void paint (juce::Graphics& g) override;

private:
    juce::String text;
};

// The magnifier at the left end of the search field; clicks go through to the field.
class SearchIcon : public juce::Component
{
public:
    static constexpr float iconInset = 4.0f;

    SearchIcon();
    void paint (juce::Graphics& g) override;
};
} // namespace veskand::ui::widgets
