/*
 * Builds the filter card's controls, binds them to parameter ids and modulation destinations, and
 * places them for the current size. The constructor makes the children, then calls
 * updatePhaseControls, which tick repeats afterwards to follow the chosen model. That method keeps
 * phaseControlsShown, the one flag the knob row's layout depends on, and calls resized only when
 * the flag flips. resized splits the content into two columns and hands the band under the strip
 * to layoutKnobRow, which takes its sizes from knobRowMetrics. The static text functions are
 * passed to the knobs as formatters and use no panel state.
 */
#include "ui/widgets/VoiceFilterPanel.h"

#include "dsp/modulation/ModulationTypes.h"
#include "processor/VeskandAudioProcessor.h"
#include "ui/ControlSurfaces.h"
#include "ui/ValueFormatters.h"
#include "ui/matrix/ControlWiring.h"
#include "ui/widgets/BoundKnob.h"
#include "ui/widgets/PreviewValues.h"

#include <cmath>

namespace veskand::ui::widgets
{
using dsp::ModDestination;
using varrin::widgets::Knob;

namespace
{
constexpr double kiloFrom = 1000.0;
const char* const modelNames[] = { "LADDER", "DIODE", "STATE", "PHASE" };
} // namespace

// Rounds to the nearest index and clamps it to the table: 1.6 gives 2, "STATE", and 7 gives 3,
// "PHASE".
juce::String VoiceFilterPanel::modelName (double value)
{
    return modelNames[juce::jlimit (0, 3, juce::roundToInt (value))];
}

// The absolute value picks the unit, so the switch to kHz lies at the same distance on both sides
// of zero: 440.4 gives "440 Hz", 2000 gives "2.0 kHz".
juce::String VoiceFilterPanel::frequencyText (double hz)
{
    if (std::abs (hz) < kiloFrom)
        return juce::String (juce::roundToInt (hz)) + " Hz";
    return juce::String (hz / kiloFrom, 1) + " kHz";
}

juce::String VoiceFilterPanel::percentText (double value) { return juce::String (juce::roundToInt (value * 100.0)) + " %"; }

// Rounded before the sign is chosen, so a value that shows as zero carries no sign.
juce::String VoiceFilterPanel::signedDecibelText (double dB)
{
    // Scaling by ten makes std::round work on the first decimal: -6.46 becomes -64.6, then -65,
    // then -6.5.
    return formatSignedValue (std::round (dB * 10.0) / 10.0, 1, true, false) + " dB";
}

VoiceFilterPanel::VoiceFilterPanel (juce::AudioProcessorValueTreeState& parameters, VeskandAudioProcessor& processor)
    : varrin::widgets::BypassablePanel ("FILTER"), varrin::widgets::FrameClock::Client (*this, timerHz), tree (parameters)
{
    applyHierarchyTier (*this, HierarchyTier::primary);

    strip = std::make_unique<FilterResponseStrip> (tree);
    envelope = std::make_unique<AdsrEnvelopeEditor> (tree, "filterAttack", "filterDecay", "filterSustain", "filterRelease");
    for (auto* c : std::initializer_list<juce::Component*> { strip.get(), envelope.get() })
    {
        addAndMakeVisible (c);
        addDimmableChild (*c);
    }
    // The envelope editor owns these four knobs, so they are only wired for modulation here, under
    // the same ids the editor was given above.
    matrix::wireKnob (envelope->attackKnob(), processor, "filterAttack", (int) ModDestination::filterAtk);
    matrix::wireKnob (envelope->decayKnob(), processor, "filterDecay", (int) ModDestination::filterDec);
    matrix::wireKnob (envelope->sustainKnob(), processor, "filterSustain", (int) ModDestination::filterSus);
    matrix::wireKnob (envelope->releaseKnob(), processor, "filterRelease", (int) ModDestination::filterRel);

    enableChip = installEnableControl (tree, "filterEnabled", "Filter enabled", "Filter enabled", enableChipWidth);

    // Each row refers to the member pointer itself, so the loop below fills the panel's own knobs.
    // MODEL names no modulation destination and keeps BoundKnob's default.
    struct
    {
        std::unique_ptr<Knob>& knob;
        BoundKnob spec;
    } rows[] = {
        { modelKnob, { "MODEL", "Filter model", "filterModel", modelName } },
        { cutoffKnob, { "CUTOFF", "Filter cutoff", "filterCutoff", frequencyText, (int) ModDestination::cutoff } },
        { resonanceKnob, { "RESO", "Filter resonance", "filterReso", percentText, (int) ModDestination::resonance } },
        { phaseKnob, { "PHASE", "Phase mix", "phaseMix", percentText, (int) ModDestination::phaseMix } },
    };
    for (auto& row : rows)
    {
        row.knob = makeBoundKnob (tree, processor, row.spec);
        addAndMakeVisible (*row.knob);
        addDimmableChild (*row.knob);
    }

    // the phase depth stays bound and takes modulation, but has no place on the card
    depthField = std::make_unique<varrin::widgets::ScrubField> (2, false);
    depthField->setLabel ("DEPTH");
    depthField->setAccessibleTitle ("Phase depth");
    depthField->setValueFormatter (percentText);
    depthField->setUnitSuffix ("%");
    depthField->setBaseTooltip ("Phase depth");
    depthField->attach (tree, "phaseNotch");
    matrix::wireScrubField (*depthField, processor, "phaseNotch", (int) ModDestination::phaseNotch);
    addAndMakeVisible (*depthField);
    addDimmableChild (*depthField);

    // The panel keeps ownership; the envelope editor gets only a raw pointer and shows the knob
    // beside its own.
    envelopeAmountKnob = makeBoundKnob (tree, processor, { "ENV", "Filter envelope", "filterEnvAmount", signedDecibelText,
                                                           (int) ModDestination::filterEnv, true });
    envelope->setSideComponent (envelopeAmountKnob.get());
    // the card is too narrow for the envelope's knobs at their usual spacing
    envelope->setCompactKnobs (true);

    // Must come after the knobs and the depth field are made, since it dereferences both. It hides
    // the depth field again and, if the phase model is already chosen, lays the row out for four
    // knobs.
    updatePhaseControls();
}

// The ENV knob goes first and leaves the envelope editor that shows it; the strip goes last.
VoiceFilterPanel::~VoiceFilterPanel()
{
    envelopeAmountKnob.reset();
    depthField.reset();
    phaseKnob.reset();
    resonanceKnob.reset();
    cutoffKnob.reset();
    modelKnob.reset();
    enableChip.reset();
    envelope.reset();
    strip.reset();
}

void VoiceFilterPanel::updatePhaseControls()
{
    auto* modelParameter = tree.getParameter ("filterModel");
    // A missing parameter counts as not shown. The limit of 2.5 lies halfway between STATE (2) and
    // PHASE (3), so 2.4 hides the knob and 2.6 shows it.
    const bool shown = modelParameter != nullptr && plainOr (modelParameter, 0.0f) >= phaseModelFrom;
    phaseKnob->setVisible (shown);
    depthField->setVisible (false);
    if (shown != phaseControlsShown)
    {
        // Stored before resized, because layoutKnobRow reads the flag to choose between three and
        // four knobs.
        phaseControlsShown = shown;
        resized();
    }
}

int VoiceFilterPanel::leftColumnWidth (int contentWidth)
{
    // Two fifths of what is left after the gap: a content width of 312 gives 300 * 2 / 5 = 120.
    // Content narrower than the gap gives 0.
    return juce::jmax (0, (contentWidth - columnGap) * 2 / 5);
}

juce::Point<int> VoiceFilterPanel::knobRowMetrics (int width, int count)
{
    if (count <= 0)
        return {};
    // Full size needs 148 px for three knobs and 200 px for four.
    if (count * knobWidth + (count - 1) * knobGap <= width)
        return { knobWidth, knobGap };
    // Whole pixels lost in the division go back into the gaps. Four knobs in 153 px: (153 - 6) / 4
    // = 36, then (153 - 144) / 3 = 3.
    const auto w = juce::jlimit (0, knobWidth, (width - (count - 1) * tightKnobGap) / count);
    const auto gap = count > 1 ? juce::jlimit (0, knobGap, (width - count * w) / (count - 1)) : 0;
    return { w, gap };
}

void VoiceFilterPanel::resized()
{
    // The base goes first, so that the title bounds set next replace whatever it gave the title.
    varrin::widgets::BypassablePanel::resized();
    const auto w = getWidth(), h = getHeight();
    titleComponent().setBounds (titleX, titleY, juce::jmax (0, w - 2 * titleX - headerControlWidth()),
                                juce::jlimit (0, titleHeight, h - titleY));

    const juce::Rectangle<int> content { contentInset, contentInset + headerBand, juce::jmax (0, w - 2 * contentInset),
                                         juce::jmax (0, h - 2 * contentInset - headerBand) };
    // phaseKnob is the last of the four knobs to be made, so once it exists the whole row does.
    if (content.isEmpty() || strip == nullptr || envelope == nullptr || phaseKnob == nullptr)
        return; // the base lays out while the panel is still being made

    // the left column holds the strip over the knob band; the right one the envelope
    const auto left = leftColumnWidth (content.getWidth());
    auto right = content.withTrimmedLeft (left);
    // A right column no wider than the gap keeps its full width for the envelope.
    if (right.getWidth() > columnGap)
        right.removeFromLeft (columnGap);
    envelope->setBounds (right);

    auto column = content.withWidth (left);
    // The knobs claim their height first and the strip takes the rest: a column of 200 px gives a
    // band of 96, a gap of 8 and a strip of 96.
    const auto band = column.removeFromBottom (juce::jmin (column.getHeight(), knobBand));
    if (column.getHeight() > stripGap)
        column.removeFromBottom (stripGap);
    strip->setBounds (column);
    layoutKnobRow (band, left);
}

// MODEL, CUTOFF, RESO and, with the phase model, PHASE, centred in the band; a hidden PHASE keeps
// its last place.
void VoiceFilterPanel::layoutKnobRow (juce::Rectangle<int> band, int columnWidth)
{
    if (columnWidth < 1)
        return;
    const auto count = phaseControlsShown ? 4 : 3;
    const auto metrics = knobRowMetrics (columnWidth, count);
    const auto rowWidth = juce::jmin (columnWidth, count * metrics.x + (count - 1) * metrics.y);
    const auto rowHeight = juce::jmin (band.getHeight(), knobBand);
    auto row = juce::Rectangle<int> (band.getX() + (columnWidth - rowWidth) / 2, band.getY() + (band.getHeight() - rowHeight) / 2,
                                     rowWidth, rowHeight);

    // a narrower knob draws a smaller face at its top: it starts lower by as much, so that its
    // caption stays on the line of every other knob's of the card
    const auto drop = juce::jlimit (0, row.getHeight(), knobWidth - metrics.x);
    // In order from left to right. With a count of three the loop never reaches PHASE, which is
    // why its bounds stay as they were.
    Knob* knobs[] = { modelKnob.get(), cutoffKnob.get(), resonanceKnob.get(), phaseKnob.get() };
    for (int i = 0; i < count; ++i)
    {
        // A 36 px knob starts 44 - 36 = 8 px lower. Limiting the width to what is left keeps the
        // last knob inside the row.
        knobs[i]->setBounds (row.removeFromLeft (juce::jmin (metrics.x, row.getWidth())).withTrimmedTop (drop));
        // No gap follows the last knob, and a gap that would use up the rest of the row is left
        // out.
        if (i < count - 1 && row.getWidth() > metrics.y)
            row.removeFromLeft (metrics.y);
    }
}
} // namespace veskand::ui::widgets
