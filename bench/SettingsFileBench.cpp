// What the settings file costs when it holds many keys, as a damaged or crafted one may: the
// file holds the editor's own keys and that many favourites ("fav_" keys), 10,000 or 100,000.
// SettingsFile/open/<keys>: the file's shared object read from disk, as the first holder in a
// process reads it. SettingsFile/save/<keys>: one key changed and saved (the file looked at again
// under its lock, the change merged in, the file written and read back before it replaces the
// old one). SettingsFile/shell/<keys>: the same read for the standalone program, whose window
// takes its keys through a juce::PropertySet of them, then closes (its position set there and
// saved). Editor/openPageClose/<keys>: the editor built as a host opens it (the browser counts
// its favourites), the next page chosen (which writes the file) and the editor closed.
// BrowseView/toggleFavourite/<keys>: one preset starred or unstarred in the browser, saved at
// once and counted again. After each the file must still hold every key; a benchmark that lost
// one stops with an error.
// Goal: each well under a second on one core with 100,000 keys.
#include "bench/EditorBenchInstrument.h"
#include "processor/VeskandAudioProcessor.h"
#include "processor/XmlReading.h"
#include "tests/support/ScopedEnvironment.h"
#include "ui/Editor.h"
#include "ui/EditorSettings.h"
#include "ui/views/BrowseView.h"

#include <benchmark/benchmark.h>

namespace
{
const juce::String firstFavourite { "fav_bench_first.xml" };

// HOME (no user presets) and the settings folder of the bench's own while it lives, with a
// settings file of that many keys written afresh; what the variables said before comes back after.
class SettingsWithKeys
{
public:
    explicit SettingsWithKeys (int keys)
        : root (juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("veskand-bench-settings-keys"))
    {
        root.deleteRecursively();
        root.getChildFile ("home").createDirectory();
        root.getChildFile ("settings").createDirectory();
        environment.set ("HOME", root.getChildFile ("home"));
        environment.set ("VARRIN_SETTINGS_HOME", root.getChildFile ("settings"));
        file = veskand::ui::settingsFileFor ("Veskand", "settings");
        write (keys);
    }

    ~SettingsWithKeys() { root.deleteRecursively(); }

    // The keys the file holds now, read as its reader reads it; -1 when it cannot be read.
    int storedKeys() const
    {
        const auto read = veskand::readXmlFile (file, veskand::ui::SettingsFile::maxFileBytes);
        if (read.root == nullptr)
            return -1;
        int count = 0;
        for (auto* value : read.root->getChildWithTagNameIterator ("VALUE"))
            count += value->hasAttribute ("name") ? 1 : 0;
        return count;
    }

    // Stops the benchmark with an error when the file lost or gained keys.
    bool holdsAll (benchmark::State& state, int expected) const
    {
        const auto stored = storedKeys();
        state.counters["keys"] = stored;
        if (stored == expected)
            return true;
        state.SkipWithError ("the settings file does not hold every key");
        return false;
    }

    juce::File file;
    int written = 0;

private:
    // The layout JUCE's properties file writes, the editor's keys first.
    void write (int keys)
    {
        juce::MemoryOutputStream text;
        text << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n\n<PROPERTIES>\n";
        const auto value = [&] (const juce::String& name, const juce::String& val)
        {
            text << "  <VALUE name=\"" << name << "\" val=\"" << val << "\"/>\n";
            ++written;
        };
        value ("activePage", "0");
        value ("displayScale", "1.0");
        value ("showTooltips", "1");
        value ("themeName", "dark");
        value (firstFavourite, "1");
        for (int i = written; i < keys; ++i)
            value ("fav_user_preset_" + juce::String (i) + ".xml", "1");
        text << "</PROPERTIES>\n";
        file.replaceWithData (text.getData(), text.getDataSize());
    }

    juce::File root;
    veskand::test::ScopedEnvironment environment;
};

using veskand::bench::catalogue;
using veskand::bench::instrument;

void open (benchmark::State& state)
{
    SettingsWithKeys settings ((int) state.range (0));
    for (auto _ : state)
    {
        auto opened = veskand::ui::openSharedSettingsFile (settings.file);
        benchmark::DoNotOptimize (opened->getBoolValue (firstFavourite));
        state.PauseTiming();
        opened.reset();
        state.ResumeTiming();
    }
    settings.holdsAll (state, settings.written);
}

void save (benchmark::State& state)
{
    SettingsWithKeys settings ((int) state.range (0));
    auto opened = veskand::ui::openSharedSettingsFile (settings.file);
    int page = 0;
    for (auto _ : state)
    {
        opened->setValue ("activePage", ++page % 5);
        if (! opened->save())
            state.SkipWithError ("the settings were not saved");
    }
    settings.holdsAll (state, settings.written);
}

void shell (benchmark::State& state)
{
    SettingsWithKeys settings ((int) state.range (0));
    int x = 0;
    for (auto _ : state)
    {
        auto opened = veskand::ui::openSharedSettingsFile (settings.file);
        auto& properties = opened->asPropertySet();
        benchmark::DoNotOptimize (properties.getIntValue ("windowX"));
        properties.setValue ("windowX", ++x);
        properties.setValue ("windowY", x);
        if (! opened->save())
            state.SkipWithError ("the settings were not saved");
        state.PauseTiming();
        opened.reset();
        state.ResumeTiming();
    }
    // the window's two keys are added
    settings.holdsAll (state, settings.written + 2);
}

void openEditor (benchmark::State& state)
{
    SettingsWithKeys settings ((int) state.range (0));
    instrument();
    catalogue();
    int page = 0;
    for (auto _ : state)
    {
        state.PauseTiming();
        auto processor = std::make_unique<VeskandAudioProcessor>();
        state.ResumeTiming();
        auto editor = std::make_unique<veskand::ui::Editor> (*processor);
        editor->setPage (veskand::ui::mainPageFromInt (++page % 5));
        editor.reset();
        state.PauseTiming();
        processor.reset();
        state.ResumeTiming();
    }
    settings.holdsAll (state, settings.written);
}

void toggleFavourite (benchmark::State& state)
{
    SettingsWithKeys settings ((int) state.range (0));
    veskand::ui::views::BrowseView view (instrument(), catalogue());
    view.setSize (1284, 636);
    if (view.getCurrentEntry() == nullptr)
        state.SkipWithError ("the browser shows no preset");
    for (auto _ : state)
        view.toggleFavourite();
    // every toggle writes the preset's key; the first adds it
    settings.holdsAll (state, settings.written + 1);
}
} // namespace

BENCHMARK (open)->Name ("SettingsFile/open")->Arg (10000)->Arg (100000)->Unit (benchmark::kMillisecond)->MinTime (1.0);
BENCHMARK (save)->Name ("SettingsFile/save")->Arg (10000)->Arg (100000)->Unit (benchmark::kMillisecond)->MinTime (1.0);
BENCHMARK (shell)->Name ("SettingsFile/shell")->Arg (10000)->Arg (100000)->Unit (benchmark::kMillisecond)->MinTime (1.0);
BENCHMARK (openEditor)->Name ("Editor/openPageClose")->Arg (10000)->Arg (100000)->Unit (benchmark::kMillisecond)->MinTime (1.0);
BENCHMARK (toggleFavourite)->Name ("BrowseView/toggleFavourite")->Arg (10000)->Arg (100000)->Unit (benchmark::kMillisecond)->MinTime (1.0);
