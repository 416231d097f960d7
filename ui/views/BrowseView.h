#pragma once

// The preset browser overlay: a category rail, a search field over the results list and a detail
// panel, over the factory catalogue and the user's presets. It finds presets by name, text, tag
// and route, keeps favourites in the editor's settings file and loads the chosen preset into the
// processor: only a preset that was applied is reported as loaded; one that could not be read is
// reported as a problem and changes nothing. Keys: Up and Down move the selection, Return loads,
// Escape closes. Message thread only.

#include "processor/presets/Catalogue.h"
#include "ui/views/PresetLibrary.h"
#include "ui/widgets/PresetCategoryRail.h"
#include "ui/widgets/PresetDetailPanel.h"
#include "ui/widgets/PresetResultsList.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

class VeskandAudioProcessor;

namespace veskand::ui::views
{
class BrowseView : public juce::Component
{
public:
    // ---- the browser's columns, in view units
    static constexpr int railWidth = 312;
    static constexpr int searchX = 348, searchY = 24, searchWidth = 492, searchHeight = 44;
    static constexpr int searchIconSize = 22, searchIconInset = 8;
    static constexpr int searchIndentLeft = 40, searchIndentTop = 8, searchBorder = 1;
    static constexpr int resultsX = 324, resultsWidth = 540;
    static constexpr int detailX = 876, detailWidth = 408;

    // The rail's fixed rows before the catalogue's categories.
    static inline const juce::String allId { "__all__" }, favouritesId { "__favourites__" }, userId { "__user__" };

    // The catalogue is the editor's and outlives the view.
    BrowseView (VeskandAudioProcessor& processor, const presets::Catalogue& catalogue);
    ~BrowseView() override;

    std::function<void()> onClose;
    // After a preset was applied: its id (a factory file name or a user file's full path).
    std::function<void (const juce::String& id)> onPresetLoaded;
    // A chosen preset could not be loaded; the sound is unchanged. The editor shows the message.
    std::function<void (const juce::String& title, const juce::String& message)> onLoadFailed;

    // Rescans the user presets and filters again, keeping category, search and tag; the editor
    // calls it each time it shows the browser and after it saved a user preset. The presets it
    // already knew show at once; the scan runs on a thread of its own and the lists follow it.
    void refresh();

    // ---- what the browser shows and does, for the editor's tools and the tests
    widgets::CategoryRail& getRail() noexcept;
    juce::TextEditor& getSearchField() noexcept;
    widgets::ResultsList& getResults() noexcept;
    widgets::DetailPanel& getDetail() noexcept;
    PresetLibrary& getLibrary() noexcept;
    // True while the user preset folder is being read; its presets join the lists as they come.
    bool isScanning() const;
    int getCategoryIndex() const noexcept;
    const juce::String& getSearchText() const noexcept;
    const juce::String& getTagFilter() const noexcept;
    const presets::PresetEntry* getCurrentEntry() const noexcept;
    bool isFavourite (const juce::String& id) const;
    // As a click on the rail row with that id, on a tag chip, and on the Favourite button.
    bool selectCategory (const juce::String& id);
    void searchTag (const juce::String& tag);
    void toggleFavourite();
    // As a double click on a result row.
    void loadEntry (int index);

    bool keyPressed (const juce::KeyPress& key) override;
    std::unique_ptr<juce::ComponentTraverser> createKeyboardFocusTraverser() override;
    void paint (juce::Graphics& g) override;
    void resized() override;

    class Impl;

private:
    std::unique_ptr<Impl> impl;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (BrowseView)
};
} // namespace veskand::ui::views
