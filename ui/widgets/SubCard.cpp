/*
 * Shows the sub oscillator as three knobs: shape, level and dirt. Level and dirt are bound to one
 * parameter each, while shape folds two parameters into a single position, so this code translates
 * both ways. A turn of the shape knob writes the parameters and then reads them back; outside
 * changes come through the listeners to the same refresh functions. Silence of the level parameter
 * decides how the whole card is dimmed.
 */
#include "ui/widgets/SubCard.h"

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
const juce::String modeId { "subMode" };
const juce::String waveId { "subWave" };
const juce::String subLevelId { "subLevel" };
const juce::String dirtId { "subDriveSend" };

// position 1 is the sine ("subMode" 0); positions 2..10 are "subMode" 1 with "subWave" 0..8
const char* const shapeLabels[subShapePositions] = { "SINE", "SAW", "SQR", "PLS", "SPLS", "HALF", "RSAW", "RTRI", "RTRP", "PWM" };
constexpr int sinePosition = 1;
constexpr int sineMode = 0, waveMode = 1;
constexpr int firstWavePosition = 2;
} // namespace

juce::String subShapeLabel (double position)
{
    // Rounds before clamping: 2.6 becomes 3 and reads SQR, 0 reads SINE and 12 reads PWM.
    // Positions count from 1, the table from 0.
    const auto k = juce::jlimit (1, subShapePositions, juce::roundToInt (position));
    return shapeLabels[k - 1];
}

juce::String formatSubLevel (double db) { return formatLevelDb (db, SubCard::silentLevel); }
juce::String formatSubDirt (double fraction) { return formatPercent (fraction, UnitSpacing::space); }

SubCard::SubCard (VeskandAudioProcessor& p) : processor (p), tree (p.apvts)
{
    applyHierarchyTier (*this, HierarchyTier::utility);

    title = std::make_unique<varrin::widgets::SectionTitle> ("Sub");
    addAndMakeVisible (*title);

    shape = std::make_unique<varrin::widgets::Knob> (0, false, false);
    shape->setLabel ("SHAPE");
    shape->setRange (sinePosition, subShapePositions, 1.0);
    shape->setDoubleClickReturnValue (true, sinePosition);
    shape->setValueFormatter (subShapeLabel);
    shape->setTooltip ("Sub wave");
    shape->onValueChange = [this] { shapeMoved(); };

    level = makeBoundKnob (tree, processor, { "LEVEL", "Sub level", subLevelId, formatSubLevel, (int) dsp::ModDestination::subLevel });
    dirt = makeBoundKnob (tree, processor, { "DIRT", "Sub dirt", dirtId, formatSubDirt });

    knobRow = std::make_unique<varrin::widgets::KnobRow> (0);
    knobRow->setGap (knobGapToken);
    knobRow->setItems ({ shape.get(), level.get(), dirt.get() });
    addAndMakeVisible (*knobRow);

    // Set up after the knobs and title, since the callbacks use them.
    levelListener = varrin::widgets::AsyncParamListener::forComponent (tree, { subLevelId }, *this,
                                                                      [] (SubCard& card) { card.refreshLevelDimming(); });
    shapeListener = varrin::widgets::AsyncParamListener::forComponent (tree, { modeId, waveId }, *this,
                                                                      [] (SubCard& card) { card.refreshShape(); });
    // The shape knob has no parameter of its own to read, so it is given its first position here.
    // The dimming call then replaces the tier set at the top of the constructor with the one the
    // level asks for.
    refreshShape();
    refreshLevelDimming();
}

SubCard::~SubCard()
{
    // Listeners go first, because their callbacks touch the widgets below. The row goes before the
    // knobs, as it was given plain pointers to them.
    shapeListener.reset();
    levelListener.reset();
    knobRow.reset();
    dirt.reset();
    level.reset();
    shape.reset();
    title.reset();
}

// Each choice is written in its own gesture, and only when it changes: moving among the waves
// writes only "subWave", and going back to the sine keeps the last wave for the next time.
void SubCard::shapeMoved()
{
    if (syncingShape)
        return;
    const auto k = juce::roundToInt (shape->getValue());
    if (k <= 0)
        return;
    if (k == sinePosition)
        matrix::setChoiceIndex (tree, modeId, sineMode);
    else
    {
        matrix::setChoiceIndex (tree, modeId, waveMode);
        // Position 4, PLS, writes "subMode" 1 above and "subWave" 2 here.
        matrix::setChoiceIndex (tree, waveId, k - firstWavePosition);
    }
    refreshShape();
}

void SubCard::refreshShape()
{
    const auto mode = matrix::choiceIndex (tree, modeId);
    // The reverse mapping: mode 1 with wave 2 gives position 4. In sine mode the stored wave is
    // ignored, and a negative wave index counts as 0.
    const auto position = mode <= 0 ? sinePosition : juce::jmax (0, matrix::choiceIndex (tree, waveId)) + firstWavePosition;
    const auto wasSyncing = syncingShape;
    syncingShape = true;
    shape->setValue (position, juce::dontSendNotification); // "respulse" has no place: it shows as the last
    repaint();
    // Restores the earlier value instead of false, so a nested refresh does not lift the guard of
    // an outer one.
    syncingShape = wasSyncing;
}

void SubCard::refreshLevelDimming()
{
    levelMuted = isSilentLevel (matrix::parameterValue (tree, subLevelId), silentLevel);
    // Fading the row fades all three knobs with it, as a JUCE component's alpha also applies to
    // its children.
    applyLevelDimming (*this, *title, { knobRow.get() }, levelMuted);
}

void SubCard::resized()
{
    varrin::widgets::SectionFrame::resized();
    const auto b = getLocalBounds();
    if (b.getWidth() <= 0 || b.getHeight() <= 0)
        return;
    title->setBounds (sourceCardTitleBounds (b));
    knobRow->setBounds (sourceCardRowBounds (b));
}
} // namespace veskand::ui::widgets
