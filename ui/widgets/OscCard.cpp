/*
 * Builds the card of one oscillator: wave cells, shape and level knobs, pitch and pulse width
 * fields, the distortion display and its envelope. Parameter ids are made from the prefix "osc1"
 * or "osc2", so the same code serves both cards, and only card 2 has the relation choice and can
 * follow the other. Edits go to the parameter tree and come back through two async listeners and
 * the frame clock's tick, which mirrors the wave again and polls the modulation routes for the
 * source chip. While card 2 follows, its editing controls are dimmed and disabled and an overlay
 * is painted on top.
 */
#include "ui/widgets/OscCard.h"

#include "dsp/modulation/ModulationTypes.h"
#include "processor/BulkParameterEdit.h"
#include "processor/VeskandAudioProcessor.h"
#include "ui/IconLibrary.h"
#include "ui/ThemePalette.h"
#include "ui/Typography.h"
#include "ui/ValueFormatters.h"
#include "ui/matrix/ControlWiring.h"
#include "ui/matrix/SlotAccess.h"
#include "ui/widgets/BoundKnob.h"

namespace veskand::ui::widgets
{
namespace
{
using dsp::ModDestination;

constexpr int followRelation = 2; // "oscRelation": "free", "edit", "follow"
constexpr int copyIconSize = 14;
constexpr double levelDetentDb = 0.5;
// The margin within which refreshSourceStrip() treats two depths as equal.
constexpr float equalDepths = 1.0e-5f;
const juce::String followKey { "osc1Follow" };
const juce::String followLabel { "OSC1" };
const juce::String followBadge { "CONTROLLED BY OSC 1" };
const juce::String followTitle { "FROM OSC 1" };

// Each card takes the next radio group, so the cells of two cards (or of two editors) never
// switch each other off.
int nextRadioGroupId()
{
    // One counter for the whole process, raised before it is returned, so the first card gets
    // 4001. It is a plain int without a lock, so cards must be created on one thread.
    static int counter = 4000;
    return ++counter;
}

// The destinations of one oscillator's controls.
struct Destinations
{
    ModDestination dcw, level, pulseWidth, semitone, fine, attack, decay, sustain, release;
};
// Entry 0 belongs to oscillator 1 and entry 1 to oscillator 2. The initialisers are positional: a
// change to the member order of Destinations has to be repeated in both entries, or controls would
// be tied to the wrong destinations.
constexpr Destinations destinationsOf[] = {
    { ModDestination::osc1Dcw, ModDestination::osc1Level, ModDestination::osc1Pw, ModDestination::osc1Semi,
      ModDestination::osc1Fine, ModDestination::osc1DcwAtk, ModDestination::osc1DcwDec, ModDestination::osc1DcwSus,
      ModDestination::osc1DcwRel },
    { ModDestination::osc2Dcw, ModDestination::osc2Level, ModDestination::osc2Pw, ModDestination::osc2Semi,
      ModDestination::osc2Fine, ModDestination::osc2DcwAtk, ModDestination::osc2DcwDec, ModDestination::osc2DcwSus,
      ModDestination::osc2DcwRel },
};

constexpr double levelFloorDb = -90.0;

// Sets only the look and the text of a field. Binding it to a parameter and to a modulation
// destination is left to the constructor, which knows the prefix.
std::unique_ptr<varrin::widgets::ScrubField> makeField (const juce::String& label, const juce::String& title,
                                                       std::function<juce::String (double)> formatter,
                                                       const juce::String& unit, bool bipolar)
{
    auto field = std::make_unique<varrin::widgets::ScrubField> (2, bipolar);
    field->setLabel (label);
    field->setAccessibleTitle (title);
    field->setValueFormatter (std::move (formatter));
    field->setUnitSuffix (unit);
    return field;
}
} // namespace

juce::String formatOscPercent (double fraction) { return formatPercent (fraction, UnitSpacing::none); }
juce::String formatOscLevel (double db) { return formatLevelDb (db, levelFloorDb); }
juce::String formatSemitones (double semitones) { return formatSignedIntegerWithUnit (semitones, "st", true, false); }
juce::String formatFinePitch (double cents) { return formatSignedValue (cents, 1, false, true) + " c"; }

// Folds a source name, in any letter case, into the key of its family. The first match wins, so
// the order of the tests matters: a name with both "LFO" and "KEY" in it gives "lfo1".
juce::String sourceChipKey (const juce::String& sourceName)
{
    const auto name = sourceName.toUpperCase();
    if (name.contains ("LFO"))
        return "lfo1";
    if (name.contains ("VEL"))
        return "velocity";
    if (name.contains ("KEY"))
        return "key";
    if (name.contains ("WHEEL"))
        return "modwheel";
    if (name.contains ("AFTER"))
        return "aftertouch";
    // The digit may stand anywhere in the name, so "DCW 1" and "1 DCW" both match.
    if (name.contains ("DCW") && name.contains ("1"))
        return "dcw1Env";
    if (name.contains ("DCW") && name.contains ("2"))
        return "dcw2Env";
    // Names that match nothing share the LFO key. The chip still describes the real source, since
    // refreshSourceStrip() passes the full name along with the key.
    return "lfo1";
}

// Writes the depth as a whole percentage with its sign: 0.2 gives "+20" and -0.2 gives "-20". The
// sign is chosen after rounding, so -0.004 gives "+0" rather than a negative zero.
juce::String sourceChipLabel (float depth)
{
    const auto p = juce::roundToInt (100.0f * depth);
    return p >= 0 ? "+" + juce::String (p) : juce::String (p);
}

OscCard::OscCard (VeskandAudioProcessor& p, int oscillatorNumber)
    : varrin::widgets::FrameClock::Client (*this, timerHz),
      processor (p),
      tree (p.apvts),
      oscillator (oscillatorNumber),
      prefix ("osc" + juce::String (oscillatorNumber)),
      radioGroupId (nextRadioGroupId())
{
    const auto n = juce::String (oscillator);
    // With the numbers 1 and 2, subtracting from 3 gives the other oscillator.
    const auto m = juce::String (3 - oscillator);
    const auto& d = destinationsOf[oscillator == 2 ? 1 : 0];

    applyHierarchyTier (*this, HierarchyTier::primary);

    title = std::make_unique<varrin::widgets::SectionTitle> ("Osc " + n);
    addAndMakeVisible (*title);

    // Card 1 leaves relation null, which is why layoutHeader() tests it before use.
    if (oscillator == 2)
    {
        relation = std::make_unique<varrin::widgets::HeaderChoice> (tree, "oscRelation", "Osc relation");
        relation->comboBox().setTooltip ("Oscillator relationship");
        addAndMakeVisible (*relation);
    }

    // The chip is added without being shown. refreshSourceStrip() fills it and makes it visible
    // once a route exists.
    chip = std::make_unique<SourceChip> ("off", juce::String());
    chip->setDraggable (false);
    chip->setCompact (true);
    chip->setDimmed (true);
    addChildComponent (*chip);

    copy = std::make_unique<primitives::canonical::IconButton> ("Copy OSC " + m + " to OSC " + n,
                                                                IconLibrary::painter (Icon::copy, copyIconSize));
    copy->setTooltip ("Copy OSC " + m + " settings to OSC " + n);
    copy->onClick = [this] { copyFromOther(); };
    addAndMakeVisible (*copy);

    dcwVisualiser = std::make_unique<DcwVisualiser> (tree, oscillator);
    addAndMakeVisible (*dcwVisualiser);

    for (int i = 0; i < (int) cells.size(); ++i)
    {
        auto cell = std::make_unique<WaveCell> (i);
        // The radio group and the toggling on click switch the clicked cell on before onClick
        // runs. The display is therefore ahead of the parameter for a moment, and selectWave() has
        // to bring the two together.
        cell->setRadioGroupId (radioGroupId);
        cell->setClickingTogglesState (true);
        cell->onClick = [this, i] { selectWave (i); };
        addAndMakeVisible (*cell);
        cells[(size_t) i] = std::move (cell);
    }

    shape = makeBoundKnob (tree, processor, { "Shape", "Phase distortion", prefix + "DcwDepth", formatOscPercent, (int) d.dcw });
    level = makeBoundKnob (tree, processor, { "Level", "Osc level", prefix + "Level", formatOscLevel, (int) d.level });
    level->setCentreDetent (true, levelDetentDb);

    knobRow = std::make_unique<varrin::widgets::KnobRow> (0);
    knobRow->setGap (knobGapToken);
    // The row receives plain pointers while shape and level remain the owners, so the destructor
    // releases the row before the knobs.
    knobRow->setItems ({ shape.get(), level.get() });
    addAndMakeVisible (*knobRow);

    // The member field is a reference to one of the card's own pointers. Assigning through it in
    // the loop below fills semitone, fine and pulseWidth, although the table itself is const.
    const struct
    {
        std::unique_ptr<varrin::widgets::ScrubField>& field;
        const char* label;
        juce::String title, tooltip;
        std::function<juce::String (double)> formatter;
        const char* unit;
        bool bipolar;
        const char* suffix;
        ModDestination destination;
    } fields[] = {
        { semitone, "SEMI", "Osc " + n + " semitone", "Osc " + n + " semitone", formatSemitones, "st", false, "Semitone",
          d.semitone },
        { fine, "FINE", "Osc " + n + " fine", "Osc " + n + " fine pitch", formatFinePitch, "c", true, "Fine", d.fine },
        { pulseWidth, "PW", "Osc " + n + " pulse width", "Osc " + n + " pulse width", formatOscPercent, "%", false,
          "PulseWidth", d.pulseWidth },
    };
    for (const auto& f : fields)
    {
        f.field = makeField (f.label, f.title, f.formatter, f.unit, f.bipolar);
        f.field->setBaseTooltip (f.tooltip);
        // The suffix completes the id, for example "osc1" and "Semitone" to "osc1Semitone". The
        // same id has to go to the wiring on the next line, so that value and modulation concern
        // one parameter.
        f.field->attach (tree, prefix + f.suffix);
        matrix::wireScrubField (*f.field, processor, prefix + f.suffix, (int) f.destination);
        addAndMakeVisible (*f.field);
    }

    envelopeTitle = std::make_unique<varrin::widgets::SectionTitle> ("DCW ENV");
    addAndMakeVisible (*envelopeTitle);
    dcwEnvelope = std::make_unique<AdsrEnvelopeEditor> (tree, prefix + "DcwAttack", prefix + "DcwDecay",
                                                        prefix + "DcwSustain", prefix + "DcwRelease");
    dcwEnvelope->setKnobLabels ("A", "D", "S", "R");
    addAndMakeVisible (*dcwEnvelope);
    // The editor binds its own four parameters; these calls add the modulation wiring to each of
    // its knobs.
    matrix::wireKnob (dcwEnvelope->attackKnob(), processor, prefix + "DcwAttack", (int) d.attack);
    matrix::wireKnob (dcwEnvelope->decayKnob(), processor, prefix + "DcwDecay", (int) d.decay);
    matrix::wireKnob (dcwEnvelope->sustainKnob(), processor, prefix + "DcwSustain", (int) d.sustain);
    matrix::wireKnob (dcwEnvelope->releaseKnob(), processor, prefix + "DcwRelease", (int) d.release);

    waveListener = varrin::widgets::AsyncParamListener::forComponent (tree, { prefix + "Wave" }, *this,
                                                                     [] (OscCard& card) { card.refreshWaveSelection(); });
    relationListener = varrin::widgets::AsyncParamListener::forComponent (tree, { "oscRelation" }, *this,
                                                                         [] (OscCard& card) { card.refreshRelation(); });

    // The first refreshes come after all children exist, because showing the chip or entering the
    // follow state calls resized(), which dereferences nearly all of them.
    refreshWaveSelection();
    refreshSourceStrip();
    refreshRelation();
}

OscCard::~OscCard()
{
    // Both listeners stop before the children that their callbacks touch. The children then go in
    // the reverse of the order in which they were made.
    relationListener.reset();
    waveListener.reset();
    dcwEnvelope.reset();
    envelopeTitle.reset();
    pulseWidth.reset();
    fine.reset();
    semitone.reset();
    knobRow.reset();
    level.reset();
    shape.reset();
    for (auto it = cells.rbegin(); it != cells.rend(); ++it)
        it->reset();
    dcwVisualiser.reset();
    copy.reset();
    chip.reset();
    relation.reset();
    title.reset();
}

// ---------------------------------------------------------------------------------------------
// following the parameters

void OscCard::tick()
{
    // The wave has a listener as well, but no listener here watches the modulation routes, so this
    // poll is what brings routing changes to the chip. The relation is not polled.
    refreshWaveSelection();
    refreshSourceStrip();
}

void OscCard::refreshWaveSelection()
{
    const auto index = matrix::choiceIndex (tree, prefix + "Wave");
    // A negative index, which stands for no usable choice, is shown as the first wave.
    const auto current = index < 0 ? 0 : index;
    for (int i = 0; i < (int) cells.size(); ++i)
        if (cells[(size_t) i]->getToggleState() != (i == current))
            cells[(size_t) i]->setToggleState (i == current, juce::dontSendNotification);
}

void OscCard::selectWave (int wave)
{
    auto* choice = dynamic_cast<juce::AudioParameterChoice*> (tree.getParameter (prefix + "Wave"));
    // Choosing the wave that is already set returns here, so the host sees no empty gesture.
    if (choice == nullptr || choice->getIndex() == wave)
    {
        refreshWaveSelection(); // a click without a parameter leaves the shown wave as it was
        return;
    }
    // The gesture makes the host treat the click as one complete edit. The index is converted
    // because setValueNotifyingHost() expects a normalised value from 0 to 1.
    choice->beginChangeGesture();
    choice->setValueNotifyingHost (choice->convertTo0to1 ((float) wave));
    choice->endChangeGesture();
}

// Overwrites this oscillator with the settings of the other one, parameter by parameter, each in
// its own gesture so that a host can record it.
void OscCard::copyFromOther()
{
    // ten writes as one operation: the oscillators' edit link must not answer each of them
    const BulkParameterEdit bulk;
    for (const auto* suffix : oscillatorParameterSuffixes)
    {
        auto* source = tree.getParameter (oscillatorParameterId (3 - oscillator, suffix));
        auto* target = tree.getParameter (oscillatorParameterId (oscillator, suffix));
        // A suffix that lacks its parameter on either side is skipped, and the rest are still
        // copied.
        if (source == nullptr || target == nullptr)
            continue;
        target->beginChangeGesture();
        // The normalised value is passed on without conversion. It means the same setting on both
        // sides only as long as the paired parameters share a range.
        target->setValueNotifyingHost (source->getValue());
        target->endChangeGesture();
    }
}

void OscCard::refreshRelation()
{
    // The test on the number keeps card 1 from ever following, whatever the relation says. For
    // card 2, only choice 2 counts; "free" and "edit" leave it editable.
    setFollowing (oscillator == 2 && matrix::choiceIndex (tree, "oscRelation") == followRelation);
}

void OscCard::setFollowing (bool shouldFollow)
{
    // Leaves early if nothing changes, which spares the restyling, layout and repaint below.
    if (shouldFollow == following)
        return;
    following = shouldFollow;

    applyHierarchyTier (*this, following ? HierarchyTier::utility : HierarchyTier::primary);
    title->setTrailingText (following ? followTitle : juce::String());

    const auto alpha = following ? followAlpha : 1.0f;
    // These parts only display something, so they are dimmed but stay enabled.
    for (auto* c : std::initializer_list<juce::Component*> { dcwVisualiser.get(), chip.get(), envelopeTitle.get() })
        c->setAlpha (alpha);
    // The relation choice is deliberately absent from both lists: it stays bright and usable,
    // since it is the control on this card that ends the following.
    std::vector<juce::Component*> editing { copy.get(), shape.get(), level.get(), knobRow.get(), semitone.get(),
                                            fine.get(), pulseWidth.get(), dcwEnvelope.get() };
    for (auto& cell : cells)
        editing.push_back (cell.get());
    for (auto* c : editing)
    {
        c->setAlpha (alpha);
        c->setEnabled (! following);
    }
    resized(); // the title's trailing text changes what the header needs
    repaint();
}

// Describes the route into one destination by source name and depth. An empty name is the sign for
// no route, and refreshSourceStrip() tests for exactly that.
SourceStripRoute OscCard::routeSummary (int destination) const
{
    // Only the first slot that leads to the destination is considered, even if several do.
    const auto slot = matrix::firstSlotForDestination (tree, destination);
    if (slot <= 0)
        return {};
    auto* source = dynamic_cast<juce::AudioParameterChoice*> (tree.getParameter (matrix::modSourceId (slot)));
    auto* depth = matrix::depthParameterForDestination (tree, destination);
    // Source choice 0 means off, so a slot with a target but no source counts as no route.
    if (source == nullptr || depth == nullptr || source->getIndex() <= 0)
        return {};
    return { source->choices[source->getIndex()], matrix::depthOf (*depth) };
}

// Picks the stronger of the routes into level and distortion for the chip. It runs on every tick,
// so chipKey and chipLabel remember what was last set, and the chip is touched only when one of
// them changes.
void OscCard::refreshSourceStrip()
{
    if (following)
    {
        // the title says where the wave comes from ("FROM OSC 1"); the header has no room for the
        // chip to say it again
        if (chipKey != followKey || chipLabel != followLabel)
        {
            chip->setSource (followKey, followLabel, false);
            chipKey = followKey;
            chipLabel = followLabel;
        }
        showChip (false);
        return;
    }

    const auto& d = destinationsOf[oscillator == 2 ? 1 : 0];
    const auto levelRoute = routeSummary ((int) d.level);
    const auto dcwRoute = routeSummary ((int) d.dcw);
    const SourceStripRoute* shown = nullptr;
    // a tie goes to the level; depths that read alike ("-20", "+20") are a tie, whatever the last
    // bit of their stored values says
    if (levelRoute.sourceName.isNotEmpty() && std::abs (levelRoute.depth) >= std::abs (dcwRoute.depth) - equalDepths)
        shown = &levelRoute;
    else if (dcwRoute.sourceName.isNotEmpty())
        shown = &dcwRoute;

    if (shown == nullptr)
    {
        showChip (false);
        // Forgetting the last text makes the next route set the chip anew, even if it is the same
        // one as before.
        chipKey = {};
        chipLabel = {};
        return;
    }

    const auto key = sourceChipKey (shown->sourceName);
    const auto label = sourceChipLabel (shown->depth);
    if (key != chipKey || label != chipLabel)
    {
        // the key stands for a family of sources: the description names the one that is routed
        chip->setSourceWithDescription (key, label, shown->sourceName, false);
        chipKey = key;
        chipLabel = label;
    }
    // Shown only after its content is set, so a chip that appears does not flash an old source.
    showChip (true);
}

void OscCard::showChip (bool shouldShow)
{
    // The tick calls this constantly; without the test each call would lay out the whole card
    // again.
    if (chip->isVisible() == shouldShow)
        return;
    chip->setVisible (shouldShow);
    // The header reserves room for the chip only while it is visible, so the title's width changes
    // with it.
    resized();
}

// ---------------------------------------------------------------------------------------------
// layout

void OscCard::resized()
{
    varrin::widgets::SectionFrame::resized();
    const auto bounds = getLocalBounds();
    layoutHeader (bounds);
    const auto x0 = bounds.getX(), y0 = bounds.getY();
    dcwVisualiser->setBounds (x0 + visualiserX, y0 + visualiserY, visualiserWidth, visualiserHeight);
    // The envelope shares the top edge and the size of the visualiser, so the two stand side by
    // side as a pair.
    dcwEnvelope->setBounds (x0 + envelopeX, y0 + visualiserY, visualiserWidth, visualiserHeight);
    layoutCells ({ x0 + cellsX, y0 + cellsY, cellsWidth, cellsHeight });
    layoutControls (bounds);
}

// The title row holds the title, the source chip and the copy button, as on both cards; the
// relation choice of card 2 sits at the right end of the envelope's title row, so the chip keeps
// its place on both cards.
void OscCard::layoutHeader (juce::Rectangle<int> b)
{
    const auto x0 = b.getX(), y0 = b.getY();
    const auto chipShown = chip->isVisible();
    // The right-hand block is the copy button plus, if shown, the chip's slot, and never wider
    // than the header. The title gets what remains.
    const auto rightWidth = juce::jmin (headerWidth, copyButtonSize + (chipShown ? chipSlot : 0));
    auto right = juce::Rectangle<int> (x0 + headerX + headerWidth - rightWidth, y0 + headerRightY, rightWidth, headerHeight);
    const auto titleGap = juce::jmin (headerGap, headerWidth - rightWidth);
    title->setBounds (x0 + headerX, y0 + headerY, headerWidth - rightWidth - titleGap, headerHeight);

    copy->setBounds (right.removeFromRight (juce::jmin (copyButtonSize, right.getWidth())));
    if (chipShown)
    {
        // The button has already been cut from the right end, so this gap separates it from the
        // chip, which is then set flush right in the rest.
        right.removeFromRight (juce::jmin (headerGap, right.getWidth()));
        const auto w = juce::jmin (chipWidth, right.getWidth());
        chip->setBounds (right.getRight() - w, y0 + chipY, w, chipHeight);
    }

    auto envelopeRow = juce::Rectangle<int> (x0 + envelopeTitleX, y0 + headerY, headerWidth, headerHeight);
    if (relation != nullptr)
    {
        // The choice takes its preferred width but at least minimumChoiceWidth, and the row's
        // width is the upper limit that wins over both.
        const auto w = juce::jmin (envelopeRow.getWidth(), juce::jmax (minimumChoiceWidth, relation->preferredWidth()));
        relation->setBounds (envelopeRow.removeFromRight (w));
        envelopeRow.removeFromRight (juce::jmin (headerGap, envelopeRow.getWidth()));
    }
    envelopeTitle->setBounds (envelopeRow);
}

void OscCard::layoutCells (juce::Rectangle<int> area)
{
    const auto row0 = area.removeFromTop (juce::jmin (cellRowHeight, area.getHeight()));
    area.removeFromTop (juce::jmin (cellGap, area.getHeight()));
    for (int r = 0; r < 2; ++r)
    {
        // The lower row takes all the height left under the first row and the gap, so any
        // difference in height ends up there.
        auto row = r == 0 ? row0 : area;
        const auto c = (row.getWidth() - (cellsPerRow - 1) * cellGap) / cellsPerRow;
        for (int i = 0; i < cellsPerRow; ++i)
        {
            auto& cell = *cells[(size_t) (r * cellsPerRow + i)];
            // The last cell of a row takes the remaining width, so the right edge is met exactly
            // even if the division leaves a remainder.
            if (i == cellsPerRow - 1)
            {
                cell.setBounds (row);
                break;
            }
            cell.setBounds (row.removeFromLeft (juce::jmin (c, row.getWidth())));
            row.removeFromLeft (juce::jmin (cellGap, row.getWidth()));
        }
    }
}

void OscCard::layoutControls (juce::Rectangle<int> b)
{
    auto k = juce::Rectangle<int> (b.getX() + knobAreaX, b.getY() + knobAreaY, knobAreaWidth, knobAreaHeight);
    // The four tests trim the area by edgeMargin where it touches or passes an edge of the card.
    // Each setter moves one side and leaves the opposite one in place, so the area shrinks instead
    // of shifting.
    if (k.getY() <= b.getY())
        k.setTop (k.getY() + edgeMargin);
    if (k.getBottom() >= b.getBottom())
        k.setBottom (k.getBottom() - edgeMargin);
    if (k.getX() <= b.getX())
        k.setLeft (k.getX() + edgeMargin);
    if (k.getRight() >= b.getRight())
        k.setRight (k.getRight() - edgeMargin);

    const auto fieldSize = varrin::widgets::ScrubField::preferredSize (2);
    // Without a usable area or field size the knob row gets the rectangle as it is, and the three
    // fields keep their previous bounds.
    if (k.getWidth() <= 0 || k.getHeight() <= 0 || fieldSize.getWidth() <= 0)
    {
        knobRow->setBounds (k);
        return;
    }
    // The fields' column is cut off first at its preferred width, so in a narrow card the knobs
    // lose room before the fields do.
    auto column = k.removeFromLeft (juce::jmin (fieldSize.getWidth(), k.getWidth()));
    if (k.getWidth() > fieldsToKnobsGap)
        k.removeFromLeft (fieldsToKnobsGap);
    knobRow->setBounds (k);

    for (auto* field : { semitone.get(), fine.get(), pulseWidth.get() })
    {
        // Once the column is used up, the remaining fields keep the bounds they had.
        if (column.isEmpty())
            break;
        field->setBounds (column.removeFromTop (juce::jmin (fieldSize.getHeight(), column.getHeight())));
        if (column.getHeight() > fieldGap)
            column.removeFromTop (fieldGap);
    }
}

// ---------------------------------------------------------------------------------------------
// painting

void OscCard::paintOverChildren (juce::Graphics& g)
{
    // Painting after the children is what lets the panel lie over the dimmed controls; in paint()
    // it would end up behind them.
    if (following)
        paintFollowOverlay (g);
}

void OscCard::paintFollowOverlay (juce::Graphics& g)
{
    const auto b = getLocalBounds().toFloat();
    // Both subtractions stop at zero, so a card too small for the insets gives an empty panel and
    // the method returns before it draws anything.
    const juce::Rectangle<float> panel { b.getX() + (float) overlayInsetX, b.getY() + (float) overlayTop,
                                         juce::jmax (0.0f, b.getWidth() - 2.0f * (float) overlayInsetX),
                                         juce::jmax (0.0f, juce::jmax (0.0f, b.getHeight() - (float) overlayBottomTrim)
                                                               - (float) overlayBottomInset) };
    if (panel.isEmpty())
        return;

    const auto& P = ThemePalette::accentPrimary;
    g.setColour (ThemePalette::bgGround.withAlpha (overlayFillAlpha));
    g.fillRoundedRectangle (panel, 2.0f);
    g.setColour (P.withAlpha (overlayOutlineAlpha));
    g.drawRoundedRectangle (panel.getX() + 0.5f, panel.getY() + 0.5f, juce::jmax (0.0f, panel.getWidth() - 1.0f),
                            juce::jmax (0.0f, panel.getHeight() - 1.0f), 2.0f, 1.0f);

    // This height serves twice: the line is drawn on it and the badge is centred on it.
    const auto lineY = panel.getY() + (float) overlayLineInset;
    g.setColour (P.withAlpha (overlayLineAlpha));
    g.drawLine (panel.getX() + (float) overlayLineInset, lineY, panel.getRight() - (float) overlayLineInset, lineY, 1.0f);

    const auto spec = fontRoleSpec (FontRole::button);
    // The added letter spacing belongs to the font itself, so the width measured below matches the
    // text as it is drawn.
    const auto font = fontFromSpec (spec, embeddedTypeface (spec.face)).withExtraKerningFactor (badgeKerning);
    const auto textWidth = (int) font.getStringWidthFloat (followBadge);
    // The badge grows with its text, plus a fixed padding shared by both sides.
    const auto badgeWidth = (float) (textWidth + badgePadding);
    const juce::Rectangle<float> badge { panel.getCentreX() - badgeWidth / 2.0f, lineY - badgeHeight / 2.0f, badgeWidth,
                                         (float) badgeHeight };
    // Drawn after the line, so that the badge sits on top of it and not under it.
    g.setColour (ThemePalette::bgSurface2.withAlpha (badgeFillAlpha));
    g.fillRoundedRectangle (badge, 2.0f);
    g.setColour (P.withAlpha (badgeOutlineAlpha));
    g.drawRoundedRectangle (badge.getX() + 0.5f, badge.getY() + 0.5f, juce::jmax (0.0f, badgeWidth - 1.0f),
                            (float) badgeHeight - 1.0f, 2.0f, 1.0f);
    g.setColour (ThemePalette::accentPrimaryText);
    g.setFont (font);
    g.drawText (followBadge, badge.toNearestInt(), juce::Justification::centred, true);
}
} // namespace veskand::ui::widgets
