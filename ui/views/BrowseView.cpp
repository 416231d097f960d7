#include "ui/views/BrowseView.h"

#include "processor/VeskandAudioProcessor.h"
#include "ui/EditorActions.h"
#include "ui/EditorSettings.h"
#include "ui/ThemePalette.h"
#include "ui/Typography.h"
#include "varrin/widgets/ClickMenu.h"
#include "varrin/widgets/TabStops.h"

namespace veskand::ui::views
{
namespace
{
using P = ThemePalette;
using presets::PresetEntry;

const juce::String favouritePrefix { "fav_" };
const juce::String userCategoryLabel { "USER" };
const juce::String searchPlaceholder { "search presets" };
const juce::String loadFailedTitle { "Preset not loaded" };
const juce::String readingTitle { "Reading your presets" }, readingMessage { "They are listed here as they are read." };
const juce::String unreadableFolderTitle { "User presets cannot be read" };
constexpr float searchHighlightAlpha = 0.3f;

// Records which palette role a colour copied into a colour id came from, so a theme change can
// resolve it again.
void setPaletteRoleProperty (juce::Component& component, const juce::Identifier& property, juce::Colour colour)
{
    if (const auto role = paletteRoleName (colour); role.isNotEmpty())
        component.getProperties().set (property, role);
}

// The search field keeps its own editing keys; the keys that move through and load the results,
// and Escape, go on to the browser, so the list can be worked from the field after typing.
class SearchField : public varrin::widgets::TextField
{
public:
    SearchField()
    {
        setMultiLine (false);
        setEscapeAndReturnKeysConsumed (false);
    }

    bool keyPressed (const juce::KeyPress& key) override
    {
        if (key == juce::KeyPress::upKey || key == juce::KeyPress::downKey)
            return false;
        return juce::TextEditor::keyPressed (key);
    }

    // The placeholder's colour is held inside the text field, out of the restyling pass's reach:
    // it is taken from the palette when the field paints, so a theme switch reaches it too.
    void setPlaceholder (const juce::String& text)
    {
        placeholder = text;
        setTextToShowWhenEmpty (placeholder, placeholderColour = ThemePalette::textTertiary);
    }

