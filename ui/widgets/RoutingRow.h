#pragma once

// One slot of the modulation matrix on the Matrix page: a source chip with a menu of the 17
// sources, the destination of the slot's first target, its depth, the slot's mode and curve, and
// a clear button. Every control writes the slot's parameters directly, each write one host
// gesture; the row redraws from the parameters. Hovering the row reports the first target's
// destination. Message thread only.

#include "ui/CanonicalButtons.h"
#include "ui/widgets/SourceChip.h"
#include "varrin/widgets/AsyncListeners.h"
#include "varrin/widgets/BipolarBar.h"
#include "varrin/widgets/ChoiceDropdown.h"
#include "varrin/widgets/SegmentedControl.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>
#include <memory>

namespace veskand::ui::widgets
{
class RoutingRow : public juce::Component
{
public:
    // ---- layout, in row units
    static constexpr int insetX = 16, insetY = 16;
    static constexpr int slotWidth = 52;
    static constexpr int sourceWidth = 96, destinationWidth = 148, clearWidth = 44;
    static constexpr int curveWidth = 88, modeWidth = 152;
    static constexpr int columnGap = 8;
    static constexpr int controlHeight = 44;
    // A depth bar narrower than this shows no value text and is too short to set a depth by eye:
    // then mode and curve move to a second line under source and destination.
    static constexpr int fullDepthWidth = 148;
    static constexpr int depthTextWidth = 52, shortTrackWidth = 96;
    static constexpr int twoLineInsetY = 8, lineGap = 4;
    static constexpr int rowWidth = 704, rowHeight = 88;

    // Where the row's parts go for a size; the page's column headings use it too.
    struct Layout
    {
        juce::Rectangle<int> slot, source, destination, depth, mode, curve, clear;
        juce::Rectangle<int> moreTargets; // free room on the second line, empty on one line
        bool twoLines = false;
        int depthTrackWidth = shortTrackWidth;
        bool depthShowsValueText = false;
    };
    static Layout layoutFor (juce::Rectangle<int> bounds, bool hasMode = true, bool hasCurve = true);

    RoutingRow (juce::AudioProcessorValueTreeState& state, int slot);
    ~RoutingRow() override;

    // Called with the first target's destination id while the mouse moves over the row.
    std::function<void (int destination)> onRouteFocus;

    void refreshSource();
    void refreshDepth();
    void showSourceMenu();
    void clearSlot();

    int getSlot() const noexcept { return slot; }
    bool isRouted() const noexcept { return routed; }
    bool isHovered() const noexcept { return hovered; }
    juce::Colour getSourceColour() const noexcept { return sourceColour; }
    // Targets 2..8 of the slot that carry a destination: the row shows only target 1.
    int countOtherTargets() const;

    SourceChip& getSourceChip() noexcept { return *sourceChip; }
    varrin::widgets::ChoiceDropdown& getDestination() noexcept { return *destination; }
    varrin::widgets::BipolarBar& getDepthBar() noexcept { return depthBar; }
    varrin::widgets::SegmentedControl* getModeControl() noexcept { return modeControl.get(); }
    varrin::widgets::SegmentedControl* getCurveControl() noexcept { return curveControl.get(); }
    primitives::canonical::IconButton& getClearButton() noexcept { return clearButton; }
    const Layout& getLayout() const noexcept { return layout; }

    void paint (juce::Graphics& g) override;
    void resized() override;

private:
    class HoverRelay : public juce::MouseListener
    {
    public:
        explicit HoverRelay (RoutingRow& r) : row (r) {}
        void mouseMove (const juce::MouseEvent&) override { row.hoverMoved(); }
        void mouseEnter (const juce::MouseEvent&) override { row.hoverMoved(); }
        void mouseExit (const juce::MouseEvent&) override { row.hoverExited(); }

    private:
        RoutingRow& row;
    };

    void hoverMoved();
    void hoverExited();
    void applyClearButtonAlpha();
    void beginDepthGesture();
    void writeDepth (float value);
    void endDepthGesture();
    void paintSlotNumber (juce::Graphics& g, juce::Rectangle<float> b) const;
    void paintMoreTargets (juce::Graphics& g) const;

    juce::AudioProcessorValueTreeState& state;
    const int slot;
    std::unique_ptr<SourceChip> sourceChip;
    std::unique_ptr<varrin::widgets::ChoiceDropdown> destination;
    varrin::widgets::BipolarBar depthBar;
    std::unique_ptr<varrin::widgets::SegmentedControl> modeControl, curveControl;
    primitives::canonical::IconButton clearButton;
    HoverRelay hoverRelay { *this };
    std::unique_ptr<varrin::widgets::AsyncParamListener> sourceListener, depthListener, otherTargetsListener;
    juce::RangedAudioParameter* depthGesture = nullptr;
    juce::Colour sourceColour;
    bool routed = false;
    bool hovered = false;
    Layout layout;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (RoutingRow)
};
} // namespace veskand::ui::widgets
