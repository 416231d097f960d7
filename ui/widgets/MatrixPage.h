#pragma once

// The Matrix page: the eight modulation slots as eight routing rows in two columns under column
// headings, how many slots have a source, and the slot last hovered in an inspector. The page
// writes nothing itself; every edit happens in the rows. Hovering a row makes the knobs of its
// destination pulse. Message thread only.

#include "ui/widgets/RoutingRow.h"
#include "varrin/widgets/AsyncListeners.h"
#include "varrin/widgets/SectionFrame.h"

#include <array>
#include <memory>

class VeskandAudioProcessor;

namespace veskand::ui::widgets
{
// The choice text of a choice parameter ("velocity", "cutoff"), or the fallback when the id names
// no choice parameter.
juce::String choiceTextOrFallback (juce::AudioProcessorValueTreeState& state, const juce::String& id,
                                   const juce::String& fallback);

class MatrixSlotInspector : public juce::Component
{
public:
    // ---- layout, in inspector units
    static constexpr int inset = 16;
    static constexpr int titleHeight = 22, titleGap = 8;
    static constexpr int routeHeight = 44, dotColumn = 8, dotGap = 8;
    static constexpr int valueHeight = 22, fieldWidth = 96, fieldGap = 8, captionWidth = 44;
    // title, its gap, the route row and the value row inside the inset
    static constexpr int fullHeight = 2 * inset + titleHeight + titleGap + routeHeight + valueHeight;

    explicit MatrixSlotInspector (juce::AudioProcessorValueTreeState& state);

    int getSelectedSlot() const noexcept { return selectedSlot; }
    // Clamped to 1..8; repaints when it changes.
    void selectSlot (int slot);

    // What the inspector shows for its slot, as painted.
    struct Shown
    {
        bool routed = false;
        juce::String route;          // "lfo 1 -> cutoff", or "NO ROUTE SELECTED"
        juce::String depth, mode, curve;
        juce::Rectangle<int> routeRow, valueRow;
    };
    Shown shown() const;

    void paint (juce::Graphics& g) override;

private:
    juce::AudioProcessorValueTreeState& state;
    int selectedSlot = 1;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MatrixSlotInspector)
};

class MatrixPage : public varrin::widgets::SectionFrame
{
public:
    // ---- layout, in page units
    static constexpr int headerHeight = 44, headerGap = 8, countWidth = 96;
    static constexpr int headingStripHeight = 22, headingGap = 8;
    static constexpr int rowsAreaHeight = 376, columnGap = 12, rowGap = 8;
    static constexpr int inspectorGap = 16;
    // Tall enough for the inspector's title, route and value rows (in 96 its value row gets no
    // height); at the page's normal size it ends at the bottom of the content.
    static constexpr int inspectorHeight = 138;
    static_assert (inspectorHeight >= MatrixSlotInspector::fullHeight);
    static constexpr int headingInset = 16;

    explicit MatrixPage (VeskandAudioProcessor& processor);
    ~MatrixPage() override;

    void refreshActiveCount();
    // The hovered row of a slot reports its destination: select the slot, make the destination's
    // knobs pulse and tell the editor.
    void focusRoute (int slot, int destination);

    juce::String getActiveCountText() const { return countLabel.getText(); }
    RoutingRow& getRow (int index) { return *rows[(size_t) index]; }
    MatrixSlotInspector& getInspector() { return *inspector; }
    juce::Label& getTitleLabel() noexcept { return titleLabel; }

    void paint (juce::Graphics& g) override;
    void resized() override;

private:
    juce::Rectangle<int> headingStrip() const;
    void paintColumnHeadings (juce::Graphics& g, juce::Rectangle<int> column) const;

    VeskandAudioProcessor& processor;
    juce::Label titleLabel, countLabel;
    std::array<std::unique_ptr<RoutingRow>, 8> rows;
    std::unique_ptr<MatrixSlotInspector> inspector;
    std::unique_ptr<varrin::widgets::AsyncParamListener> listener;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MatrixPage)
};
} // namespace veskand::ui::widgets
