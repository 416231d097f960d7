// The preset browser: every rail category, a search, a tag filter, favourites, no results, and
// the user's own presets with one selected and one that cannot be read.

#include "Screens.h"

#include "ui/EditorActions.h"
#include "ui/views/BrowseView.h"

#include <filesystem>

namespace
{
using veskand::ui::Editor;
using veskand::ui::OverlayMode;
using veskand::ui::views::BrowseView;

// Two presets with routes, macros and metadata, one with a sound of one parameter, and two that
// would not load: one too large to be read, one XML without a sound of the instrument.
void writeUserPresets()
{
    const auto folder = veskand::ui::EditorActions::userPresetFolder();
    folder.createDirectory();
    const juce::String sound =
        "<PARAM id=\"osc2Level\" value=\"-6\"/><PARAM id=\"subLevel\" value=\"-12\"/><PARAM id=\"drive\" value=\"6\"/>"
        "<PARAM id=\"reverbEnable\" value=\"1\"/><PARAM id=\"filterCutoff\" value=\"900\"/>"
        "<PARAM id=\"mod1Source\" value=\"5\"/><PARAM id=\"mod1Target1Dest\" value=\"1\"/><PARAM id=\"mod1Target1Depth\" value=\"0.45\"/>"
        "<PARAM id=\"mod1Target2Dest\" value=\"14\"/><PARAM id=\"mod1Target2Depth\" value=\"0.2\"/>"
        "<PARAM id=\"mod2Source\" value=\"13\"/><PARAM id=\"mod2Target1Dest\" value=\"2\"/><PARAM id=\"mod2Target1Depth\" value=\"-0.3\"/>"
        "<MACROS><MACRO index=\"0\" name=\"Grit\" dest=\"drive\" depth=\"0.8\" value=\"0.62\"/>"
        "<MACRO index=\"1\" name=\"Open\" dest=\"filterCutoff\" depth=\"0.5\" value=\"0.25\"/></MACROS>";
    const auto write = [&] (const juce::String& file, const juce::String& attributes, const juce::String& inside)
    { folder.getChildFile (file).replaceWithText ("<?xml version=\"1.0\"?>\n<PARAMS " + attributes + ">" + inside + "</PARAMS>\n"); };

    write ("Night Bass 2.xml", "displayName=\"Night Bass 2\" author=\"Mara\" created=\"2025-03-14\" pack=\"Late Sessions\" tags=\"bass; dark, reese\"",
           sound + "<description>Slow detuned bass that opens with the first macro.</description>");
    write ("Night Bass 10.xml", "displayName=\"Night Bass 10\" tags=\"bass\"", sound);
    write ("Sketch.xml", "displayName=\"Sketch\"", "<PARAM id=\"drive\" value=\"0\"/>");
    folder.getChildFile ("Notes.xml").replaceWithText ("<?xml version=\"1.0\"?>\n<notes><note>Try the reese with more drive</note></notes>\n");
    const auto big = folder.getChildFile ("Oversized.xml");
    big.replaceWithText ("<PARAMS displayName=\"Oversized\"/>");
    std::filesystem::resize_file (big.getFullPathName().toStdString(), 4u << 20); // sparse
}

// The factory catalogue's categories, and the rail row of the first of them.
constexpr int factoryCategoryCount = 12, firstFactoryRow = 3;

BrowseView& openBrowser (Editor& e)
{
    writeUserPresets();
    e.setOverlay (OverlayMode::Browser);
    auto& browser = *e.getBrowser();
    // the user presets are read on a thread of their own and join the lists as they come
    for (int waited = 0; browser.isScanning() && waited < 5000; waited += 10)
        screens::settle (10);
    return browser;
}

std::vector<screens::State> browserStates()
{
    std::vector<screens::State> list;
    const auto category = [&] (const juce::String& name, const juce::String& id)
    {
        list.push_back ({ "browser-" + name, [id] (Editor& e) { openBrowser (e).selectCategory (id); } });
    };
    category ("all", BrowseView::allId);
    list.push_back ({ "browser-favourites", [] (Editor& e)
                      {
                          auto& b = openBrowser (e);
                          for (int row : { 0, 5, 9 })
                          {
                              b.getResults().selectRow (row);
                              b.toggleFavourite();
                          }
                          b.selectCategory (BrowseView::favouritesId);
                      } });
    category ("user", BrowseView::userId);
    // The catalogue cannot be read while states register (before JUCE is up): the factory
    // categories are taken by their place in the rail, after ALL, FAVOURITES and USER.
    for (int i = 0; i < factoryCategoryCount; ++i)
        list.push_back ({ "browser-category-" + juce::String (i + 1).paddedLeft ('0', 2), [i] (Editor& e)
                          {
                              auto& b = openBrowser (e);
                              const auto& items = b.getRail().getItems();
                              if (firstFactoryRow + i < (int) items.size())
                                  b.selectCategory (items[(size_t) (firstFactoryRow + i)].id);
                          } });

    list.push_back ({ "browser-search", [] (Editor& e) { openBrowser (e).getSearchField().setText ("reese", true); } });
    list.push_back ({ "browser-tag", [] (Editor& e)
                      {
                          auto& b = openBrowser (e);
                          const auto& tags = b.getLibrary().descriptorFor (*b.getCurrentEntry()).tags;
                          if (! tags.empty())
                              b.searchTag (tags.front());
                      } });
    list.push_back ({ "browser-no-results", [] (Editor& e) { openBrowser (e).getSearchField().setText ("zzz", true); } });
    list.push_back ({ "browser-user-selected", [] (Editor& e)
                      {
                          auto& b = openBrowser (e);
                          b.selectCategory (BrowseView::userId);
                          b.getResults().selectRow (0);
                      } });
    // a preset the user saved, with nothing but its name: the user's own, from its file
    list.push_back ({ "browser-user-own", [] (Editor& e)
                      {
                          auto& b = openBrowser (e);
                          b.selectCategory (BrowseView::userId);
                          const auto& entries = b.getResults().getEntries();
                          for (int i = 0; i < (int) entries.size(); ++i)
                              if (entries[(size_t) i]->displayName == "Sketch")
                                  b.getResults().selectRow (i);
                      } });
    list.push_back ({ "browser-user-unavailable", [] (Editor& e)
                      {
                          auto& b = openBrowser (e);
                          b.selectCategory (BrowseView::userId);
                          const auto& entries = b.getResults().getEntries();
                          for (int i = 0; i < (int) entries.size(); ++i)
                              if (! entries[(size_t) i]->available)
                                  b.getResults().selectRow (i);
                      } });
    list.push_back ({ "browser-user-unreadable", [] (Editor& e)
                      {
                          // a file where the user preset folder should be
                          const auto folder = veskand::ui::EditorActions::userPresetFolder();
                          folder.deleteRecursively();
                          folder.getParentDirectory().createDirectory();
                          folder.replaceWithText ("not a folder");
                          e.setOverlay (OverlayMode::Browser);
                          auto& b = *e.getBrowser();
                          for (int waited = 0; b.isScanning() && waited < 5000; waited += 10)
                              screens::settle (10);
                          b.selectCategory (BrowseView::userId);
                      } });
    return list;
}

const screens::StateRegistration browserStatesRegistration (browserStates());
} // namespace
