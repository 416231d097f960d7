// What the preset browser costs with the 128 factory presets and a user folder of presets as the
// editor saves them (every parameter, macros and pattern, a few routes).
// PresetBrowser/scan: a folder of 1,000 read as the process finds it the first time (every file
// read, parsed and described); PresetBrowser/rescan: read again with nothing changed, as on every
// opening of the browser. PresetBrowser/firstFilter: the first search over all presets (the
// factory presets described); PresetBrowser/filter: a search after that, one per keystroke, as
// typing "bass" and deleting it again; BrowseView/keystroke: the same typed into the real
// browser's search field (list, title and detail panel updated).
// Editor/open/<library>: the editor built, as a host opens it, with no user presets, with 3,000
// the process has not read yet (the scan then runs on its own thread), and with 3,000 it has;
// PresetBrowser/scan3000: that first scan of 3,000 to its end; PresetBrowser/scanHugeTags: the
// first scan of a folder whose one preset is 1 MB of tags (500,000 of them).
// Goals: a scan of 1,000 under 200 ms, a filter pass after the first under 5 ms, the editor open
// within 150 ms of its time with no user presets whatever the library holds.
#include "bench/EditorBenchInstrument.h"
#include "processor/VeskandAudioProcessor.h"
#include "ui/Editor.h"
#include "ui/EditorActions.h"
#include "ui/views/BrowseView.h"
#include "ui/views/PresetLibrary.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <map>
#include <random>

namespace
{
using veskand::ui::views::PresetLibrary;
using veskand::ui::views::PresetRecordStore;

// Points HOME (and the settings) at a folder of the bench's own whose user preset folder holds
// that many presets, written the first time it is asked for.
juce::File homeWithPresets (int count)
{
    static std::map<int, juce::File> homes;
    auto& home = homes[count];
    if (home == juce::File())
    {
        home = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("veskand-bench-browser-" + juce::String (count));
        home.deleteRecursively();
        home.createDirectory();
    }
    setenv ("HOME", home.getFullPathName().toRawUTF8(), 1);
    setenv ("VARRIN_SETTINGS_HOME", home.getChildFile ("settings").getFullPathName().toRawUTF8(), 1);

    const auto users = veskand::ui::EditorActions::userPresetFolder();
    if (users.isDirectory() || count == 0)
        return users;
    users.createDirectory();
    VeskandAudioProcessor processor;
    std::mt19937 random (7);
    const char* words[] = { "Bass", "Acid", "Reese", "Sub", "Growl", "Pluck", "Wobble", "Drone" };
    for (int i = 0; i < count; ++i)
    {
        // a few routes and a moved cutoff, so descriptors and search texts differ
        for (int slot = 1; slot <= 3; ++slot)
        {
            const auto id = "mod" + juce::String (slot);
            processor.apvts.getParameter (id + "Source")->setValueNotifyingHost ((float) (random() % 17) / 16.0f);
            processor.apvts.getParameter (id + "Target1Dest")->setValueNotifyingHost ((float) (random() % 59) / 58.0f);
            processor.apvts.getParameter (id + "Target1Depth")->setValueNotifyingHost ((float) (random() % 100) / 99.0f);
        }
        processor.apvts.getParameter ("filterCutoff")->setValueNotifyingHost ((float) (random() % 100) / 99.0f);
        auto tree = processor.buildPresetTree();
        const auto name = juce::String (words[(size_t) i % 8]) + " " + juce::String (i);
        tree->setAttribute ("displayName", name);
        tree->writeTo (users.getChildFile (name + ".xml"));
    }
    return users;
}

constexpr int userPresetCount = 1000, largeLibrary = 3000;

juce::File userFolder() { return homeWithPresets (userPresetCount); }

// A user folder whose one preset holds 500,000 tags in its 1 MB.
juce::File hugeTagsFolder()
{
    static const juce::File folder = []
    {
        auto f = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("veskand-bench-browser-tags");
        f.deleteRecursively();
        f.createDirectory();
        juce::MemoryOutputStream text;
        text << "<PARAMS displayName=\"Tags\" tags=\"";
        for (int i = 0; i < 500000; ++i)
            text << (i % 2 == 0 ? "a," : "b,");
        text << "\"><PARAM id=\"drive\" value=\"1\"/></PARAMS>";
        f.getChildFile ("Tags.xml").replaceWithData (text.getData(), text.getDataSize());
        return f;
    }();
    return folder;
}

using veskand::bench::catalogue;
using veskand::bench::instrument;

std::vector<const veskand::presets::PresetEntry*> everything (const veskand::ui::views::PresetLibrary& library)
{
    auto entries = catalogue().getAllEntries();
    for (const auto& entry : library.getUserPresets())
        entries.push_back (&entry);
    return entries;
}

const juce::String typing[] = { "b", "ba", "bas", "bass", "bas", "ba", "b", "" };

// A first scan: a store of its own each time, as a process that has read nothing yet.
void firstScan (benchmark::State& state, const juce::File& folder)
{
    for (auto _ : state)
    {
        PresetRecordStore store;
        PresetLibrary library (&instrument().apvts, store);
        library.scanUserPresets (folder);
        benchmark::DoNotOptimize (library.getUserPresets().size());
    }
}

void scan (benchmark::State& state) { firstScan (state, userFolder()); }
void scan3000 (benchmark::State& state) { firstScan (state, homeWithPresets (largeLibrary)); }
void scanHugeTags (benchmark::State& state) { firstScan (state, hugeTagsFolder()); }

// The editor built as a host opens it: what the process knows of the library is forgotten first
// when the scan should start from nothing.
void openEditor (benchmark::State& state, int presets, bool known)
{
    homeWithPresets (presets);
    if (known)
    {
        PresetLibrary library (&instrument().apvts);
        library.scanUserPresets (veskand::ui::EditorActions::userPresetFolder());
    }
    for (auto _ : state)
    {
        state.PauseTiming();
        if (! known)
            PresetRecordStore::shared().forget();
        VeskandAudioProcessor processor;
        state.ResumeTiming();
        auto editor = std::make_unique<veskand::ui::Editor> (processor);
        benchmark::DoNotOptimize (editor.get());
        state.PauseTiming();
        editor.reset(); // ends the scan after the file it is reading
        state.ResumeTiming();
    }
}

void rescan (benchmark::State& state)
{
    veskand::ui::views::PresetLibrary library (&instrument().apvts);
    library.scanUserPresets (userFolder());
    for (auto _ : state)
    {
        library.scanUserPresets (userFolder());
        benchmark::DoNotOptimize (library.getUserPresets().size());
    }
}

void firstFilter (benchmark::State& state)
{
    for (auto _ : state)
    {
        state.PauseTiming();
        auto library = std::make_unique<veskand::ui::views::PresetLibrary> (&instrument().apvts);
        library->scanUserPresets (userFolder());
        const auto source = everything (*library);
        state.ResumeTiming();
        benchmark::DoNotOptimize (library->filter (source, "bass", {}).size());
        state.PauseTiming();
        library.reset();
        state.ResumeTiming();
    }
}

void filter (benchmark::State& state)
{
    veskand::ui::views::PresetLibrary library (&instrument().apvts);
    library.scanUserPresets (userFolder());
    const auto source = everything (library);
    library.filter (source, {}, {});
    size_t i = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize (library.filter (source, typing[i++ % 8], {}).size());
}

void keystroke (benchmark::State& state)
{
    userFolder();
    veskand::ui::views::BrowseView view (instrument(), catalogue());
    view.setSize (1284, 636);
    size_t i = 0;
    for (auto _ : state)
    {
        // what the field's change message does once the key is in
        auto& field = view.getSearchField();
        field.setText (typing[i++ % 8], false);
        field.onTextChange();
        benchmark::DoNotOptimize (view.getResults().getEntries().size());
    }
    state.counters["results"] = (double) view.getResults().getEntries().size();
}
} // namespace

