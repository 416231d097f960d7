// The instrument's sound held against stored renders: the benchmark's bass lines, factory presets,
// dense modulation, glides, switches moved mid-note and long tails, each played through the real
// audio callback. Work on the engine's speed must leave every one of them where it was (the
// difference stays 90 dB under the signal). When the sound is meant to change, run this program
// with VESKAND_WRITE_REFERENCE_RENDERS=1 to write new references into tests/dsp/data
// (VESKAND_REFERENCE_RENDER_DIR writes them elsewhere instead). A change of computation that is
// meant to leave the sound alone is shown to do so with the bit crusher out of the way:
// VESKAND_REFERENCE_CRUSHER_OFF=1 renders every scene with it switched off, before and after the
// change, and the two sets are compared.
// Re-taken on purpose: the bass lines and the scenes with retriggers, for the cross-over into the
// attack; switches_mid_note and bassline_heavy, for the smoothstep switch crossfades (in
// bassline_heavy the mod FX mode fades in with its wet part); bassline_heavy again when the
// multiband bands began the first note in their own modes instead of fading into them from the
// default one over its first 5 ms; both again when the phaser and the plate reverb took the fast
// tangent, exponential and sine (with the crusher off 98 dB under the previous renders, with it
// on within a quarter of a crusher step); both again when the filter's four stages were stepped
// side by side from one matrix (crusher off, about -89 and -81 dB from the render before both
// changes: their rounding floor; every other scene stayed under -90 dB); both again when the
// ladders' tanh took a shorter evaluation order and their next zero-input response took its
// fed-back part unrounded by the input (crusher off -89.9 and -82.6 dB, every other scene under
// -122 dB; crusher on within 1.4e-4, under a crusher step). bassline_heavy and
// switches_mid_note lift float
// rounding to about -89 and -81 dB (library float against double): there a change of computation
// is held against that floor rather than against -90 dB.
#include "bench/BassLineScenes.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <vector>

