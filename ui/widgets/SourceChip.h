#pragma once

// The editor's handle on one modulation source: the library chip coloured by its source, lighting
// up every destination of its editor while it is dragged, and opening the assign menu (route to a
// destination, or routing mode) when activated. Message thread only.

#include "varrin/widgets/SourceChip.h"

#include <juce_audio_processors/juce_audio_processors.h>

namespace veskand::ui::widgets
{
class SourceChip : public varrin::widgets::SourceChip
{
public:
    SourceChip (juce::String sourceKey, juce::String label);
    ~SourceChip() override;

    // The tree the assign menu writes through; it must outlive the chip.
    void setValueTreeState (juce::AudioProcessorValueTreeState* state);
    // When set, activation runs this instead of the assign menu.
    void setAssignMenuOverride (std::function<void()> override);

    void setSourceWithDescription (juce::String key, juce::String label, juce::String description, bool dimmed);
    void setSource (juce::String key, juce::String label, bool dimmed);

    // Takes the source's colour from the palette as it is now, which a theme change rewrites.
    void paint (juce::Graphics& g) override;

    // Item ids of the assign menu.
    static constexpr int routingModeItem = 199;
    static constexpr int firstDestinationItem = 200;

    // The menu activation shows, with the destination of each destination item in item order:
    // the destinations the editor shows, each once, grouped by card and named by card and control.
    // Empty (no items at all) when no destination is registered.
    struct AssignMenu
    {
        juce::PopupMenu menu;
        std::vector<int> destinations;
    };
    AssignMenu buildAssignMenu();
    // How the assign menu opens: from the chip, in as many columns as the screen's height asks for.
    juce::PopupMenu::Options assignMenuOptions (juce::PopupMenu& menu);
    // What shapes the assign menu, wherever it stands.
    static juce::PopupMenu::Options assignMenuLayout();
    static constexpr int assignMenuColumns = 4;
    // What a pick of the assign menu does (0 is a dismissed menu).
    void handleAssignMenuResult (int itemId, const std::vector<int>& destinations);

private:
    void showAssignMenu();
    void highlightDestinations (bool on, juce::Colour colour);

    juce::AudioProcessorValueTreeState* state = nullptr;
    std::function<void()> assignMenuOverride;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SourceChip)
};
} // namespace veskand::ui::widgets
