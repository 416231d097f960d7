/*
 * Defines the option texts as global string arrays, in which a text's position is its stored
 * value. They are built during static initialisation, so a global in another source file can't
 * rely on them in its constructor. The same text can sit at different positions in two lists, so
 * an index means something only together with its own list.
 */
#include "processor/ChoiceLists.h"

namespace ParameterChoiceLists
{
const juce::StringArray waveChoices { "saw", "square", "pulse", "sinepulse", "halfsine", "ressaw", "restriangle", "restrapezoid", "pwm", "respulse" };
const juce::StringArray detuneModeChoices { "ct", "hz" };
const juce::StringArray oscRelationChoices { "free", "edit", "follow" };
const juce::StringArray subModeChoices { "sine", "pd" };
// The octave is the index minus 2: index 2 is "0" and index 3 is "+1". The same holds for
// octaveChoices.
const juce::StringArray subOctaveChoices { "-2", "-1", "0", "+1", "+2" };
const juce::StringArray subRoutingChoices { "drive blend", "clean post" };
const juce::StringArray noiseColourChoices { "white", "pink", "brown" };
const juce::StringArray modeChoices { "mix", "ring" };
const juce::StringArray driveModeChoices { "soft", "diode", "fold" };
const juce::StringArray drivePositionChoices { "pre filter", "post filter" };
const juce::StringArray feedbackPositionChoices { "pre drive", "post filter" };
const juce::StringArray filterModelChoices { "ladder", "diode", "state", "phase" };
const juce::StringArray phaseModeChoices { "free", "1st", "per" };
const juce::StringArray stereoModeChoices { "wide", "mono" };
const juce::StringArray octaveChoices { "-2", "-1", "0", "+1", "+2" };
const juce::StringArray lfoShapeChoices { "sine", "tri", "sqr", "s&h" };
const juce::StringArray lfoSyncChoices { "free", "sync" };
const juce::StringArray lfoRetrigChoices { "free", "retrig" };
// The leading "follow" puts the other modes one place later than in driveModeChoices: "diode" is 2
// here and 1 there.
const juce::StringArray mbdModeChoices { "follow", "soft", "diode", "fold" };
const juce::StringArray modFxModeChoices { "chorus", "flanger", "phaser" };
const juce::StringArray delayModeChoices { "stereo", "ping-pong" };
const juce::StringArray crushDitherChoices { "off", "tpdf" };
// The entries are a semitone apart, so the index is the distance above c: "g" is 7.
const juce::StringArray keyRootChoices { "c", "c#", "d", "d#", "e", "f", "f#", "g", "g#", "a", "a#", "b" };
const juce::StringArray keyScaleChoices { "chromatic", "major", "minor", "harm minor", "dorian", "phrygian",
                                          "lydian", "mixolydian", "locrian", "pent major", "pent minor", "blues" };
const juce::StringArray performModeChoices { "off", "sequencer", "arp" };
const juce::StringArray holdReleaseChoices { "stop", "finish loop", "latch" };
// "1/32" has no "t" partner, so the list ends on an even index, 6.
const juce::StringArray divisionChoices { "1/4", "1/4t", "1/8", "1/8t", "1/16", "1/16t", "1/32" };
const juce::StringArray arpModeChoices { "up", "down", "up-down", "random", "as played" };
const juce::StringArray modModeChoices { "up", "down", "bidir", "abs" };
const juce::StringArray modCurveChoices { "lin", "exp" };

// The macros are 13 to 16 here but 51 to 54 in modDestinationChoices, so an index can't be carried
// from one list to the other.
const juce::StringArray modSourceChoices {
    "off", "velocity", "key", "mod wheel", "aftertouch", "lfo 1", "dcw env osc 1", "dcw env osc 2", "filter env",
    "amp env", "note random", "smooth random", "beat phase", "macro 1", "macro 2", "macro 3", "macro 4"
};

// The number after a row is the index of its first entry, so "phase mix" is 25 + 1 = 26 and the
// last entry is 58. Entries of one oscillator are not adjacent: "osc2 level" is 9, "osc2 semi" 57.
// A comma lost between two texts would still compile, joining them and moving the later indices
// down by one.
const juce::StringArray modDestinationChoices {
    "off",          "cutoff",         "drive",        "amp",          "osc1 dcw",     // 0
    "osc2 dcw",     "sub level",      "pitch",        "osc1 level",   "osc2 level",   // 5
    "osc2 detune",  "osc2 detune hz", "osc2 phase",   "sub dcw",      "resonance",    // 10
    "filter env",   "drift",          "lfo1 rate",    "lfo1 depth",   "output",       // 15
    "noise level",  "osc1 pw",        "osc2 pw",      "pd morph",     "reese beat",   // 20
    "reese spread", "phase mix",      "phase notch",  "feedback",     "mbd low",      // 25
    "mbd mid",      "mbd high",       "modfx rate",   "modfx depth",  "eq notch hz",  // 30
    "osc1 dcw atk", "osc1 dcw dec",   "osc1 dcw sus", "osc1 dcw rel", "osc2 dcw atk", // 35
    "osc2 dcw dec", "osc2 dcw sus",   "osc2 dcw rel", "amp atk",      "amp dec",      // 40
    "amp sus",      "amp rel",        "filter atk",   "filter dec",   "filter sus",   // 45
    "filter rel",   "macro 1",        "macro 2",      "macro 3",      "macro 4",      // 50
    "osc1 semi",    "osc1 fine",      "osc2 semi",    "osc2 fine"                     // 55
};
} // namespace ParameterChoiceLists
