/*
 * Looks up what a modulation destination is called and where it stands, from one fixed table.
 * Title, order and card go through the same linear search, so a row added or moved changes them
 * together. The search compares ids, not positions, so the rows can follow the cards rather than
 * the numbering of the destinations. An id without a row is an ordinary answer: empty text, or the
 * place after the last row.
 */
#include "ui/matrix/DestinationNames.h"

#include "dsp/modulation/ModulationTypes.h"

namespace veskand::ui::matrix
{
namespace
{
using D = dsp::ModDestination;

// clang-format off
const std::vector<DestinationName> table {
    { (int) D::osc1Dcw,      "Osc 1",      "shape" },
    { (int) D::osc1Level,    "Osc 1",      "level" },
    { (int) D::osc1Semi,     "Osc 1",      "semitone" },
    { (int) D::osc1Fine,     "Osc 1",      "fine" },
    { (int) D::osc1Pw,       "Osc 1",      "pulse width" },
    { (int) D::osc1DcwAtk,   "Osc 1",      "DCW attack" },
    { (int) D::osc1DcwDec,   "Osc 1",      "DCW decay" },
    { (int) D::osc1DcwSus,   "Osc 1",      "DCW sustain" },
    { (int) D::osc1DcwRel,   "Osc 1",      "DCW release" },
    { (int) D::osc2Detune,   "Osc link",   "detune" },
    { (int) D::osc2DetuneHz, "Osc link",   "detune" },   // the same knob, in hertz
    { (int) D::drift,        "Osc link",   "drift" },
    { (int) D::osc2Phase,    "Osc link",   "phase" },
    { (int) D::pdMorph,      "Osc link",   "morph" },
    { (int) D::osc2Dcw,      "Osc 2",      "shape" },
    { (int) D::osc2Level,    "Osc 2",      "level" },
    { (int) D::osc2Semi,     "Osc 2",      "semitone" },
    { (int) D::osc2Fine,     "Osc 2",      "fine" },
    { (int) D::osc2Pw,       "Osc 2",      "pulse width" },
    { (int) D::osc2DcwAtk,   "Osc 2",      "DCW attack" },
    { (int) D::osc2DcwDec,   "Osc 2",      "DCW decay" },
    { (int) D::osc2DcwSus,   "Osc 2",      "DCW sustain" },
    { (int) D::osc2DcwRel,   "Osc 2",      "DCW release" },
    { (int) D::subLevel,     "Sub",        "level" },
    { (int) D::noiseLevel,   "Noise",      "level" },
    { (int) D::cutoff,       "Filter",     "cutoff" },
    { (int) D::resonance,    "Filter",     "resonance" },
    { (int) D::phaseMix,     "Filter",     "phase mix" },
    { (int) D::phaseNotch,   "Filter",     "phase depth" },
    { (int) D::filterEnv,    "Filter env", "amount" },
    { (int) D::filterAtk,    "Filter env", "attack" },
    { (int) D::filterDec,    "Filter env", "decay" },
    { (int) D::filterSus,    "Filter env", "sustain" },
    { (int) D::filterRel,    "Filter env", "release" },
    { (int) D::ampAtk,       "Amp env",    "attack" },
    { (int) D::ampDec,       "Amp env",    "decay" },
    { (int) D::ampSus,       "Amp env",    "sustain" },
    { (int) D::ampRel,       "Amp env",    "release" },
    { (int) D::drive,        "Drive",      "amount" },
    { (int) D::feedback,     "Drive",      "feedback" },
    { (int) D::lfo1Rate,     "LFO",        "rate" },
    { (int) D::lfo1Depth,    "LFO",        "depth" },
    { (int) D::mbdLow,       "Multiband",  "low drive" },
    { (int) D::mbdMid,       "Multiband",  "mid drive" },
    { (int) D::mbdHigh,      "Multiband",  "high drive" },
    { (int) D::modfxRate,    "Mod FX",     "rate" },
    { (int) D::modfxDepth,   "Mod FX",     "depth" },
    { (int) D::eqNotchHz,    "Post EQ",    "notch" },
};
// clang-format on

const DestinationName* find (int destination)
{
    // The scan stops at the first match, so a second row with the same id would never be found.
    for (const auto& row : table)
        if (row.destination == destination)
            return &row;
    return nullptr;
}
} // namespace

// Hands out the table itself, not a copy. It is filled during static initialisation, so a static
// initialiser in another source file must not count on it.
const std::vector<DestinationName>& destinationNames() { return table; }

juce::String destinationTitle (int destination)
{
    // The card becomes a juce::String first because two plain char pointers cannot be added;
    // osc1Level gives "Osc 1 level".
    if (const auto* row = find (destination))
        return juce::String (row->card) + " " + row->control;
    return {};
}

int destinationOrder (int destination)
{
    const auto* row = find (destination);
    // The row points into the vector's contiguous storage, so subtracting data() gives its index:
    // cutoff is the 26th row and yields 25. An id with no row yields the table's size, 48, so such
    // ids tie with each other and sort last.
    return row != nullptr ? (int) (row - table.data()) : (int) table.size();
}

juce::String destinationCard (int destination)
{
    const auto* row = find (destination);
    return row != nullptr ? juce::String (row->card) : juce::String();
}
} // namespace veskand::ui::matrix
