#pragma once

// Lays out up to eight controls (usually knobs) side by side in equal cells, each centred at the
// size of the row's knob size kind. The row only places them; their owner keeps them. It knows
// the controls as plain components, so anything can sit in a cell. Message thread only.

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <initializer_list>
#include <vector>

namespace varrin::widgets
{
class KnobRow : public juce::Component
{
public:
    static constexpr int maxItems = 8;

    // sizeKind: 0 (44 x 96), 1 (96 x 100), 2 (96 x 108), 3 (96 x 132); any other kind is 1.
    explicit KnobRow (int sizeKind);
    ~KnobRow() override;

    // Takes the first eight entries in order; a null entry is an empty cell that keeps its width.
    void setItems (const std::vector<juce::Component*>& newItems);
    void setItems (std::initializer_list<juce::Component*> newItems);
    // SpacingToken: 1 -> 4 px, 2 -> 8, 3 -> 12, 4 -> 16, 5 -> 24, 6 -> 8, 7 -> 12, anything else 0.
    void setGap (int spacingToken);

    int getItemCount() const { return itemCount; }
    int getGap() const { return gap; }
    juce::Component* getItem (int index) const;

    // The cell size of a knob size kind.
    static juce::Point<int> itemSize (int sizeKind);
    static int spacingTokenPixels (int token);

    void resized() override;

private:
    int32_t sizeKind;
    std::array<juce::Component*, maxItems> items {};
    int32_t itemCount = 0;
    int32_t gap = 12;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KnobRow)
};
} // namespace varrin::widgets
