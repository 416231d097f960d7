#pragma once

// The preset browser's right column: the selected preset's name and tags (a click on a tag
// searches for it), a preview strip, its description, the sound stages it uses, its modulation
// routes, a snapshot of its macros and who made it, with CLOSE, LOAD, Favourite and Preview
// buttons. A preset that cannot be loaded shows why in place of its sound. Without a preset it
// shows an empty state. Message thread only.

#include "processor/presets/Catalogue.h"
#include "ui/CanonicalButtons.h"
#include "ui/IconLibrary.h"
#include "ui/views/PresetDescriptor.h"
#include "varrin/widgets/EmptyState.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <vector>

namespace veskand::ui::widgets
{
// A chip button with a text and a 16 px icon.
class TextButton : public primitives::canonical::LabeledChipButton
{
public:
    static constexpr int iconSize = 16;
    TextButton (const juce::String& text, Icon icon);
};

// Its star is filled while the shown preset is a favourite.
class FavouriteButton : public primitives::canonical::IconButton
{
public:
    FavouriteButton();
    bool favourite = false;
};

// Play while a preview is ready, pause while it plays.
class PreviewPlayButton : public primitives::canonical::IconButton
{
public:
    static constexpr int none = 0, ready = 1, playing = 3;
    static constexpr float iconInset = 4.0f;
    PreviewPlayButton();
    int state = none;
};

struct TagHitArea
{
    juce::Rectangle<int> area;
    juce::String tag;
};

class DetailPanel : public juce::Component
{
public:
    // ---- layout in panel units: content inset on every side, buttons in its corners
    static constexpr int inset = 24;
    static constexpr int closeWidth = 96, buttonHeight = 44, favouriteWidth = 44, previewSize = 44;
    static constexpr float loadWidthShare = 0.66f;
    static constexpr int buttonGap = 16;
    // The blocks stack from the top, each with a gap after it, and end above the bottom button
    // row, so nothing drawn lies under LOAD and Favourite.
    static constexpr int identityHeight = 74, nameHeight = 44, chipRowGap = 8;
    static constexpr int previewStripHeight = 44;
    static constexpr int descriptionHeight = 62, signalFlowHeight = 48, modulationHeight = 114;
    static constexpr int macroSnapshotHeight = 94, metadataHeight = 46;
    static constexpr int blockGap = 8, bottomRowClearance = 12;
    static constexpr int captionHeight = 22, captionGap = 4;
    static constexpr int descriptionLines = 3;
    static constexpr int unavailableReasonLines = 2, unavailablePathLines = 3;
    static constexpr int routeRows = 4, routeRowHeight = 22, depthTrackWidth = 42, depthTrackHeight = 6, routeTextRightMargin = 46;
    static constexpr int macroColumnGap = 8, macroPercentWidth = 36, macroTextHeight = 22, macroBarHeight = 6, macroBarGap = 4;
    static constexpr int chipHeight = 22, chipRowPitch = 26, chipPadding = 20, chipMinWidth = 48, chipGap = 4, chipTextInset = 8;
    static constexpr float chipRadius = 4.0f, barRadius = 3.0f;
    static constexpr int previewTextHeight = 22, previewTrackHeight = 14, previewBars = 18;
    static constexpr int emptyIconSize = 32;

    DetailPanel();
    ~DetailPanel() override;

    std::function<void()> onClose, onLoad, onToggleFavourite;
    std::function<void (const juce::String& tag)> onTagClicked;

    // Shows an entry (none: the empty state) with its category and favourite flag and its
    // descriptor; the preview returns to ready (or none).
    void setEntry (const presets::PresetEntry* entry, const juce::String& categoryLabel, bool favourite,
                   views::PresetDescriptor descriptor);
    // A toggled favourite, shown at once.
    void setFavourite (bool favourite);

    const presets::PresetEntry* getEntry() const noexcept { return entry; }
    const juce::String& getCategoryLabel() const noexcept { return categoryLabel; }
    bool isFavourite() const noexcept { return favourite; }
    const views::PresetDescriptor& getDescriptor() const noexcept { return descriptor; }
    const std::vector<TagHitArea>& getTagAreas() const noexcept { return tagAreas; }

    TextButton& getCloseButton() noexcept { return closeButton; }
    TextButton& getLoadButton() noexcept { return loadButton; }
    FavouriteButton& getFavouriteButton() noexcept { return favouriteButton; }
    PreviewPlayButton& getPreviewButton() noexcept { return previewButton; }
    varrin::widgets::EmptyState& getEmptyState() noexcept { return emptyState; }

    // The preview strip's status text for the current state.
    juce::String previewStatusText() const;
    // The metadata line: who made the preset and when, and where it comes from.
    struct MetadataText
    {
        juce::String made, where;
    };
    MetadataText metadataText() const;

    // Where each block goes inside the content area of a panel of this size.
    struct Blocks
    {
        juce::Rectangle<int> identity, preview, description, signalFlow, modulation, macros, metadata;
    };
    Blocks blockLayout() const;

    void paint (juce::Graphics& g) override;
    void resized() override;
    void mouseDown (const juce::MouseEvent& e) override;
    juce::MouseCursor getMouseCursor() override;

private:
    juce::Rectangle<int> contentArea() const;
    juce::Rectangle<int> paintSectionTitle (juce::Graphics& g, juce::Rectangle<int> block, const juce::String& caption) const;
    void paintIdentity (juce::Graphics& g, juce::Rectangle<int> block);
    void paintPreviewStrip (juce::Graphics& g, juce::Rectangle<int> block) const;
    void paintDescription (juce::Graphics& g, juce::Rectangle<int> block) const;
    void paintSignalFlow (juce::Graphics& g, juce::Rectangle<int> block);
    void paintModulation (juce::Graphics& g, juce::Rectangle<int> block) const;
    void paintMacroSnapshot (juce::Graphics& g, juce::Rectangle<int> block) const;
    void paintMetadata (juce::Graphics& g, juce::Rectangle<int> block) const;
    void paintUnavailable (juce::Graphics& g, juce::Rectangle<int> block) const;
    void paintChips (juce::Graphics& g, const std::vector<juce::String>& labels, juce::Rectangle<int> area, bool clickable);
    void togglePreview();

    const presets::PresetEntry* entry = nullptr;
    juce::String categoryLabel;
    bool favourite = false;
    views::PresetDescriptor descriptor;
    std::vector<TagHitArea> tagAreas;

    TextButton closeButton { "CLOSE", Icon::x };
    TextButton loadButton { "LOAD", Icon::folderOpen };
    FavouriteButton favouriteButton;
    PreviewPlayButton previewButton;
    varrin::widgets::EmptyState emptyState;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DetailPanel)
};
} // namespace veskand::ui::widgets
