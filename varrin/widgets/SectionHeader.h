#pragma once

// Title strips of cards and pages. SectionHeader shows a title and an optional right-aligned
// trailing text that becomes a clickable, keyboard-reachable action once onAction is installed;
// SectionTitle is the accented, purely decorative title of cards and panels. Message thread only.

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace varrin::widgets
{
class SectionHeader : public juce::Component,
                      public juce::SettableTooltipClient
{
public:
    SectionHeader();
    ~SectionHeader() override;

    // Run by a click on the trailing text or by Return or Space; empty: the text is a plain note.
    std::function<void()> onAction;
    // Shown while the pointer is over the action.
    juce::String actionTooltip;

    void setTitle (juce::String newTitle);
    void setTrailingText (juce::String text);
    // TextStyle number of the title; 1 is the accented card title.
    void setTitleStyle (int style);

    const juce::String& getTitle() const { return title; }
    const juce::String& getTrailingText() const { return trailingText; }
    int getTitleStyle() const { return titleStyle; }
    // Where the last paint put the trailing text; empty before the first paint or without text.
    juce::Rectangle<int> getActionBounds() const { return actionBounds; }
    // Where the last paint put the title.
    juce::Rectangle<int> getTitleArea() const { return titleArea; }

    void mouseMove (const juce::MouseEvent& e) override;
    void mouseExit (const juce::MouseEvent& e) override;
    void mouseDown (const juce::MouseEvent& e) override;
    void paint (juce::Graphics& g) override;
    bool keyPressed (const juce::KeyPress& key) override;
    void focusGained (FocusChangeType cause) override;
    void focusLost (FocusChangeType cause) override;

private:
    bool hasAction() const { return onAction != nullptr && ! actionBounds.isEmpty(); }
    void setActionHovered (bool hovered);

    juce::String title;
    juce::String trailingText;
    bool actionHovered = false;
    int32_t titleStyle = 2;
    juce::Rectangle<int> actionBounds;
    juce::Rectangle<int> titleArea;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SectionHeader)
};

// A card's title: it neither takes clicks nor keyboard focus (a focus stop that does nothing
// would only slow down tabbing through a card).
class SectionTitle : public SectionHeader
{
public:
    explicit SectionTitle (juce::String title);
    ~SectionTitle() override;
};
} // namespace varrin::widgets