BENCHMARK (scan)->Name ("PresetBrowser/scan")->Unit (benchmark::kMillisecond)->MinTime (2.0);
BENCHMARK (scan3000)->Name ("PresetBrowser/scan3000")->Unit (benchmark::kMillisecond)->MinTime (2.0);
BENCHMARK (scanHugeTags)->Name ("PresetBrowser/scanHugeTags")->Unit (benchmark::kMillisecond)->MinTime (1.0);
BENCHMARK_CAPTURE (openEditor, empty, 0, true)->Name ("Editor/open/noUserPresets")->Unit (benchmark::kMillisecond)->MinTime (2.0);
BENCHMARK_CAPTURE (openEditor, unread, largeLibrary, false)->Name ("Editor/open/3000unread")->Unit (benchmark::kMillisecond)->MinTime (2.0);
BENCHMARK_CAPTURE (openEditor, known, largeLibrary, true)->Name ("Editor/open/3000known")->Unit (benchmark::kMillisecond)->MinTime (2.0);
BENCHMARK (rescan)->Name ("PresetBrowser/rescan")->Unit (benchmark::kMillisecond)->MinTime (1.0);
BENCHMARK (firstFilter)->Name ("PresetBrowser/firstFilter")->Unit (benchmark::kMillisecond)->MinTime (2.0);
BENCHMARK (filter)->Name ("PresetBrowser/filter")->Unit (benchmark::kMillisecond)->MinTime (1.0);
BENCHMARK (keystroke)->Name ("BrowseView/keystroke")->Unit (benchmark::kMillisecond)->MinTime (1.0);
