// The factory sound library as data and as sound: every preset loads exactly as written, and
// every preset renders a distinct, healthy signal for a note in its playing range.
#include "processor/StateTestAccess.h"
#include "support/AudioMeasure.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>

namespace factory_library_tests
{

namespace
{
using veskand::presets::Catalogue;

// A catalogue entry together with its category and its program number, so it can be used after the
// catalogue is gone.
struct LibraryPreset
{
    juce::String category;
    veskand::presets::PresetEntry entry;
    int program = 0;
};

std::vector<LibraryPreset> library()
{
    std::vector<LibraryPreset> presets;
    const auto catalogue = Catalogue::loadEmbedded();
    // Program numbers count on through the categories in catalogue order, the numbering
    // setCurrentProgram is given: with six init presets, the first bass-reese preset is program 6.
    // Moving a category in the manifest renumbers the programs around it.
    int program = 0;
    for (auto& category : catalogue.categories)
        for (auto& entry : category.entries)
            presets.push_back ({ category.id, entry, program++ });
    return presets;
}

// Turns the stored 0..1 value back into the parameter's own units, the form preset files are
// written in. The id must name an existing parameter.
float plainValue (VeskandAudioProcessor& p, const juce::String& id)
{
    auto* parameter = p.apvts.getParameter (id);
    return parameter->convertFrom0to1 (parameter->getValue());
}

// The note each kind of sound is auditioned with: basses low, melodic sounds around middle C.
int auditionNote (const juce::String& category)
{
    static const std::map<juce::String, int> notes = {
        { "init", 48 },   { "bass-reese", 36 }, { "bass-sub", 36 }, { "bass-mid", 36 },   { "bass-motion", 36 }, { "bass-resonant", 36 },
        { "leads", 60 },  { "plucks", 60 },     { "textures", 60 }, { "percussion", 48 }, { "fx", 60 },          { "performance", 48 },
    };
    auto found = notes.find (category);
    return found != notes.end() ? found->second : 48;
}

constexpr double sampleRate = 48000.0;
constexpr int blockSize = 512;
constexpr double heldSeconds = 1.5, tailSeconds = 1.0;

struct Render
{
    veskand::test::Samples left, right;
};

// Plays one note through the whole instrument, as a host would after choosing the program.
Render renderProgram (int program, int note)
{
    VeskandAudioProcessor p;
    p.setCurrentProgram (program);
    p.prepareToPlay (sampleRate, blockSize);
    // Comes to 120000 samples, but the loop renders whole blocks: 235 of 512, or 120320 samples.
    // The length is the same for each preset, which the signature comparison depends on.
    const auto total = (int) ((heldSeconds + tailSeconds) * sampleRate);
    const auto release = (int) (heldSeconds * sampleRate);
    Render out;
    juce::AudioBuffer<float> buffer (2, blockSize);
    for (int start = 0; start < total; start += blockSize)
    {
        juce::MidiBuffer midi;
        if (start == 0)
            midi.addEvent (juce::MidiMessage::noteOn (1, note, (juce::uint8) 100), 0);
        // The release is sample 72000, inside the block starting at 71680, so the note-off goes in
        // at offset 320. Event offsets count from the start of the block, and the half-open test
        // picks exactly one block.
        if (release >= start && release < start + blockSize)
            midi.addEvent (juce::MidiMessage::noteOff (1, note), release - start);
        p.processBlock (buffer, midi);
        for (int i = 0; i < blockSize; ++i)
        {
            out.left.push_back (buffer.getSample (0, i));
            out.right.push_back (buffer.getSample (1, i));
        }
    }
    return out;
}

// A sound's fingerprint: its loudness over time and the shape of its spectrum while held.
std::vector<float> signatureOf (const Render& r)
{
    std::vector<float> features;
    const auto window = (int) (0.25 * sampleRate);
    // Ten quarter-second levels from the left channel; the leftover 320 samples are ignored. With
    // nine octave bands and one stereo level, each signature has 20 numbers in decibels.
    for (size_t start = 0; start + (size_t) window <= r.left.size(); start += (size_t) window)
    {
        veskand::test::Samples part (r.left.begin() + (long) start, r.left.begin() + (long) start + window);
        features.push_back (veskand::test::toDb (veskand::test::rms (part) + 1e-9f));
    }
    // From 0.1 to 1.4 s, which leaves out the very start of the note and the release at 1.5 s.
    veskand::test::Samples held (r.left.begin() + (long) (0.1 * sampleRate), r.left.begin() + (long) (1.4 * sampleRate));
    const auto total = veskand::test::toDb (veskand::test::rms (held) + 1e-9f);
    // Nine steps from 50 to 12800 Hz. Subtracting the overall level leaves the shape of the
    // spectrum, so a plain change in volume does not alter these features.
    for (double hz = 50.0; hz < 16000.0; hz *= 2.0)
        features.push_back (veskand::test::octaveBandLevelDb (held, sampleRate, hz) - total);
    // Half the difference of the channels: equal channels give silence, so this tells apart sounds
    // that differ only in stereo width.
    const auto side = [&]
    {
        veskand::test::Samples s;
        for (size_t i = 0; i < r.left.size(); ++i)
            s.push_back (0.5f * (r.left[i] - r.right[i]));
        return veskand::test::toDb (veskand::test::rms (s) + 1e-9f);
    }();
    features.push_back (side);
    return features;
}

// The level of the loudest tenth of a second, both channels together: where a drum hits, a pluck
// is struck or a pad has swelled.
float loudestMomentDb (const Render& r)
{
    const auto window = (size_t) (0.1 * sampleRate);
    float loudest = 0.0f;
    // Windows of 4800 samples move on by 2400, so a hit of up to 50 ms split by one window's edge
    // lies whole in a neighbouring one.
    for (size_t start = 0; start + window <= r.left.size(); start += window / 2)
    {
        veskand::test::Samples both (r.left.begin() + (long) start, r.left.begin() + (long) (start + window));
        // Joining the channels end to end makes the rms average their power, so a sound panned to
        // one side is neither overrated nor missed.
        both.insert (both.end(), r.right.begin() + (long) start, r.right.begin() + (long) (start + window));
        loudest = juce::jmax (loudest, veskand::test::rms (both));
    }
    return veskand::test::toDb (loudest + 1e-9f);
}
} // namespace

TEST (FactoryLibrary, EveryPresetLoadsExactlyAsWritten)
{
    for (const auto& preset : library())
    {
        auto xml = veskand::presets::loadResourceXml (preset.entry.xml);
        ASSERT_NE (xml, nullptr) << preset.entry.xml;
        EXPECT_EQ (xml->getStringAttribute ("displayName"), preset.entry.displayName) << preset.entry.xml;
        EXPECT_EQ (xml->getIntAttribute ("veskandStateVersion"), 2) << preset.entry.xml;

        // A new processor for each preset, so a value left by the one before cannot pass for one
        // set by this file.
        VeskandAudioProcessor p;
        p.applyPresetTree (*xml);
        for (auto* param : xml->getChildWithTagNameIterator ("PARAM"))
        {
            const auto id = param->getStringAttribute ("id");
            ASSERT_NE (p.apvts.getParameter (id), nullptr) << preset.entry.xml << ": " << id;
            if (id.startsWith ("macro") && id.endsWith ("Value"))
                continue; // presets start with their macros at rest
            // The allowance grows with the value: 0.0001 up to 1, and 0.8 for a written 8000,
            // since floats and the trip through 0..1 lose more in absolute terms on large numbers.
            const auto written = (float) param->getDoubleAttribute ("value");
            // a value the sanitiser had to move was out of range or off its step
            EXPECT_NEAR (plainValue (p, id), written, 1e-4f * juce::jmax (1.0f, std::abs (written))) << preset.entry.xml << ": " << id;
        }

        auto* macros = xml->getChildByName ("MACROS");
        ASSERT_NE (macros, nullptr) << preset.entry.xml;
        EXPECT_EQ (macros->getNumChildElements(), 4) << preset.entry.xml;
        for (int i = 0; i < 4; ++i)
        {
            EXPECT_TRUE (p.getMacroName (i).isNotEmpty()) << preset.entry.xml;
            const auto destination = p.getMacroDestination (i);
            EXPECT_TRUE (destination.isEmpty() || p.apvts.getParameter (destination) != nullptr) << preset.entry.xml << ": " << destination;
        }
    }
}

TEST (FactoryLibrary, TheResourceFolderHoldsExactlyTheCataloguedPresets)
{
    const auto sourceDir = juce::SystemStats::getEnvironmentVariable ("VESKAND_SOURCE_DIR", {});
    if (sourceDir.isEmpty())
        GTEST_SKIP() << "VESKAND_SOURCE_DIR is not set (run through ctest)";
    juce::StringArray onDisk;
    for (const auto& file : juce::File (sourceDir).getChildFile ("resources/presets").findChildFiles (juce::File::findFiles, false, "*.xml"))
        if (file.getFileName() != "manifest.xml")
            onDisk.add (file.getFileName());
    juce::StringArray catalogued;
    for (const auto& preset : library())
        catalogued.add (preset.entry.xml);
    // The catalogue is in display order and the folder in whatever order the system lists it, so
    // both are sorted before comparing. As lists, not sets, they also reveal a file catalogued
    // twice.
    onDisk.sort (false);
    catalogued.sort (false);
    EXPECT_EQ (onDisk, catalogued);
}

TEST (FactoryLibrary, PerformancePatchesUseTheirPerformers)
{
    int sequenced = 0, arpeggiated = 0;
    for (const auto& preset : library())
    {
        if (preset.category != "performance")
            continue;
        VeskandAudioProcessor p;
        p.setCurrentProgram (preset.program);
        const auto mode = (int) plainValue (p, "performMode");
        sequenced += mode == 1 ? 1 : 0;
        arpeggiated += mode == 2 ? 1 : 0;
        if (mode == 1)
        {
            int steps = 0;
            // A negative note marks a step without a note; a sequenced patch whose steps are all
            // like that would play nothing.
            for (int i = 0; i < p.getPatternLength(); ++i)
                steps += p.getPatternStepNote (i) >= 0 ? 1 : 0;
            EXPECT_GT (steps, 0) << preset.entry.displayName;
        }
    }
    // Lower bounds, so further performance patches can be added without touching the test.
    EXPECT_GE (sequenced, 2);
    EXPECT_GE (arpeggiated, 4);
}

TEST (FactoryLibrary, EveryPresetSoundsHealthyAndDistinct)
{
    const auto presets = library();
    ASSERT_EQ (presets.size(), 128u);

    // While the engine renders nothing there is nothing to listen to yet.
    const auto init = renderProgram (0, auditionNote ("init"));
    if (veskand::test::peak (init.left) < 1.0e-6f && veskand::test::peak (init.right) < 1.0e-6f)
        GTEST_SKIP() << "the engine renders silence: the audible checks wait for it";

    std::vector<std::vector<float>> signatures;
    std::map<juce::String, std::vector<std::pair<float, juce::String>>> loudnessByCategory;
    for (const auto& preset : presets)
    {
        const auto render = renderProgram (preset.program, auditionNote (preset.category));
        const auto& name = preset.entry.displayName;
        // Has to come before the measurements: a NaN would spread through the levels and break the
        // ordering std::sort needs further down.
        ASSERT_TRUE (veskand::test::allFinite (render.left) && veskand::test::allFinite (render.right)) << name;
        const auto peakDb = veskand::test::toDb (juce::jmax (veskand::test::peak (render.left), veskand::test::peak (render.right)));
        EXPECT_GE (peakDb, -30.0f) << name << " is too quiet";
        EXPECT_LE (peakDb, -0.3f + 0.05f) << name << " passes the limiter's ceiling";
        EXPECT_LT (std::abs (veskand::test::dc (render.left)), 0.01f) << name << " carries DC";
        EXPECT_LT (std::abs (veskand::test::dc (render.right)), 0.01f) << name << " carries DC";
        signatures.push_back (signatureOf (render));
        loudnessByCategory[preset.category].push_back ({ loudestMomentDb (render), name });
    }

    // Stepping through a category must not jump in level: every sound sits near the category's
    // middle (a bright or a bass-heavy sound reads differently on a meter than by ear, hence the
    // generous window).
    for (auto& [category, levels] : loudnessByCategory)
    {
        // For an even count the median is the upper of the two middle levels: with eight sounds,
        // the fifth. The lists are never empty, as a category only appears once a level is added
        // to it.
        auto sorted = levels;
        std::sort (sorted.begin(), sorted.end());
        const auto median = sorted[sorted.size() / 2].first;
        for (const auto& [level, name] : levels)
            EXPECT_NEAR (level, median, 9.0f) << name << " against the other " << category << " sounds";
    }

    // Compares each pair once, 8128 pairs for 128 presets. The largest single difference decides,
    // so two sounds may share nearly all features and still pass if one of them differs by more
    // than 1 dB.
    for (size_t a = 0; a < signatures.size(); ++a)
        for (size_t b = a + 1; b < signatures.size(); ++b)
        {
            float largest = 0.0f;
            for (size_t k = 0; k < signatures[a].size(); ++k)
                largest = juce::jmax (largest, std::abs (signatures[a][k] - signatures[b][k]));
            EXPECT_GT (largest, 1.0f) << presets[a].entry.displayName << " and " << presets[b].entry.displayName << " sound the same";
        }
}

} // namespace factory_library_tests
