/*
 * Lays out a card of knobs with a unit choice, and keeps the detune knob on the cents or the hertz
 * parameter as the unit says. A unit change arrives by two routes: the direct listener callbacks
 * note at once whether a user's gesture made it, and the asynchronous listener later spends that
 * note in syncDetuneBinding, which converts the value if asked and binds the knob again. The
 * relation between the oscillators affects only the painting here, through an asynchronous
 * listener of its own.
 */
#include "ui/widgets/DetuneBar.h"

#include "dsp/modulation/ModulationTypes.h"
#include "processor/BulkParameterEdit.h"
#include "processor/VeskandAudioProcessor.h"
#include "ui/ControlSurfaces.h"
#include "ui/ThemePalette.h"
#include "ui/ValueFormatters.h"
#include "ui/matrix/ControlWiring.h"
#include "ui/matrix/SlotAccess.h"
#include "ui/widgets/BoundKnob.h"

#include <cmath>
#include <utility>

namespace veskand::ui::widgets
{
namespace
{
using dsp::ModDestination;

const juce::String centsId { "osc2Detune" };
const juce::String hertzId { "osc2DetuneHz" };
const juce::String unitId { "detuneMode" };
const juce::String relationId { "oscRelation" };
constexpr int editRelation = 1, followRelation = 2;
constexpr double referenceHz = 440.0; // the unit change keeps the detune heard at A4

using Formatter = std::function<juce::String (double)>;

juce::String percent (double v) { return formatPercent (v, UnitSpacing::none); }

int relationIndex (juce::AudioProcessorValueTreeState& tree) { return matrix::choiceIndex (tree, relationId); }
} // namespace

juce::String formatDetuneCents (double cents) { return formatSignedIntegerWithUnit (cents, "ct", true, false); }
juce::String formatDetuneHertz (double hertz) { return formatSignedValue (hertz, 1, true, false) + " Hz"; }
juce::String formatPhaseDegrees (double degrees)
{
    return formatSignedInteger (juce::roundToInt (degrees), true, false) + juce::String::fromUTF8 ("\xc2\xb0");
}
juce::String formatCombineMode (double mode) { return juce::roundToInt (mode) > 0 ? "RING" : "MIX"; }

// An octave up, 1200 ct, gives (2 - 1) * 440 = 440 Hz, but an octave down gives -220 Hz: equal
// steps in cents are not equal in hertz.
float detuneCentsToHertz (float cents) { return (float) ((std::pow (2.0, cents / 1200.0) - 1.0) * referenceHz); }

float detuneHertzToCents (float hertz)
{
    // The inverse of detuneCentsToHertz: 220 Hz gives 660 / 440 = 1.5, about 702 ct. At -440 Hz
    // the ratio reaches 0, which has no finite logarithm, hence the fallback below.
    const auto ratio = (hertz + referenceHz) / referenceHz;
    return ratio <= 0.0 ? 0.0f : (float) (1200.0 * std::log2 (ratio));
}

// The constructing thread's id is kept as the message thread's, so the bar must be made on that
// thread for the listener callbacks to recognise the user's edits.
DetuneBar::DetuneBar (VeskandAudioProcessor& p)
    : processor (p), tree (p.apvts), messageThread (juce::Thread::getCurrentThreadId())
{
    applyHierarchyTier (*this, HierarchyTier::secondary);

    title = std::make_unique<varrin::widgets::SectionTitle> ("Osc Link");
    addAndMakeVisible (*title);

    // bound to the cents or the hertz parameter by the unit, below
    detune = makeBoundKnob (tree, processor, { "DETUNE", "Osc 2 detune", {}, formatDetuneCents });
    addAndMakeVisible (*detune);

    // Each row holds a reference to a member pointer, so the loop below fills the members
    // themselves. Rows that name no destination keep BoundKnob's default of 0.
    const struct
    {
        std::unique_ptr<varrin::widgets::Knob>& knob;
        BoundKnob spec;
    } rows[] = {
        { drift, { "DRIFT", "Oscillator drift", "oscDrift", percent, (int) ModDestination::drift } },
        { phase, { "PHASE", "Osc 2 phase offset", "osc2PhaseOffset", formatPhaseDegrees, (int) ModDestination::osc2Phase } },
        { stereo, { "STEREO", "Stereo width", "stereoWidth", percent } },
        { morph, { "MORPH", "Wave morph", "pdMorphAmount", percent, (int) ModDestination::pdMorph } },
        { mode, { "MODE", "Osc combine mode", "mode", formatCombineMode } },
    };
    for (const auto& row : rows)
    {
        row.knob = makeBoundKnob (tree, processor, row.spec);
        addAndMakeVisible (*row.knob);
    }

    unit = std::make_unique<varrin::widgets::HeaderChoice> (tree, unitId, "Detune unit");
    unit->comboBox().setTooltip ("Detune unit");
    addAndMakeVisible (*unit);

    unitParameter = tree.getParameter (unitId);
    // Listens directly as well, because the thread and the open gesture can only be judged while
    // the change is happening; the asynchronous listener runs too late for that.
    if (unitParameter != nullptr)
        unitParameter->addListener (this);
    // The exchange clears the note as it reads it, so one switch by the user allows one conversion
    // and a later preset change does not inherit it.
    unitListener = varrin::widgets::AsyncParamListener::forComponent (
        tree, { unitId }, *this, [] (DetuneBar& bar) { bar.syncDetuneBinding (std::exchange (bar.unitSwitchedByUser, false)); });
    relationListener = varrin::widgets::AsyncParamListener::forComponent (tree, { relationId }, *this,
                                                                         [] (DetuneBar& bar) { bar.repaint(); });

    // Nothing is bound yet, so this call gets past the check for an unchanged target whatever the
    // unit is, and it leaves the stored detune as it stands.
    syncDetuneBinding (false);
}

DetuneBar::~DetuneBar()
{
    // The parameter holds a plain pointer to this listener, so it has to be taken out before the
    // bar is gone.
    if (unitParameter != nullptr)
        unitParameter->removeListener (this);
    relationListener.reset();
    unitListener.reset();
}

// Both run on whatever thread changed the unit; only the message thread's own calls count, and
// the thread is told apart without the message manager's lock.
void DetuneBar::parameterGestureChanged (int, bool starting)
{
    if (juce::Thread::getCurrentThreadId() == messageThread)
        unitGestureOpen = starting;
}

void DetuneBar::parameterValueChanged (int, float)
{
    // A value set while a bulk edit runs is not taken for the user's switch, even on this thread
    // and inside a gesture. The note stays set until the asynchronous listener spends it.
    if (juce::Thread::getCurrentThreadId() == messageThread && unitGestureOpen && ! BulkParameterEdit::isRunning())
        unitSwitchedByUser = true;
}

bool DetuneBar::isEditLinked() const { return relationIndex (tree) == editRelation; }
bool DetuneBar::isFollowing() const { return relationIndex (tree) == followRelation; }

void DetuneBar::syncDetuneBinding (bool convertValue)
{
    const auto unitIndex = matrix::choiceIndex (tree, unitId);
    const auto& target = unitIndex > 0 ? hertzId : centsId; // a missing choice (-1) counts as cents
    // Repeated notifications for the same unit end here, so they neither bind the knob again nor
    // convert a second time.
    if (target == boundDetuneId)
        return;

    if (convertValue && boundDetuneId.isNotEmpty() && target != boundDetuneId)
    {
        // The value is read from the parameter being left and written to the one about to be
        // bound: 100 ct becomes about 26.2 Hz.
        if (target == hertzId)
            matrix::setParameterValue (tree, hertzId, detuneCentsToHertz (matrix::parameterValue (tree, centsId)));
        else
            matrix::setParameterValue (tree, centsId, detuneHertzToCents (matrix::parameterValue (tree, hertzId)));
    }
    boundDetuneId = target;

    if (detune == nullptr)
        return;
    detune->setValueFormatter (target == hertzId ? Formatter (formatDetuneHertz) : Formatter (formatDetuneCents));
    // The two units have separate matrix destinations, so the modulation wiring has to change
    // together with the parameter.
    bindKnob (*detune, tree, processor, target, (int) (target == hertzId ? ModDestination::osc2DetuneHz : ModDestination::osc2Detune));
    detune->repaint();
}

void DetuneBar::paint (juce::Graphics& g)
{
    // The frame goes first, so that the link line lies on top of it.
    varrin::widgets::SectionFrame::paint (g);
    paintLinkLine (g);
}

void DetuneBar::paintLinkLine (juce::Graphics& g)
{
    const auto following = isFollowing();
    if (! following && ! isEditLinked())
        return;
    const auto b = getLocalBounds().toFloat();
    const auto x1 = b.getX() + (float) linkInset;
    const auto x2 = x1 + juce::jmax (0.0f, b.getWidth() - 2.0f * (float) linkInset);
    // Both relations draw the same shapes; following only makes them stronger, with a line at 0.34
    // opacity against 0.20.
    g.setColour (ThemePalette::accentPrimary.withAlpha (following ? followLineAlpha : editLineAlpha));
    g.drawLine (x1, linkLineY, x2, linkLineY, 1.0f);
    g.setColour (ThemePalette::accentPrimary.withAlpha (following ? followMarkAlpha : editMarkAlpha));
    g.fillRoundedRectangle (x1, linkMarkY, linkMarkWidth, linkMarkHeight, linkMarkRadius);
    g.fillRoundedRectangle (x2 - linkMarkWidth, linkMarkY, linkMarkWidth, linkMarkHeight, linkMarkRadius);
}

void DetuneBar::resized()
{
    varrin::widgets::SectionFrame::resized();
    const auto b = getLocalBounds();
    const auto x0 = b.getX(), y0 = b.getY(), W = b.getWidth(), H = b.getHeight();
    if (W <= 0 || H <= 0)
        return;

    // On a card shorter than the title's top offset the height is held at 0 instead of going
    // negative.
    title->setBounds (x0 + titleX, y0 + juce::jmin (titleY, H), juce::jmax (0, W - 2 * titleX),
                      juce::jmax (0, juce::jmin (titleHeight, H - titleY)));

    const auto w = juce::jmax (0, W - 2 * bodyInset);
    auto h = juce::jmax (0, H - 2 * bodyInset);
    auto y = y0 + bodyInset + juce::jmin (bodyTop, h);
    h -= juce::jmin (bodyTop, h);
    // A card 340 high leaves 340 - 32 - 38 = 270 here, so the rows move down by (270 - 230) / 2 =
    // 20. At 300 high exactly 230 is left and nothing moves.
    if (h > bodyHeightForCentring)
    {
        const auto shift = juce::jmin ((h - bodyHeightForCentring) / 2, h);
        y += shift;
        h -= shift;
    }
    if (w <= 0 || h <= 0)
        return;

    const juce::Rectangle<int> row1 { x0 + bodyInset, y, w, juce::jmin (row1Height, h) };
    y += row1.getHeight();
    h -= row1.getHeight();
    // The gap is taken only if some height remains after it; otherwise the second row starts right
    // under the first with what little is left.
    if (h > rowGap)
    {
        y += rowGap;
        h -= rowGap;
    }
    const juce::Rectangle<int> row2 { x0 + bodyInset, y, w, juce::jmin (row2Height, h) };

    const auto columnsOf = [] (juce::Rectangle<int> row)
    {
        // The last column takes the remainder of the whole-number division: a row 200 wide splits
        // into 66, 66 and 68.
        const auto c = row.getWidth() / columns;
        std::array<juce::Rectangle<int>, columns> cells;
        cells[0] = row.removeFromLeft (juce::jmin (c, row.getWidth()));
        cells[1] = row.removeFromLeft (juce::jmin (c, row.getWidth()));
        cells[2] = row;
        return cells;
    };
    const auto knobIn = [] (juce::Rectangle<int> column)
    {
        // The knob stays at the top of its column and is centred only across it, which leaves the
        // space underneath free for the unit choice.
        const auto area = column.withHeight (juce::jmin (knobHeight, column.getHeight()));
        return area.withSizeKeepingCentre (juce::jmin (knobWidth, area.getWidth()), area.getHeight());
    };

    const auto top = columnsOf (row1);
    auto detuneColumn = top[0];
    detune->setBounds (knobIn (detuneColumn));
    // In a full first row 118 - 96 = 22 is left under the knob, just the height of the unit
    // choice; a shorter row squeezes the choice before the knob.
    auto rest = detuneColumn.withTrimmedTop (juce::jmin (knobHeight, detuneColumn.getHeight()));
    if (rest.getWidth() > 0 && rest.getHeight() > 0)
        rest = rest.withSizeKeepingCentre (juce::jmin (unitChoiceWidth, rest.getWidth()),
                                           juce::jmin (unitChoiceHeight, rest.getHeight()));
    unit->setBounds (rest);
    drift->setBounds (knobIn (top[1]));
    phase->setBounds (knobIn (top[2]));

    const auto bottom = columnsOf (row2);
    stereo->setBounds (knobIn (bottom[0]));
    morph->setBounds (knobIn (bottom[1]));
    mode->setBounds (knobIn (bottom[2]));
}
} // namespace veskand::ui::widgets
