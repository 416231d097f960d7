/*
 * Builds the noise card from a title and two parameter-bound knobs, and dims it while the level is
 * silent. The knobs write to the parameter tree; an async listener on the level alone then calls
 * refreshLevelDimming(), which reads the value back and stores the muted state. The constructor
 * calls it once too, so the card starts in the right state.
 */
#include "ui/widgets/NoiseCard.h"

#include "dsp/modulation/ModulationTypes.h"
#include "processor/VeskandAudioProcessor.h"
#include "ui/ControlSurfaces.h"
#include "ui/ValueFormatters.h"
#include "ui/matrix/ControlWiring.h"
#include "ui/matrix/SlotAccess.h"
#include "ui/widgets/BoundKnob.h"
#include "ui/widgets/SourceCardLayout.h"

namespace veskand::ui::widgets
{
namespace
{
const juce::String colourId { "noiseColour" };
const juce::String noiseLevelId { "noiseLevel" };
} // namespace

// The value is a choice index in a double, rounded first: 0.6 reads "PINK". Values that round
// below 0 read "WHITE", those above 1 "BROWN".
juce::String formatNoiseColour (double colour)
{
    const auto k = juce::roundToInt (colour);
    return k <= 0 ? "WHITE" : (k == 1 ? "PINK" : "BROWN");
}

juce::String formatNoiseLevel (double db) { return formatLevelDb (db, NoiseCard::silentLevel); }

NoiseCard::NoiseCard (VeskandAudioProcessor& processor) : tree (processor.apvts)
{
    applyHierarchyTier (*this, HierarchyTier::utility);

    title = std::make_unique<varrin::widgets::SectionTitle> ("Noise");
    addAndMakeVisible (*title);

    type = makeBoundKnob (tree, processor, { "TYPE", "Noise colour", colourId, formatNoiseColour });
    addAndMakeVisible (*type);

    // Unlike the type knob, this one also names a modulation destination.
    level = makeBoundKnob (tree, processor, { "LEVEL", "Noise level", noiseLevelId, formatNoiseLevel, (int) dsp::ModDestination::noiseLevel });
    addAndMakeVisible (*level);

    levelListener = varrin::widgets::AsyncParamListener::forComponent (tree, { noiseLevelId }, *this,
                                                                      [] (NoiseCard& card) { card.refreshLevelDimming(); });
    refreshLevelDimming();
}

NoiseCard::~NoiseCard()
{
    // Stopped first, since its callback dereferences the title and both knobs.
    levelListener.reset();
    level.reset();
    type.reset();
    title.reset();
}

void NoiseCard::refreshLevelDimming()
{
    levelMuted = isSilentLevel (matrix::parameterValue (tree, noiseLevelId), silentLevel);
    applyLevelDimming (*this, *title, { type.get(), level.get() }, levelMuted);
}

void NoiseCard::resized()
{
    varrin::widgets::SectionFrame::resized();
    const auto b = getLocalBounds();
    if (b.getWidth() <= 0 || b.getHeight() <= 0)
        return;
    title->setBounds (sourceCardTitleBounds (b));

    auto row = sourceCardRowBounds (b);
    // The right knob gets the rest: a row of 181 with the gap of 8 gives 86 and 87.
    const auto half = juce::jmin ((row.getWidth() - knobGap) / 2, row.getWidth());
    auto left = row.removeFromLeft (juce::jmax (0, half));
    row.removeFromLeft (juce::jmin (knobGap, row.getWidth()));
    const auto place = [] (juce::Component& knob, juce::Rectangle<int> part)
    {
        // An empty part is passed on as it is; otherwise the knob is centred and never larger than
        // its part.
        if (part.getWidth() <= 0 || part.getHeight() <= 0)
            knob.setBounds (part);
        else
            knob.setBounds (part.withSizeKeepingCentre (juce::jmin (knobWidth, part.getWidth()),
                                                       juce::jmin (knobHeight, part.getHeight())));
    };
    place (*type, left);
    place (*level, row);
}
} // namespace veskand::ui::widgets
