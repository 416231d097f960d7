// What the preset browser costs the message thread with the 128 factory presets and a user folder
// of 1,000 presets as the editor saves them (every parameter, macros and pattern, a few routes).
// PresetBrowser/scan: the user folder read as the browser finds it the first time (every file
// read, parsed and described); PresetBrowser/rescan: read again with nothing changed, as on every
// opening of the browser. PresetBrowser/firstFilter: the first filter pass over all presets (the
// factory presets described); PresetBrowser/filter: a filter pass after that, one per keystroke,
// as typing "bass" and deleting it again; BrowseView/keystroke: the same typed into the real
// browser's search field (list, title and detail panel updated). Goals: a scan under 200 ms, a
// filter pass after the first under 5 ms.
#include "processor/VeskandAudioProcessor.h"
#include "ui/EditorActions.h"
#include "ui/views/BrowseView.h"
#include "ui/views/PresetLibrary.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <random>

namespace
{
constexpr int userPresetCount = 1000;

// A home folder of the bench's own whose user preset folder holds the presets, written once.
juce::File userFolder()
{
    static const juce::File folder = []
    {
        auto home = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("veskand-bench-browser-home");
        home.deleteRecursively();
        home.createDirectory();
        setenv ("HOME", home.getFullPathName().toRawUTF8(), 1);
        setenv ("VARRIN_SETTINGS_HOME", home.getChildFile ("settings").getFullPathName().toRawUTF8(), 1);

        const auto users = veskand::ui::EditorActions::userPresetFolder();
        users.createDirectory();
        VeskandAudioProcessor processor;
        std::mt19937 random (7);
        const char* words[] = { "Bass", "Acid", "Reese", "Sub", "Growl", "Pluck", "Wobble", "Drone" };
        for (int i = 0; i < userPresetCount; ++i)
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
    }();
    return folder;
}

VeskandAudioProcessor& instrument()
{
    static VeskandAudioProcessor processor;
    return processor;
}

const veskand::presets::Catalogue& catalogue()
{
    static const auto c = veskand::presets::Catalogue::loadEmbedded();
    return c;
}

std::vector<const veskand::presets::PresetEntry*> everything (const veskand::ui::views::PresetLibrary& library)
{
    auto entries = catalogue().getAllEntries();
    for (const auto& entry : library.getUserPresets())
        entries.push_back (&entry);
    return entries;
}

const juce::String typing[] = { "b", "ba", "bas", "bass", "bas", "ba", "b", "" };

void scan (benchmark::State& state)
{
    const auto folder = userFolder();
    for (auto _ : state)
    {
        veskand::ui::views::PresetLibrary library (&instrument().apvts);
        library.scanUserPresets (folder);
        benchmark::DoNotOptimize (library.getUserPresets().size());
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
BENCHMARK (rescan)->Name ("PresetBrowser/rescan")->Unit (benchmark::kMillisecond)->MinTime (1.0);
BENCHMARK (firstFilter)->Name ("PresetBrowser/firstFilter")->Unit (benchmark::kMillisecond)->MinTime (2.0);
BENCHMARK (filter)->Name ("PresetBrowser/filter")->Unit (benchmark::kMillisecond)->MinTime (1.0);
BENCHMARK (keystroke)->Name ("BrowseView/keystroke")->Unit (benchmark::kMillisecond)->MinTime (1.0);