namespace
{
using veskand::scenes::set;

// Something that happens at a sample of the render: a MIDI message, or a parameter moved (taken
// before the block that holds that sample, as a host automates).
struct Event
{
    int at = 0;
    std::optional<juce::MidiMessage> midi;
    juce::String id;
    float value = 0.0f;
};

Event note (int at, int number, int velocity = 100) { return { at, juce::MidiMessage::noteOn (1, number, (juce::uint8) velocity), {}, 0.0f }; }
Event release (int at, int number) { return { at, juce::MidiMessage::noteOff (1, number), {}, 0.0f }; }
Event midiAt (int at, const juce::MidiMessage& m) { return { at, m, {}, 0.0f }; }
Event move (int at, const char* id, float value) { return { at, std::nullopt, id, value }; }

struct Scene
{
    const char* name;
    double rate = 48000.0;
    int block = 512;
    double seconds = 0.4;
    std::function<void (VeskandAudioProcessor&)> setup;
    bool bassLine = false;
    std::vector<Event> events {};
    bool accents = false; // the bass line's played velocities
    bool wheels = false;  // pitch bend and mod wheel every 10 ms
};

void PrintTo (const Scene& scene, std::ostream* os) { *os << scene.name; }

juce::File sourceDirectory()
{
    const auto fromEnvironment = juce::SystemStats::getEnvironmentVariable ("VESKAND_SOURCE_DIR", {});
    if (fromEnvironment.isNotEmpty())
        return juce::File (fromEnvironment);
    return juce::File (__FILE__).getParentDirectory().getParentDirectory().getParentDirectory().getParentDirectory();
}

bool environmentSays (const char* name) { return juce::SystemStats::getEnvironmentVariable (name, {}) == "1"; }

juce::File referenceFile (const Scene& scene)
{
    const auto elsewhere = juce::SystemStats::getEnvironmentVariable ("VESKAND_REFERENCE_RENDER_DIR", {});
    const auto folder = elsewhere.isNotEmpty() ? juce::File (elsewhere) : sourceDirectory().getChildFile ("tests/dsp/data");
    return folder.getChildFile (juce::String (scene.name) + ".wav");
}

void loadPreset (VeskandAudioProcessor& p, const char* file)
{
    const auto xml = juce::XmlDocument::parse (sourceDirectory().getChildFile ("resources/presets").getChildFile (file));
    ASSERT_NE (xml, nullptr) << file;
    p.applyPresetTree (*xml);
}

std::function<void (VeskandAudioProcessor&)> preset (const char* file)
{
    return [file] (VeskandAudioProcessor& p) { loadPreset (p, file); };
}

void route (VeskandAudioProcessor& p, int slot, int source, int destination, float depth, int mode, int curve = 0, int target = 1)
{
    const auto s = juce::String (slot), t = juce::String (target);
    set (p, "mod" + s + "Source", (float) source);
    set (p, "matrix" + s + "Mode", (float) mode);
    set (p, "matrix" + s + "Curve", (float) curve);
    set (p, "mod" + s + "Target" + t + "Dest", (float) destination);
    set (p, "mod" + s + "Target" + t + "Depth", depth);
}

// Every kind of route: each mode and curve, absolute values, envelope times, pitch, the LFO
// modulating itself, and the macros (moved while the notes play).
void denseModulation (VeskandAudioProcessor& p)
{
    veskand::scenes::clearModulation (p);
    set (p, "osc2Level", -6.0f);
    set (p, "subLevel", -12.0f);
    set (p, "osc1DcwDepth", 0.5f);
    set (p, "osc2Wave", 3.0f);
    set (p, "filterCutoff", 1500.0f);
    set (p, "filterReso", 0.4f);
    set (p, "lfo1Depth", 0.8f);
    set (p, "lfo1Shape", 3.0f); // sample and hold
    set (p, "lfo1Sync", 1.0f);
    set (p, "lfo1Rate", 4.0f);
    set (p, "glideTime", 0.03f);
    route (p, 1, 5, 1, 0.4f, 2);       // LFO on cutoff
    route (p, 1, 5, 17, 0.3f, 2, 0, 2); // ... and on its own rate
    route (p, 2, 11, 7, 0.1f, 2, 1);   // smooth random on pitch, exp curve
    route (p, 3, 9, 3, -0.5f, 0);      // amp envelope on amp, inverted
    route (p, 4, 8, 5, 0.7f, 3);       // filter envelope sets osc 2 DCW absolutely
    route (p, 5, 2, 44, 0.5f, 0);      // key on the amp decay
    route (p, 6, 12, 26, 0.6f, 1, 1);  // beat phase on the phase mix, down, exp
    route (p, 7, 3, 56, 0.8f, 0);      // mod wheel on osc 1 fine
    route (p, 8, 4, 19, 0.3f, 0);      // aftertouch on the output level
    route (p, 8, 10, 13, 0.6f, 3, 0, 2); // note random sets the sub DCW absolutely
    set (p, "macro1Target1Dest", 2.0f); // drive
    set (p, "macro1Target1Depth", 0.8f);
    set (p, "macro2Target1Dest", 14.0f); // resonance
    set (p, "macro2Target1Depth", -0.5f);
}

// Both oscillators, sub and noise with every stereo spread on: nothing is the same on both sides.
void wideSound (VeskandAudioProcessor& p)
{
    veskand::scenes::clearModulation (p);
    set (p, "osc2Level", -3.0f);
    set (p, "osc2Wave", 6.0f);
    set (p, "subLevel", -9.0f);
    set (p, "noiseLevel", -36.0f);
    set (p, "noiseColour", 1.0f);
    set (p, "detuneMode", 1.0f);
    set (p, "osc2DetuneHz", 3.0f);
    set (p, "reeseSpread", 0.6f);
    set (p, "phaseStereo", 0.7f);
    set (p, "filterModel", 3.0f);
    set (p, "filterCutoff", 700.0f);
    set (p, "filterReso", 0.6f);
    set (p, "monoLowEnabled", 0.0f);
    set (p, "modFxEnable", 1.0f);
    set (p, "modFxMode", 1.0f);
}

std::vector<Scene> scenes()
{
    std::vector<Scene> list;
    list.push_back ({ "bassline_minimal", 48000.0, 512, 0.5, veskand::scenes::minimalScene, true });
    list.push_back ({ "bassline_init", 48000.0, 512, 0.5, [] (VeskandAudioProcessor&) {}, true });
    list.push_back ({ "bassline_heavy", 48000.0, 512, 0.5, veskand::scenes::heavyScene, true });
    list.push_back ({ "bassline_wheels", 48000.0, 512, 0.5, [] (VeskandAudioProcessor&) {}, true, {}, false, true });
    list.push_back ({ "bassline_modulated", 48000.0, 512, 0.5, veskand::scenes::modulatedScene, true, {}, true, false });
    list.push_back ({ "preset_acid_diode", 44100.0, 256, 0.4, preset ("acid_diode.xml"), true });
    list.push_back ({ "preset_reese_growl", 48000.0, 480, 0.4, preset ("reese_growl.xml"), false,
                      { note (0, 38), note (9000, 41), release (9100, 38), release (16000, 41) } });
    list.push_back ({ "preset_pluck_echo", 48000.0, 512, 0.6, preset ("pluck_echo.xml"), false,
                      { note (100, 57, 90), release (4000, 57), note (6000, 64, 60), release (9000, 64) } });
    list.push_back ({ "preset_motion_wobble", 96000.0, 1024, 0.3, preset ("motion_wobble.xml"), false,
                      { note (0, 36), release (24000, 36) } });
    list.push_back ({ "preset_pad_shimmer", 48000.0, 512, 0.5, preset ("pad_shimmer.xml"), false,
                      { note (0, 48), note (100, 55), release (12000, 48), release (12000, 55) } });

    list.push_back ({ "dense_modulation", 48000.0, 512, 0.5, denseModulation, false,
                      { note (0, 40, 110), move (2000, "macro1Value", 0.7f), midiAt (3000, juce::MidiMessage::controllerEvent (1, 1, 90)),
                        midiAt (4000, juce::MidiMessage::channelPressureChange (1, 70)), note (6000, 47, 40), release (6100, 40),
                        move (9000, "macro2Value", 1.0f), midiAt (10000, juce::MidiMessage::pitchWheel (1, 12000)), release (15000, 47),
                        note (18000, 35), release (22000, 35) } });

    // glides between held notes, an octave change under a held note, wheels; a route comes and
    // goes in a matrix that is otherwise empty
    list.push_back ({ "glide_and_wheels", 48000.0, 333, 0.5, [] (VeskandAudioProcessor& p)
                      {
                          veskand::scenes::clearModulation (p);
                          set (p, "mod3Target2Dest", 1.0f); // cutoff
                          set (p, "glideTime", 0.12f);
                          set (p, "legato", 1.0f);
                          set (p, "osc1DcwDepth", 0.4f);
                          set (p, "filterCutoff", 3000.0f);
                      }, false,
                      { note (0, 45), note (5000, 52), release (5000, 45), note (9000, 40), release (9001, 52),
                        move (7000, "mod3Source", 1.0f), move (7000, "mod3Target2Depth", 0.5f), move (11000, "mod3Source", 0.0f),
                        move (12000, "octave", 3.0f), midiAt (13000, juce::MidiMessage::pitchWheel (1, 2000)),
                        midiAt (15000, juce::MidiMessage::pitchWheel (1, 8192)), release (19000, 40) } });

    // switches moved while a note sounds: every fade of the section and the effects
    list.push_back ({ "switches_mid_note", 48000.0, 100, 0.5, [] (VeskandAudioProcessor& p)
                      {
                          set (p, "osc2Level", -6.0f);
                          set (p, "subLevel", -6.0f);
                          set (p, "drive", 10.0f);
                          set (p, "feedbackAmount", 0.3f);
                          set (p, "filterCutoff", 900.0f);
                          set (p, "filterReso", 0.5f);
                      }, false,
                      { note (0, 33), move (1500, "driveMode", 2.0f), move (2500, "filterModel", 1.0f), move (3500, "drivePosition", 1.0f),
                        move (3600, "drivePosition", 0.0f), move (4500, "subRouting", 1.0f), move (5500, "feedbackPosition", 1.0f),
                        move (6500, "osc1Wave", 4.0f), move (7000, "filterModel", 2.0f), move (7500, "mbdEnable", 1.0f),
                        move (7500, "mbdMidAmount", 12.0f), move (8500, "modFxEnable", 1.0f), move (9500, "postEqEnable", 1.0f),
                        move (9500, "postEqTilt", -4.0f), move (10500, "filterCutoff", 4000.0f), move (11500, "syncOsc2", 1.0f),
                        move (11500, "osc2Semitone", 7.0f), move (12500, "mode", 1.0f), move (13500, "delayEnable", 1.0f),
                        move (14500, "crushEnable", 1.0f), move (15500, "mbdEnable", 0.0f), move (16500, "filterEnabled", 0.0f),
                        move (17500, "modFxEnable", 0.0f), release (20000, 33) } });

    // the init sound after a stretch of silence, with the rack resting on it in between
    list.push_back ({ "silence_then_notes", 48000.0, 512, 0.4, [] (VeskandAudioProcessor&) {}, false,
                      { note (7000, 40), release (9000, 40), note (15000, 52), release (16000, 52) } });

    list.push_back ({ "wide_stereo", 48000.0, 512, 0.4, wideSound, false, { note (0, 43), release (15000, 43) } });

    // a long release, then the voice effects and the rack ringing out after the voice fell silent
    list.push_back ({ "long_release_tails", 48000.0, 512, 1.0, [] (VeskandAudioProcessor& p)
                      {
                          set (p, "ampRelease", 0.25f);
                          set (p, "modFxEnable", 1.0f);
                          set (p, "modFxFeedback", 0.6f);
                          set (p, "delayEnable", 1.0f);
                          set (p, "delayTimeMs", 90.0f);
                          set (p, "reverbEnable", 1.0f);
                          set (p, "postEqEnable", 1.0f);
                          set (p, "postEqNotchDepth", 0.8f);
                      }, false,
                      { note (0, 48), release (9600, 48) } });
    return list;
}

juce::AudioBuffer<float> render (const Scene& scene)
{
    VeskandAudioProcessor p;
    scene.setup (p);
    const bool crusherOff = environmentSays ("VESKAND_REFERENCE_CRUSHER_OFF");
    if (crusherOff)
        set (p, "crushEnable", 0.0f);
    p.setRateAndBufferSizeDetails (scene.rate, scene.block);
    p.prepareToPlay (scene.rate, scene.block);

    const auto length = (int) (scene.seconds * scene.rate);
    juce::AudioBuffer<float> out (2, length), block (2, scene.block);
    juce::MidiBuffer midi;
    veskand::scenes::BassLine line (scene.rate, scene.accents);
    veskand::scenes::WheelGestures wheels (scene.rate);

    for (int start = 0; start < length; start += scene.block)
    {
        const auto count = std::min (scene.block, length - start);
        block.setSize (2, count, false, false, true);
        midi.clear();
        if (scene.bassLine)
            line.fillBlock (midi, count);
        if (scene.wheels)
            wheels.addToBlock (midi, count);

        for (const auto& e : scene.events)
        {
            if (e.at < start || e.at >= start + count)
                continue;
            if (e.midi)
                midi.addEvent (*e.midi, e.at - start);
            else if (! (crusherOff && e.id == "crushEnable"))
                set (p, e.id, e.value);
        }

        p.processBlock (block, midi);
        for (int ch = 0; ch < 2; ++ch)
            out.copyFrom (ch, start, block, ch, 0, count);
    }
    return out;
}

void write (const juce::File& file, const juce::AudioBuffer<float>& audio, double rate)
{
    file.getParentDirectory().createDirectory();
    file.deleteFile();
    // as float: integer samples would add their own quantisation noise to quiet stretches
    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (new juce::FileOutputStream (file), rate, 2, 32, {}, 0));
    ASSERT_NE (writer, nullptr);
    writer->writeFromAudioSampleBuffer (audio, 0, audio.getNumSamples());
}

