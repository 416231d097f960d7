/*
 * Builds the parameter list that a juce::AudioProcessorValueTreeState is constructed from.
 * createParameterLayout drives one LayoutBuilder through three stages: the hand-written
 * parameters, the looped mod and macro families, then the limiter. Each push_back takes the next
 * index, so the sequence of calls is itself the numbering (0 to 137, 138 to 357, 358 to 360), and
 * moving a call renumbers what follows it. The builder owns the objects until the final statement
 * moves them into the returned layout. Ranges come from linear, stepped and logRange, which differ
 * in snapping and in how slider travel is spread.
 */
#include "processor/ParameterLayout.h"

#include "processor/ChoiceLists.h"
#include "processor/ParameterClasses.h"

namespace veskand::params
{
namespace
{
using namespace ParameterChoiceLists;
using Range = juce::NormalisableRange<float>;

// Interval 0 leaves the value continuous, and skew 1 spreads it evenly over the slider.
Range linear (float min, float max) { return { min, max, 0.0f, 1.0f }; }
// Interval 1 snaps to whole steps counted from min, so 2.6 becomes 3; the value is still held as a
// float.
Range stepped (float min, float max) { return { min, max, 1.0f, 1.0f }; }

// Collects the parameters in layout order; every parameter carries version hint 1 unless told.
struct LayoutBuilder
{
    std::vector<std::unique_ptr<juce::RangedAudioParameter>> parameters;

    // An id has to be unique across the whole layout, since the value tree state looks parameters
    // up by it.
    void flag (const juce::String& id, const juce::String& name, bool defaultValue)
    {
        parameters.push_back (std::make_unique<B> (juce::ParameterID { id, 1 }, name, defaultValue));
    }

    // defaultIndex counts from 0 into list, so reordering a choice list changes which entry the
    // default picks.
    void choice (const juce::String& id, const juce::String& name, const juce::StringArray& list, int defaultIndex)
    {
        parameters.push_back (std::make_unique<C> (juce::ParameterID { id, 1 }, name, list, defaultIndex));
    }

    // JUCE uses the version hint to order parameters in Audio Unit builds, so changing it for an
    // existing id can move that parameter there.
    void number (const juce::String& id, const juce::String& name, Range range, float defaultValue, int versionHint = 1)
    {
        parameters.push_back (std::make_unique<P> (juce::ParameterID { id, versionHint }, name, range, defaultValue));
    }