    void paint (juce::Graphics& g) override
    {
        if (placeholderColour != ThemePalette::textTertiary)
            setPlaceholder (placeholder);
        juce::TextEditor::paint (g);
    }

private:
    juce::String placeholder;
    juce::Colour placeholderColour;
};
} // namespace

// ---------------------------------------------------------------------------------------------

class BrowseView::Impl : public juce::Component,
                        private juce::ChangeListener
{
public:
    Impl (BrowseView& v, VeskandAudioProcessor& p, const presets::Catalogue& c)
        : view (v), processor (p), catalogue (c), library (&p.apvts)
    {
        settings = openSettingsFile ("Veskand", "settings");

        addAndMakeVisible (rail);
        addAndMakeVisible (searchField);
        addAndMakeVisible (searchIcon);
        addAndMakeVisible (resultsCount);
        addAndMakeVisible (results);
        addAndMakeVisible (detail);

        styleSearchField();
        searchField.onTextChange = [this]
        {
            searchText = searchField.getText();
            tagFilter = {};
            applyFilter();
        };
        results.onSelect = [this] (int i)
        {
            selectedIndex = i;
            updateDetail();
        };
        results.onActivate = [this] (int i) { loadEntry (i); };
        // A click on a row leaves the keys with the browser, whose arrows and Return work the
        // list: the list wants no focus itself, so JUCE would hand it to the first button nearby
        // (CLOSE), and Return would then close the browser instead of loading the row.
        results.setMouseClickGrabsKeyboardFocus (false);
        results.addMouseListener (this, false);
        results.isFavourite = [this] (const juce::String& id) { return isFavourite (id); };
        rail.onSelect = [this] (int i)
        {
            categoryIndex = i;
            applyFilter();
        };
        detail.onClose = [this]
        {
            if (view.onClose)
                view.onClose();
        };
        detail.onLoad = [this]
        {
            if (selectedIndex >= 0)
                loadEntry (selectedIndex);
        };
        detail.onToggleFavourite = [this] { toggleFavourite(); };
        detail.onTagClicked = [this] (const juce::String& tag) { searchTag (tag); };

        library.getScanner().addChangeListener (this);
        scanUserPresets();
        rebuildCategories();
        applyFilter();
    }

    ~Impl() override { library.getScanner().removeChangeListener (this); }

    // ---- categories

    std::vector<const PresetEntry*> allEntries() const
    {
        auto entries = catalogue.getAllEntries();
        for (const auto& entry : library.getUserPresets())
            entries.push_back (&entry);
        return entries;
    }

    std::vector<const PresetEntry*> entriesForCategory() const
    {
        const auto& items = rail.getItems();
        if (categoryIndex < 0 || categoryIndex >= (int) items.size())
            return {};
        const auto& id = items[(size_t) categoryIndex].id;
        if (id == allId)
            return allEntries();
        if (id == userId)
        {
            std::vector<const PresetEntry*> entries;
            for (const auto& entry : library.getUserPresets())
                entries.push_back (&entry);
            return entries;
        }
        if (id == favouritesId)
            return favouriteEntries();
        for (const auto& category : catalogue.categories)
        {
            if (category.id != id)
                continue;
            std::vector<const PresetEntry*> entries;
            for (const auto& entry : category.entries)
                entries.push_back (&entry);
            return entries;
        }
        return {};
    }

    std::vector<const PresetEntry*> favouriteEntries() const
    {
        std::vector<const PresetEntry*> entries;
        if (settings == nullptr)
            return entries;
        for (const auto* entry : allEntries())
            if (isFavourite (entry->xml))
                entries.push_back (entry);
        return entries;
    }

    void rebuildCategories()
    {
        const auto userCount = (int) library.getUserPresets().size();
        std::vector<widgets::CategoryItem> items {
            { allId, "ALL", catalogue.getNumEntries() + userCount },
            { favouritesId, "FAVOURITES", (int) favouriteEntries().size() },
            { userId, "USER", userCount },
        };
        for (const auto& category : catalogue.categories)
            items.push_back ({ category.id, category.name, (int) category.entries.size() });
        rail.setItems (std::move (items));

        const auto count = (int) rail.getItems().size();
        categoryIndex = categoryIndex >= 0 ? std::min (categoryIndex, std::max (0, count - 1)) : 0;
        rail.setSelectedIndex (categoryIndex);
    }

    bool selectCategory (const juce::String& id)
    {
        const auto& items = rail.getItems();
        for (int i = 0; i < (int) items.size(); ++i)
        {
            if (items[(size_t) i].id == id)
            {
                categoryIndex = i;
                rail.setSelectedIndex (i);
                rail.scrollIntoView (i);
                return true;
            }
        }
        return false;
    }

    // ---- user presets, refresh

    // What the process knows of the folder shows at once; the scan fills in the rest.
    void scanUserPresets() { library.startScan (EditorActions::userPresetFolder()); }

    // The scan found presets, or changed ones: the counts and the list follow, and the category,
    // search, tag and selected preset stay as they were.
    void changeListenerCallback (juce::ChangeBroadcaster*) override
    {
        // Taking the results replaces the library's user entries, and with them those that the
        // list, the detail panel and currentEntry point at: the preset shown is remembered by its
        // id before that, and nothing reads the old entries after it.
        const auto shownId = currentEntry != nullptr ? currentEntry->xml : juce::String();
        const auto changed = library.takeScanResults();
        if (changed)
        {
            const auto& items = rail.getItems();
            const auto remembered = categoryIndex >= 0 && categoryIndex < (int) items.size() ? items[(size_t) categoryIndex].id : allId;
            rebuildCategories();
            selectCategory (remembered);
            applyFilter (shownId);
        }
        else if (! library.isScanning())
        {
            updateEmptyState();
        }
    }

    void refresh()
    {
        const auto& items = rail.getItems();
        const auto remembered = categoryIndex >= 0 && categoryIndex < (int) items.size() ? items[(size_t) categoryIndex].id : allId;
        scanUserPresets();
        // favourites another process (a standalone beside a host) starred since
        if (settings != nullptr)
            settings->reloadIfChanged();
        rebuildCategories();
        selectCategory (remembered);
        applyFilter();
    }

    // ---- search and results

    // The preset whose id is given stays selected, and the list where it was, when it is still
    // listed (the scan added or changed others); otherwise the first row is selected.
    void applyFilter (const juce::String& shownId = {})
    {
        const auto scroll = results.getScrollOffset();
        auto kept = library.filter (entriesForCategory(), searchText, tagFilter);
        const auto count = (int) kept.size();
        auto row = count == 0 ? -1 : 0;
        if (shownId.isNotEmpty())
            for (int i = 0; i < count; ++i)
                if (kept[(size_t) i]->xml == shownId)
                    row = i;
        results.setEntries (std::move (kept));
        selectedIndex = row;
        results.setSelectedIndex (selectedIndex);
        results.setScrollOffset (row > 0 ? keptInView (scroll, row) : 0);
        updateEmptyState();

        const auto& items = rail.getItems();
        const auto name = categoryIndex >= 0 && categoryIndex < (int) items.size() ? items[(size_t) categoryIndex].name : juce::String ("RESULTS");
        results.setTitle (name + juce::String::fromUTF8 (" \xc2\xb7 ") + juce::String (count));
        resultsCount.setText (results.getTitle());
        placeResultsCount();
        updateDetail();
    }

    // The scroll position nearest to the given one that shows the row.
    int keptInView (int scroll, int row) const
    {
        const auto rowTop = widgets::ResultsList::rowHeight * row;
        const auto visible = results.listArea().getHeight();
        scroll = std::min (scroll, rowTop);
        if (visible + scroll < rowTop + widgets::ResultsList::rowHeight)
            scroll = rowTop + widgets::ResultsList::rowHeight - visible;
        return juce::jlimit (0, results.maxScrollOffset(), scroll);
    }

    // With nothing listed, the empty state says whether the user folder is still being read or
    // could not be read, before it suggests another search.
    void updateEmptyState()
    {
        const auto& items = rail.getItems();
        const auto userShown = categoryIndex >= 0 && categoryIndex < (int) items.size() && items[(size_t) categoryIndex].id == userId;
        auto& empty = results.getEmptyState();
        if (userShown && library.getFolderProblem().isNotEmpty())
        {
            empty.setTitle (unreadableFolderTitle);
            empty.setMessage (library.getFolderProblem());
        }
        else if (userShown && library.isScanning() && searchText.trim().isEmpty() && tagFilter.isEmpty())
        {
            empty.setTitle (readingTitle);
            empty.setMessage (readingMessage);
        }
        else
        {
            empty.setTitle (widgets::ResultsList::noMatchesTitle);
            empty.setMessage (widgets::ResultsList::noMatchesMessage);
        }
    }

    void searchTag (const juce::String& tag)
    {
        tagFilter = tag.trim().toUpperCase();
        searchText = tag.toLowerCase();
        searchField.setText (searchText, juce::dontSendNotification);
        applyFilter();
    }

    // ---- detail, favourites

    void updateDetail()
    {
        const auto& entries = results.getEntries();
        currentEntry = selectedIndex >= 0 && selectedIndex < (int) entries.size() ? entries[(size_t) selectedIndex] : nullptr;
        const auto favourite = currentEntry != nullptr && isFavourite (currentEntry->xml);
        detail.setEntry (currentEntry, categoryLabelOf (currentEntry), favourite,
                         currentEntry != nullptr ? library.descriptorFor (*currentEntry) : PresetDescriptor {});
    }

    juce::String categoryLabelOf (const PresetEntry* entry) const
    {
        if (entry == nullptr)
            return {};
        if (library.isUserPreset (entry))
            return userCategoryLabel;
        for (const auto& category : catalogue.categories)
            if (! category.entries.empty() && entry >= category.entries.data() && entry < category.entries.data() + category.entries.size())
                return category.name;
        return {};
    }

    bool isFavourite (const juce::String& id) const { return settings != nullptr && settings->getBoolValue (favouritePrefix + id, false); }

    void toggleFavourite()
    {
        if (currentEntry == nullptr)
            return;
        const auto now = ! isFavourite (currentEntry->xml);
        if (settings != nullptr)
        {
            settings->setValue (favouritePrefix + currentEntry->xml, now);
            if (settings->needsToBeSaved())
                settings->save();
        }
        detail.setFavourite (now);
        rebuildCategories();
        const auto& items = rail.getItems();
        if (categoryIndex >= 0 && categoryIndex < (int) items.size() && items[(size_t) categoryIndex].id == favouritesId)
            applyFilter();
        results.repaint();
    }

    // ---- loading

    // Only a preset whose sound was applied is reported as loaded (and closes the browser); one
    // that cannot be read or applied changes nothing and the user is told why.
    void loadEntry (int index)
    {
        const auto& entries = results.getEntries();
        if (index < 0 || index >= (int) entries.size() || entries[(size_t) index] == nullptr)
            return;
        const auto& entry = *entries[(size_t) index];
        if (! entry.available)
            return;

        const auto problem = applyEntry (entry);
        if (problem.isNotEmpty())
        {
            if (view.onLoadFailed)
                view.onLoadFailed (loadFailedTitle, problem + " The sound was not changed.");
            return;
        }
        const auto id = entry.xml; // the callbacks may rescan and replace the entry
        if (view.onPresetLoaded)
            view.onPresetLoaded (id);
        if (view.onClose)
            view.onClose();
    }

    // Empty when the entry's sound was applied, else why not.
    juce::String applyEntry (const PresetEntry& entry)
    {
        if (juce::File::isAbsolutePath (entry.xml))
            return EditorActions::applyPresetFile (processor, juce::File (entry.xml)).getErrorMessage();

        const auto document = presets::loadResourceXml (entry.xml);
        if (document == nullptr || ! processor.applyPresetTree (*document))
            return "The factory preset \"" + entry.displayName + "\" could not be read.";
        return {};
    }

    // ---- keys

    void mouseDown (const juce::MouseEvent& e) override
    {
        // (a double click has loaded the row and closed the browser by now)
        if (e.eventComponent == &results && view.isShowing() && ! searchField.hasKeyboardFocus (false))
            view.grabKeyboardFocus();
    }

    bool keyPressed (const juce::KeyPress& key)
    {
        const auto count = (int) results.getEntries().size();
        if (key == juce::KeyPress::escapeKey)
        {
            if (! view.onClose)
                return false;
            view.onClose();
            return true;
        }
        if (key == juce::KeyPress::upKey || key == juce::KeyPress::downKey)
        {
            if (count > 0)
                results.selectRow (juce::jlimit (0, count - 1, selectedIndex + (key == juce::KeyPress::upKey ? -1 : 1)));
            return true;
        }
        if (key == juce::KeyPress::returnKey)
        {
            if (selectedIndex >= 0)
                loadEntry (selectedIndex);
            return true;
        }
        return false;
    }

    // ---- layout and look

    void styleSearchField()
    {
        setPaletteRoleProperty (searchField, themeProperty::editorBackground, P::bgPanel);
        setPaletteRoleProperty (searchField, themeProperty::editorOutline, P::borderHair);
        setPaletteRoleProperty (searchField, themeProperty::editorFocus, P::accentPrimary);
        setPaletteRoleProperty (searchField, themeProperty::editorText, P::textPrimary);
        searchField.setFont (fontForRole (FontRole::body));
        searchField.setColour (juce::TextEditor::backgroundColourId, P::bgPanel);
        searchField.setColour (juce::TextEditor::textColourId, P::textPrimary);
        searchField.setColour (juce::TextEditor::outlineColourId, P::borderHair);
        searchField.setColour (juce::TextEditor::focusedOutlineColourId, P::accentPrimary);
        searchField.setColour (juce::TextEditor::highlightColourId, P::accentPrimary.withAlpha (searchHighlightAlpha));
        searchField.setColour (juce::TextEditor::highlightedTextColourId, P::textPrimary);
        searchField.setColour (juce::CaretComponent::caretColourId, P::accentPrimary);
        searchField.setPlaceholder (searchPlaceholder);
        // the text sits on the icon's centre line rather than at the fixed top indent
        const auto font = fontForRole (FontRole::body);
        const auto centredTop = (searchHeight - juce::roundToInt (font.getHeight())) / 2 - searchBorder;
        searchField.setIndents (searchIndentLeft, std::max (searchIndentTop, centredTop));
    }

    void resized() override
    {
        const auto b = getLocalBounds();
        rail.setBounds (b.getX(), b.getY(), railWidth, b.getHeight());
        searchField.setBounds (b.getX() + searchX, b.getY() + searchY, searchWidth, searchHeight);
        const auto search = searchField.getBounds();
        searchIcon.setBounds (search.getX() + searchIconInset, search.getY() + (search.getHeight() - searchIconSize) / 2, searchIconSize,
                              searchIconSize);
        results.setBounds (b.getX() + resultsX, b.getY(), resultsWidth, b.getHeight());
        detail.setBounds (b.getX() + detailX, b.getY(), detailWidth, b.getHeight());
        searchField.toFront (false);
        searchIcon.toFront (false);
        placeResultsCount();
        resultsCount.toFront (false);
    }

    // The search field covers the list's title, so the title shows at the field's right end;
    // typed text stops short of it.
    void placeResultsCount()
    {
        const auto search = searchField.getBounds();
        const auto width = std::min (resultsCount.preferredWidth(), search.getWidth() / 2);
        resultsCount.setBounds (search.withTrimmedLeft (search.getWidth() - width));
        searchField.setBorder ({ searchBorder, searchBorder, searchBorder, width });
    }

    void paint (juce::Graphics& g) override { g.fillAll (P::bgGround); }

    BrowseView& view;
    VeskandAudioProcessor& processor;
    const presets::Catalogue& catalogue;
    PresetLibrary library;
    widgets::CategoryRail rail;
    SearchField searchField;
    widgets::SearchIcon searchIcon;
    widgets::ResultsCount resultsCount;
    widgets::ResultsList results;
    widgets::DetailPanel detail;
    std::shared_ptr<SettingsFile> settings;
    juce::String searchText, tagFilter;
    int categoryIndex = 0;
    int selectedIndex = -1;
    const PresetEntry* currentEntry = nullptr;
};

// ---------------------------------------------------------------------------------------------

BrowseView::BrowseView (VeskandAudioProcessor& processor, const presets::Catalogue& catalogue)
    : impl (std::make_unique<Impl> (*this, processor, catalogue))
{
    setOpaque (true);
    setWantsKeyboardFocus (true);
    // Tab goes round the browser's own controls: the page it covers is out of sight
    setFocusContainerType (FocusContainerType::keyboardFocusContainer);
    addAndMakeVisible (*impl);
}

BrowseView::~BrowseView() = default;

void BrowseView::refresh() { impl->refresh(); }

widgets::CategoryRail& BrowseView::getRail() noexcept { return impl->rail; }
juce::TextEditor& BrowseView::getSearchField() noexcept { return impl->searchField; }
widgets::ResultsList& BrowseView::getResults() noexcept { return impl->results; }
widgets::DetailPanel& BrowseView::getDetail() noexcept { return impl->detail; }
PresetLibrary& BrowseView::getLibrary() noexcept { return impl->library; }
bool BrowseView::isScanning() const { return impl->library.isScanning(); }
int BrowseView::getCategoryIndex() const noexcept { return impl->categoryIndex; }
const juce::String& BrowseView::getSearchText() const noexcept { return impl->searchText; }
const juce::String& BrowseView::getTagFilter() const noexcept { return impl->tagFilter; }
const presets::PresetEntry* BrowseView::getCurrentEntry() const noexcept { return impl->currentEntry; }
bool BrowseView::isFavourite (const juce::String& id) const { return impl->isFavourite (id); }
void BrowseView::searchTag (const juce::String& tag) { impl->searchTag (tag); }
void BrowseView::toggleFavourite() { impl->toggleFavourite(); }
void BrowseView::loadEntry (int index) { impl->loadEntry (index); }

bool BrowseView::selectCategory (const juce::String& id)
{
    if (! impl->selectCategory (id))
        return false;
    impl->applyFilter();
    return true;
}

bool BrowseView::keyPressed (const juce::KeyPress& key)
{
    return varrin::widgets::tabIntoControls (*this, key) || impl->keyPressed (key);
}

std::unique_ptr<juce::ComponentTraverser> BrowseView::createKeyboardFocusTraverser()
{
    return std::make_unique<varrin::widgets::ControlStopsTraverser>();
}

void BrowseView::paint (juce::Graphics& g) { g.fillAll (P::bgGround); }

void BrowseView::resized() { impl->setBounds (getLocalBounds()); }
} // namespace veskand::ui::views