std::optional<juce::AudioBuffer<float>> read (const juce::File& file)
{
    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatReader> reader (wav.createReaderFor (new juce::FileInputStream (file), true));
    if (reader == nullptr)
        return std::nullopt;
    juce::AudioBuffer<float> audio ((int) reader->numChannels, (int) reader->lengthInSamples);
    reader->read (&audio, 0, audio.getNumSamples(), 0, true, true);
    return audio;
}

double energy (const juce::AudioBuffer<float>& a, int start, int count, const juce::AudioBuffer<float>* minus = nullptr)
{
    double sum = 0.0;
    for (int ch = 0; ch < a.getNumChannels(); ++ch)
        for (int i = start; i < start + count; ++i)
        {
            const double d = (double) a.getSample (ch, i) - (minus != nullptr ? (double) minus->getSample (ch, i) : 0.0);
            sum += d * d;
        }
    return sum;
}

double db (double ratio) { return 10.0 * std::log10 (std::max (ratio, 1.0e-30)); }

class ReferenceRender : public ::testing::TestWithParam<Scene>
{
};
} // namespace

TEST_P (ReferenceRender, StaysOnItsReference)
{
    const auto& scene = GetParam();
    const auto file = referenceFile (scene);
    const auto audio = render (scene);
    ASSERT_GT (audio.getMagnitude (0, audio.getNumSamples()), 1.0e-3f) << scene.name << " renders silence";

    if (environmentSays ("VESKAND_WRITE_REFERENCE_RENDERS"))
    {
        write (file, audio, scene.rate);
        GTEST_SKIP() << "wrote " << file.getFullPathName();
    }

    const auto reference = read (file);
    ASSERT_TRUE (reference.has_value()) << "no reference render at " << file.getFullPathName();
    ASSERT_EQ (reference->getNumSamples(), audio.getNumSamples());
    ASSERT_EQ (reference->getNumChannels(), 2);

    const auto whole = energy (*reference, 0, audio.getNumSamples());
    const auto wholeErrorDb = db (energy (audio, 0, audio.getNumSamples(), &*reference) / whole);
    EXPECT_LT (wholeErrorDb, -90.0) << scene.name;
    RecordProperty ("differenceDb", juce::String (wholeErrorDb, 1).toStdString());

    // a fault in a short stretch must not hide in the energy of the whole render: every stretch is
    // held against its own level (or a thousandth of the average one, in near silence)
    constexpr int stretch = 2048;
    for (int start = 0; start + stretch <= audio.getNumSamples(); start += stretch)
    {
        const auto local = std::max (energy (*reference, start, stretch), 1.0e-3 * whole * stretch / audio.getNumSamples());
        const auto errorDb = db (energy (audio, start, stretch, &*reference) / local);
        ASSERT_LT (errorDb, -90.0) << scene.name << " from sample " << start;
    }
}

INSTANTIATE_TEST_SUITE_P (Scenes, ReferenceRender, ::testing::ValuesIn (scenes()),
                          [] (const ::testing::TestParamInfo<Scene>& info) { return std::string (info.param.name); });