    // Joins the prefix with four fixed suffixes, so "osc1Dcw" yields osc1DcwAttack, osc1DcwDecay,
    // osc1DcwSustain and osc1DcwRelease, in that index order. The three times share one skewed
    // range whose slider middle is about 0.089 (the root of 0.001 * 8); sustain is a level and
    // stays linear.
    void envelope (const juce::String& idPrefix, const juce::String& namePrefix, float attack, float decay, float sustain, float release)
    {
        number (idPrefix + "Attack", namePrefix + " attack", logRange (0.001f, 8.0f), attack);
        number (idPrefix + "Decay", namePrefix + " decay", logRange (0.001f, 8.0f), decay);
        number (idPrefix + "Sustain", namePrefix + " sustain", linear (0.0f, 1.0f), sustain);
        number (idPrefix + "Release", namePrefix + " release", logRange (0.001f, 8.0f), release);
    }
};

// Spelled as UTF-8 bytes and read with fromUTF8, because juce::String's plain char constructor
// expects ASCII.
juce::String arrow() { return juce::String::fromUTF8 ("\xe2\x86\x92"); }

// An envelope call counts for four of the 138 entries added here, so a new plain line raises
// numParameters by one and a new envelope by four.
void addFixedParameters (LayoutBuilder& p)
{
    // oscillator 1
    p.choice ("osc1Wave", "osc 1 wave", waveChoices, 0);
    p.number ("osc1DcwDepth", "osc 1 dcw", linear (0, 1), 0);
    p.envelope ("osc1Dcw", "osc 1 dcw", 0.005f, 0.5f, 0.8f, 0.3f);
    p.number ("osc1Level", "osc 1 level", linear (-90, 6), 0);
    p.number ("osc1PulseWidth", "osc 1 pw", linear (0.05f, 0.95f), 0.5f);
    p.number ("osc1Semitone", "osc 1 semitone", stepped (-24, 24), 0);
    p.number ("osc1Fine", "osc 1 fine", stepped (-50, 50), 0);
    p.flag ("syncOsc1", "osc 1 sync", false);

    // oscillator 2 and the link between the two
    p.choice ("osc2Wave", "osc 2 wave", waveChoices, 0);
    p.number ("osc2DcwDepth", "osc 2 dcw", linear (0, 1), 0);
    p.envelope ("osc2Dcw", "osc 2 dcw", 0.005f, 0.5f, 0.8f, 0.3f);
    // Starts at the bottom of its range, whereas osc 1 starts at 0, so the two level defaults
    // differ on purpose of range end: -90 against 0.
    p.number ("osc2Level", "osc 2 level", linear (-90, 6), -90);
    p.number ("osc2Detune", "osc 2 detune", linear (-100, 100), 0);
    p.number ("osc2DetuneHz", "osc 2 detune hz", linear (-20, 20), 0);
    p.choice ("detuneMode", "detune mode", detuneModeChoices, 0);
    p.number ("osc2PhaseOffset", "osc 2 phase", linear (-180, 180), 0);
    p.number ("osc2PulseWidth", "osc 2 pw", linear (0.05f, 0.95f), 0.5f);
    p.number ("osc2Semitone", "osc 2 semitone", stepped (-24, 24), 0);
    p.number ("osc2Fine", "osc 2 fine", stepped (-50, 50), 0);
    p.flag ("syncOsc2", "osc 2 sync", false);
    p.choice ("oscRelation", "osc relation", oscRelationChoices, 0);
    p.number ("oscDrift", "drift", linear (0, 1), 0);

    // sub oscillator
    p.choice ("subMode", "sub mode", subModeChoices, 0);
    p.choice ("subWave", "sub wave", waveChoices, 0);
    p.choice ("subOctave", "sub octave", subOctaveChoices, 1);
    p.number ("subSemitone", "sub semitone", stepped (-12, 12), 0);
    p.number ("subFine", "sub fine", stepped (-50, 50), 0);
    p.number ("subDcwDepth", "sub dcw", linear (0, 1), 0);
    // The floor is -120, so the default of -90 is not the lowest setting, unlike for osc 2 and
    // noise.
    p.number ("subLevel", "sub", linear (-120, 0), -90);
    p.number ("subDriveSend", "sub drive send", linear (0, 1), 1);
    p.choice ("subRouting", "sub routing", subRoutingChoices, 0);

    // noise
    p.number ("noiseLevel", "noise level", linear (-90, 0), -90);
    p.choice ("noiseColour", "noise colour", noiseColourChoices, 0);
    p.number ("noiseRouting", "noise routing", linear (0, 1), 0);

    // oscillator combine and drive
    p.choice ("mode", "mode", modeChoices, 0);
    p.number ("driveMix", "drive mix", linear (0, 1), 1);
    p.number ("drive", "drive", linear (0, 24), 0);
    // The arrow appears in the display name only; the id stays plain ASCII.
    p.number ("velToDrive", "vel" + arrow() + "drive", linear (0, 1), 0);
    p.number ("driveGain", "drive makeup", linear (-12, 24), 0);
    p.flag ("driveAutoMakeup", "auto makeup", false);
    p.choice ("driveMode", "drive mode", driveModeChoices, 0);
    p.choice ("drivePosition", "drive position", drivePositionChoices, 0);

    // feedback
    p.number ("feedbackAmount", "feedback", linear (0, 1), 0);
    p.number ("feedbackTone", "feedback tone", logRange (80, 12000), 2500);
    p.choice ("feedbackPosition", "feedback position", feedbackPositionChoices, 0);

    // filter
    p.flag ("filterEnabled", "filter enabled", true);
    p.number ("filterCutoff", "cutoff", logRange (20, 20000), 20000);
    p.number ("filterReso", "resonance", linear (0, 1), 0);
    p.number ("filterEnvAmount", "env amount", linear (-48, 48), 0);
    p.number ("velToFilterEnv", "vel" + arrow() + "filter", linear (0, 1), 0);
    p.choice ("filterModel", "filter model", filterModelChoices, 0);
    p.number ("phaseMix", "phase mix", linear (0, 1), 0.5f);
    p.number ("phaseStereo", "phase stereo", linear (0, 1), 0);
    p.number ("phaseNotch", "phase notch", linear (0, 1), 1);

    // envelopes
    p.envelope ("filter", "filter", 0.005f, 0.5f, 0.6f, 0.3f);
    p.envelope ("amp", "amp", 0.005f, 0.1f, 1.0f, 0.2f);

    // voice
    p.number ("glideTime", "glide", logRange (0, 2), 0);
    p.flag ("legato", "legato", false);
    p.choice ("phaseMode", "phase", phaseModeChoices, 2);
    p.choice ("stereoMode", "stereo", stereoModeChoices, 1);
    p.number ("stereoWidth", "stereo width", linear (0, 1), 0);
    p.choice ("octave", "octave", octaveChoices, 2);
    p.number ("reeseBeat", "beat", linear (0, 20), 0);
    p.number ("reeseSpread", "spread", linear (0, 1), 0);
    p.flag ("reeseLock", "lock", false);
    p.number ("pdMorphAmount", "pd morph", linear (0, 1), 0);
    p.flag ("monoLowEnabled", "mono low", true);
    p.number ("monoLowFreq", "mono low freq", logRange (40, 300), 120);
    p.number ("outputGain", "output", linear (-60, 6), -6);

    // LFO
    p.number ("lfo1Rate", "lfo 1 rate", logRange (0.05f, 20), 1);
    p.number ("lfo1Depth", "lfo 1 depth", linear (0, 1), 0);
    p.choice ("lfo1Shape", "lfo 1 shape", lfoShapeChoices, 0);
    p.choice ("lfo1Sync", "lfo 1 sync", lfoSyncChoices, 0);
    p.number ("lfoSyncBpm", "sync bpm", linear (40, 240), 120);
    p.number ("lfo1Phase", "lfo 1 phase", linear (-180, 180), 0);
    p.choice ("lfo1Retrig", "lfo 1 retrig", lfoRetrigChoices, 0);

    // multiband drive
    p.flag ("mbdEnable", "mb drive on", false);
    p.number ("mbdMix", "mb drive mix", linear (0, 1), 1);
    p.number ("mbdLowAmount", "mb low", linear (0, 24), 0);
    p.number ("mbdMidAmount", "mb mid", linear (0, 24), 0);
    p.number ("mbdHighAmount", "mb high", linear (0, 24), 0);
    // The low crossover ends at 600 and the high one starts at 800, so no pair of settings can put
    // them in the wrong order. Keep that gap when changing either range.
    p.number ("mbdLowCross", "mb low xover", logRange (60, 600), 200);
    p.number ("mbdHighCross", "mb high xover", logRange (800, 8000), 2200);
    p.choice ("mbdLowMode", "mb low mode", mbdModeChoices, 0);
    p.choice ("mbdMidMode", "mb mid mode", mbdModeChoices, 0);
    p.choice ("mbdHighMode", "mb high mode", mbdModeChoices, 0);

    // modulation effect
    p.flag ("modFxEnable", "mod fx on", false);
    p.choice ("modFxMode", "mod fx mode", modFxModeChoices, 0);
    p.number ("modFxRate", "mod fx rate", logRange (0.05f, 8), 0.6f);
    p.number ("modFxDepth", "mod fx depth", linear (0, 1), 0.5f);
    // The upper bound stops short of 1, as it does for delayFeedback and reverbDecay.
    p.number ("modFxFeedback", "mod fx fdbk", linear (0, 0.95f), 0);
    p.number ("modFxMix", "mod fx mix", linear (0, 1), 0.5f);

    // post EQ
    p.flag ("postEqEnable", "post eq on", false);
    p.number ("postEqTilt", "tilt", linear (-12, 12), 0);
    p.number ("postEqNotchHz", "notch hz", logRange (80, 8000), 800);
    p.number ("postEqNotchDepth", "notch depth", linear (0, 1), 0);

    // delay
    p.flag ("delayEnable", "delay on", false);
    p.choice ("delayPingPong", "delay mode", delayModeChoices, 0);
    p.number ("delayTimeMs", "delay time", logRange (1, 1500), 250);
    p.number ("delayFeedback", "delay fdbk", linear (0, 0.95f), 0.4f);
    p.number ("delayTone", "delay tone", logRange (200, 20000), 6000);
    p.number ("delayMix", "delay mix", linear (0, 1), 0.3f);

    // reverb
    p.flag ("reverbEnable", "reverb on", false);
    p.number ("reverbPredelayMs", "reverb predelay", linear (0, 200), 10);
    p.number ("reverbBandwidth", "reverb bandwidth", linear (0, 1), 0.7f);
    p.number ("reverbDecay", "reverb decay", linear (0, 0.95f), 0.6f);
    p.number ("reverbDamping", "reverb damping", linear (0, 1), 0.4f);
    p.number ("reverbMix", "reverb mix", linear (0, 1), 0.25f);

    // bit crusher
    p.flag ("crushEnable", "crush on", false);
    p.number ("crushBits", "crush bits", linear (4, 16), 12);
    p.number ("crushRateHz", "crush rate", logRange (100, 96000), 22050);
    p.number ("crushJitter", "crush jitter", linear (0, 1), 0);
    p.choice ("crushDither", "crush dither", crushDitherChoices, 0);
    p.number ("crushMix", "crush mix", linear (0, 1), 0.5f);

    // key, scale and performance
    p.choice ("keyRoot", "key", keyRootChoices, 0);
    p.choice ("keyScale", "scale", keyScaleChoices, 0);
    p.choice ("performMode", "perform mode", performModeChoices, 0);
    p.choice ("holdReleaseMode", "hold release", holdReleaseChoices, 0);
    p.flag ("seqRetrigger", "seq retrigger", false);
    p.number ("patternRoot", "pattern root", stepped (0, 127), 60);
    // Index 4 is the division that PerformSequencer::divisionBeats turns into a quarter of a beat.
    p.choice ("patternSyncDiv", "pattern division", divisionChoices, 4);
    p.choice ("arpMode", "arp mode", arpModeChoices, 0);
    p.choice ("arpRate", "arp rate", divisionChoices, 4);
    // The octave, gate and swing ranges match the clamps in PerformSequencer::runArpeggiator, so
    // widening one here also needs the clamp there widened.
    p.number ("arpOctaves", "arp octaves", stepped (1, 4), 1);
    p.number ("arpGate", "arp gate", linear (0.05f, 1), 0.5f);
    p.number ("arpSwing", "arp swing", linear (0, 0.75f), 0);
}

// One default assignment of a macro target, copied into the defaults of its Dest and Depth
// parameters.
struct MacroRoute
{
    // Index into modDestinationChoices; inserting an entry in that list silently points these
    // defaults elsewhere.
    int destination;
    // Has to lie within -1 to 1, the range of the Depth parameters; a negative depth such as -0.4
    // is allowed.
    float depth;
};

// The routes each macro carries in a fresh instrument (targets 5 to 8 are off).
constexpr MacroRoute defaultMacroRoutes[4][4] = {
    { { 2, 0.35f }, { 15, 0.25f }, { 14, 0.18f }, { 30, 0.22f } },  // GROW: drive, filter env, resonance, mbd mid
    { { 16, 0.4f }, { 18, 0.25f }, { 17, 0.2f }, { 33, 0.22f } },   // MOTION: drift, lfo1 depth, lfo1 rate, modfx depth
    { { 1, -0.4f }, { 6, 0.35f }, { 13, 0.2f }, { 29, 0.22f } },    // WEIGHT: cutoff, sub level, sub dcw, mbd low
    { { 20, 0.55f }, { 1, 0.18f }, { 4, 0.14f }, { 34, 0.18f } },   // AIR: noise level, cutoff, osc1 dcw, eq notch hz
};

// Adds 220 entries: 4 macro values, 8 slots of 19 (source, mode, curve and 8 Dest/Depth pairs) and
// 4 macros of 16. The loop counters start at 1 because they become part of the ids.
void addGeneratedFamilies (LayoutBuilder& p)
{
    // These four are the entries that pass version hint 2.
    for (int k = 1; k <= 4; ++k)
        p.number ("macro" + juce::String (k) + "Value", "macro " + juce::String (k) + " value", linear (0, 1), 0, 2);

    for (int i = 1; i <= 8; ++i)
    {
        const auto slot = juce::String (i);
        // Slot 1 alone starts on source index 1; the others start on index 0.
        p.choice ("mod" + slot + "Source", "mod " + slot + " src", modSourceChoices, i == 1 ? 1 : 0);
        p.choice ("matrix" + slot + "Mode", "mod " + slot + " mode", modModeChoices, 0);
        p.choice ("matrix" + slot + "Curve", "mod " + slot + " curve", modCurveChoices, 0);
        for (int j = 1; j <= 8; ++j)
        {
            const auto target = juce::String (j);
            // Only mod1Target1 starts with a route, destination 3 at depth 0.5; the other 63 start
            // at destination 0 and depth 0.
            const bool firstRoute = (i == 1 && j == 1);
            p.choice ("mod" + slot + "Target" + target + "Dest", "mod " + slot + " target " + target + " dst",
                      modDestinationChoices, firstRoute ? 3 : 0);
            p.number ("mod" + slot + "Target" + target + "Depth", "mod " + slot + " target " + target + " depth",
                      linear (-1, 1), firstRoute ? 0.5f : 0.0f);
        }
    }

    // Kept apart from the macro value loop above: merging the two would shift the indices of the
    // mod slots, which lie between them.
    for (int k = 1; k <= 4; ++k)
    {
        const auto macro = juce::String (k);
        for (int j = 1; j <= 8; ++j)
        {
            const auto target = juce::String (j);
            // The table has four columns, so targets 5 to 8 must not index it and get an empty
            // route instead. Macro 3, target 1 reads row 2, column 0: destination 1, depth -0.4.
            const auto route = j <= 4 ? defaultMacroRoutes[k - 1][j - 1] : MacroRoute { 0, 0.0f };
            p.choice ("macro" + macro + "Target" + target + "Dest", "macro " + macro + " target " + target + " dst",
                      modDestinationChoices, route.destination);
            p.number ("macro" + macro + "Target" + target + "Depth", "macro " + macro + " target " + target + " depth",
                      linear (-1, 1), route.depth);
        }
    }
}
} // namespace

// Expects min below max, since equal positive bounds would divide by zero.
juce::NormalisableRange<float> logRange (float min, float max)
{
    if (min > 0.0f && max > 0.0f)
    {
        // middle is where the geometric mean falls as a fraction of the span, and the skew is the
        // exponent that maps it to 0.5. For 20 to 20000 the mean is about 632, the fraction about
        // 0.031 and the skew about 0.2.
        const auto middle = (std::sqrt (min * max) - min) / (max - min);
        return { min, max, 0.0f, std::log (0.5f) / std::log (middle) };
    }
    // A skew below 1 still gives the low end more of the travel.
    return { min, max, 0.0f, 0.4f };
}

juce::AudioProcessorValueTreeState::ParameterLayout createParameterLayout()
{
    LayoutBuilder builder;
    // Only spares reallocations; the vector would grow past this count without complaint.
    builder.parameters.reserve (numParameters);
    addFixedParameters (builder);
    addGeneratedFamilies (builder);
    builder.flag ("limiterEnable", "limiter on", true);
    builder.number ("limiterCeilingDb", "limiter ceiling", linear (-12, 0), -0.3f);
    builder.number ("limiterReleaseMs", "limiter release", linear (10, 500), 80);
    // Checks in debug builds that the calls above and numParameters agree; adding or removing a
    // parameter means changing both.
    jassert ((int) builder.parameters.size() == numParameters);
    // Move iterators are required because unique_ptr cannot be copied; the builder is left holding
    // null pointers.
    return { std::make_move_iterator (builder.parameters.begin()), std::make_move_iterator (builder.parameters.end()) };
}
} // namespace veskand::params
