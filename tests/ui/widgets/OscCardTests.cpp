// The oscillator card: wiring, the copy button, following oscillator 1, the source chip and where
// the header puts it, and the wave cells following the wave however it is set.

#include "processor/VeskandAudioProcessor.h"
#include "support/GestureLog.h"
#include "ui/ControlSurfaces.h"
#include "ui/matrix/SlotAccess.h"
#include "ui/support/CardFixture.h"
#include "ui/support/WiredDestinations.h"
#include "ui/widgets/OscCard.h"
#include "varrin/theme/Typography.h"

#include <gtest/gtest.h>

#include <thread>

namespace osc_card_tests
{

using namespace veskand::ui::widgets;
using veskand::oscillatorParameterId;
using veskand::oscillatorParameterSuffixes;
using veskand::test::GestureLog;
namespace matrix = veskand::ui::matrix;

namespace
{
// Positions in the "oscRelation" choice parameter, passed to setChoiceIndex as they are, so they
// have to keep the order of that parameter's choices.
constexpr int freeRelation = 0, editRelation = 1, followRelation = 2;
// Values for a slot's source parameter. The chip test writes 0 there to clear a slot, so real
// sources start at 1.
constexpr int sourceVelocity = 1, sourceLfo1 = 5, sourceMacro3 = 15;

class OscCardTest : public veskand::test::CardFixture
{
protected:

    // The caller owns the card. As a local of the test body it is destroyed before the fixture
    // whose processor it was built on.
    std::unique_ptr<OscCard> card (int oscillator)
    {
        auto c = std::make_unique<OscCard> (processor, oscillator);
        // Setting the size lays the card out. The checks on the title width and on the chip's
        // bounds measure that layout, so a card without a size would make them meaningless.
        c->setSize (420, 312);
        return c;
    }

    // Slot i with its source and one route.
    void route (int slot, int source, int destination, float depth)
    {
        matrix::setParameterValue (tree, matrix::modSourceId (slot), (float) source);
        // Each slot is used through its target 1 only. Slots count from 1, as the clearing loop in
        // the chip test does.
        matrix::setParameterValue (tree, matrix::modTargetDestId (slot, 1), (float) destination);
        matrix::setParameterValue (tree, matrix::modTargetDepthId (slot, 1), depth);
    }
};

// Counts the lit cells among the ten. A count of 1 together with the toggle state of one given
// cell proves that this cell is lit and the other nine are not.
int cellsOn (OscCard& c)
{
    int n = 0;
    for (int i = 0; i < 10; ++i)
        n += c.waveCell (i).getToggleState() ? 1 : 0;
    return n;
}
} // namespace

TEST_F (OscCardTest, EveryModulatableControlIsWiredToItsOscillatorsDestination)
{
    struct Expected
    {
        int shape, level, semitone, fine, pulseWidth, attack, decay, sustain, release;
    };
    // Row 0 belongs to oscillator 1 and row 1 to oscillator 2. The numbers are written out because
    // no single offset links the rows: shape goes from 4 to 5, semitone from 55 to 57 and attack
    // from 35 to 39.
    const Expected expected[] = { { 4, 8, 55, 56, 21, 35, 36, 37, 38 }, { 5, 9, 57, 58, 22, 39, 40, 41, 42 } };
    for (const auto oscillator : { 1, 2 })
    {
        auto c = card (oscillator);
        const auto& e = expected[oscillator - 1];
        using veskand::test::wiredDestination;
        EXPECT_EQ (wiredDestination (c->shapeKnob()), e.shape);
        EXPECT_EQ (wiredDestination (c->levelKnob()), e.level);
        EXPECT_EQ (wiredDestination (c->semitoneField()), e.semitone);
        EXPECT_EQ (wiredDestination (c->fineField()), e.fine);
        EXPECT_EQ (wiredDestination (c->pulseWidthField()), e.pulseWidth);
        EXPECT_EQ (wiredDestination (c->envelope().attackKnob()), e.attack);
        EXPECT_EQ (wiredDestination (c->envelope().decayKnob()), e.decay);
        EXPECT_EQ (wiredDestination (c->envelope().sustainKnob()), e.sustain);
        EXPECT_EQ (wiredDestination (c->envelope().releaseKnob()), e.release);
    }
}

TEST_F (OscCardTest, TheCopyButtonCopiesTheOtherOscillatorIntoThisOneAndNothingElse)
{
    for (const auto oscillator : { 1, 2 })
    {
        SCOPED_TRACE ("card " + juce::String (oscillator));
        // Gives the partner's number: 3 - 1 = 2 and 3 - 2 = 1.
        const auto other = 3 - oscillator;
        // the other oscillator set apart from this one on every setting
        for (const auto* suffix : oscillatorParameterSuffixes)
        {
            auto* from = tree.getParameter (oscillatorParameterId (other, suffix));
            auto* to = tree.getParameter (oscillatorParameterId (oscillator, suffix));
            // Normalised values: 0.35 when the other is oscillator 2, 0.30 when it is oscillator
            // 1, against 0.8 on this side. The gap is wide enough for stepped settings too: of ten
            // waves, 0.35 falls near index 3 and 0.8 near index 7.
            from->setValueNotifyingHost (0.25f + 0.05f * (float) other);
            to->setValueNotifyingHost (0.8f);
        }
        // Set before the log exists, so this write is not counted, and to a value other than 0, so
        // that a copy which reset the relation would show at the end.
        matrix::setChoiceIndex (tree, "oscRelation", editRelation);
        const auto detune = tree.getParameter ("osc2Detune")->getValue();

        auto c = card (oscillator);
        GestureLog log (processor);
        // triggerClick only posts the click to the message thread, so nothing has been copied
        // until the dispatch loop below has run.
        c->copyButton().triggerClick();
        juce::MessageManager::getInstance()->runDispatchLoopUntil (20);

        // The streamed text is evaluated only when the expectation fails, which means front() is
        // never called on an empty list.
        EXPECT_TRUE (log.pairingFaults().empty()) << log.pairingFaults().front();
        // Ten different parameters and no more. Together with the loop over the suffixes this
        // rules out a write to anything outside the oscillator's own settings.
        EXPECT_EQ (log.writtenIds().size(), 10);
        for (const auto* suffix : oscillatorParameterSuffixes)
        {
            const auto id = oscillatorParameterId (oscillator, suffix);
            EXPECT_EQ (log.count (id, GestureLog::Kind::begin), 1) << id;
            EXPECT_FLOAT_EQ (tree.getParameter (id)->getValue(),
                             tree.getParameter (oscillatorParameterId (other, suffix))->getValue())
                << id;
        }
        EXPECT_EQ (tree.getParameter ("osc2Detune")->getValue(), detune);
        EXPECT_EQ (matrix::choiceIndex (tree, "oscRelation"), editRelation);
    }
}

TEST_F (OscCardTest, FollowingOscillator1DimsAndLocksCard2UntilSwitchedBack)
{
    auto c1 = card (1);
    auto c2 = card (2);
    // These pointers belong to card 2, which outlives the list. The picture and the relation
    // choice are left out because they follow other rules, checked separately below.
    std::vector<juce::Component*> locked { &c2->copyButton(), &c2->shapeKnob(), &c2->levelKnob(), &c2->semitoneField(),
                                           &c2->fineField(), &c2->pulseWidthField(), &c2->envelope() };
    for (int i = 0; i < 10; ++i)
        locked.push_back (&c2->waveCell (i));

    // The order matters: edit shows that linking alone locks nothing, follow locks the card, and
    // going on to free proves that the lock is lifted again.
    for (const auto relation : { editRelation, followRelation, freeRelation })
    {
        SCOPED_TRACE ("relation " + juce::String (relation));
        matrix::setChoiceIndex (tree, "oscRelation", relation);
        const auto follows = relation == followRelation;
        // the card hears the relation through a listener posted to the message thread
        ASSERT_TRUE (waitFor ([&] { return c2->isFollowing() == follows; }));

        EXPECT_EQ (c2->isFollowing(), follows);
        EXPECT_FALSE (c1->isFollowing());
        EXPECT_EQ (c2->getTitle().getTrailingText(), follows ? "FROM OSC 1" : "");
        EXPECT_EQ (c2->getProperties()[veskand::ui::veskandHierarchyTier].toString(), follows ? "utility" : "primary");
        for (auto* c : locked)
        {
            // In JUCE a component counts as enabled only if its parents are too. Disabling the
            // whole card would therefore take the picture and the relation choice with it, so the
            // lock has to be set control by control.
            EXPECT_EQ (c->isEnabled(), ! follows) << c->getTitle();
            // JUCE keeps a component's alpha in 8 bits, hence the tolerance of one step: 0.42 is
            // stored as 107 / 255, which reads back as about 0.4196.
            EXPECT_NEAR (c->getAlpha(), follows ? 0.42f : 1.0f, 1.0f / 255.0f) << c->getTitle();
        }
        // the picture stays usable, and the relation can always be switched back
        EXPECT_TRUE (c2->visualiser().isEnabled());
        EXPECT_NEAR (c2->visualiser().getAlpha(), follows ? 0.42f : 1.0f, 1.0f / 255.0f);
        // Fatal on purpose, since the next lines use the pointer.
        ASSERT_NE (c2->relationChoice(), nullptr);
        EXPECT_TRUE (c2->relationChoice()->isEnabled());
        EXPECT_FLOAT_EQ (c2->relationChoice()->getAlpha(), 1.0f);
        // while following, the title says where the wave comes from, uncut: its trailing text gets
        // at most half the title and is squeezed to no less than 70 % before it would be cut
        if (follows)
        {
            juce::GlyphArrangement text;
            text.addLineOfText (varrin::fontForStyle (varrin::TextStyle::button), "FROM OSC 1", 0.0f, 0.0f);
            // The range 0, -1 takes in all the glyphs, so this is the unsqueezed width of the
            // whole text.
            const auto needed = text.getBoundingBox (0, -1, true).getWidth();
            // Half the title less 4 pixels must hold the text at 70 % of its width. A text of 80
            // pixels would need 56, and so a title of at least 120.
            EXPECT_GE ((float) c2->getTitle().getWidth() / 2.0f - 4.0f, 0.7f * needed);
            EXPECT_FALSE (c2->sourceChip().isVisible()) << "the header has no room to say it twice";
        }
    }
    // Only card 2 has a relation choice. Code that handles both cards has to test this pointer
    // first, as the chip test does.
    EXPECT_EQ (c1->relationChoice(), nullptr);
}

TEST_F (OscCardTest, TheSourceChipShowsTheStrongerOfTheLevelAndDcwRoutes)
{
    struct Route
    {
        // The destination is given for oscillator 1. The test adds 1 for card 2, which turns level
        // 8 into 9 and dcw 4 into 5.
        int source, destinationOsc1;
        float depth;
    };
    struct Case
    {
        const char* what;
        std::vector<Route> routes; // destinations of oscillator 1: 8 level, 4 dcw
        bool shown;
        const char* key;
        const char* label;
    };
    // The label is the depth as a signed percentage, so -0.5 becomes "-50". Strength is compared
    // without the sign: -0.6 beats 0.1, while -0.2 and 0.2 tie and the level wins. A route of
    // depth 0 still shows the chip, because the route's presence decides and not its size.
    const Case cases[] = {
        { "no route", {}, false, "", "" },
        { "a level route", { { sourceLfo1, 8, 0.35f } }, true, "lfo1", "+35" },
        { "a dcw route", { { sourceVelocity, 4, -0.5f } }, true, "velocity", "-50" },
        { "equal magnitudes go to the level", { { sourceVelocity, 8, -0.2f }, { sourceLfo1, 4, 0.2f } }, true, "velocity", "-20" },
        { "the stronger one wins", { { sourceVelocity, 8, 0.1f }, { sourceLfo1, 4, -0.6f } }, true, "lfo1", "-60" },
        { "a macro shows as lfo1", { { sourceMacro3, 8, 0.5f } }, true, "lfo1", "+50" },
        { "depth 0", { { sourceVelocity, 8, 0.0f } }, true, "velocity", "+0" },
    };
    for (const auto oscillator : { 1, 2 })
    {
        for (const auto& c : cases)
        {
            SCOPED_TRACE (juce::String ("card ") + juce::String (oscillator) + ": " + c.what);
            // All cases share one tree, so the routes of the case before have to be cleared first.
            // Destinations are reset for slots 1 and 2 only, as no case has more than two routes.
            for (int slot = 1; slot <= matrix::slotCount; ++slot)
                matrix::setParameterValue (tree, matrix::modSourceId (slot), 0.0f);
            for (int slot = 1; slot <= 2; ++slot)
                matrix::setParameterValue (tree, matrix::modTargetDestId (slot, 1), 0.0f);
            int slot = 1;
            for (const auto& r : c.routes)
                route (slot++, r.source, r.destinationOsc1 + (oscillator == 2 ? 1 : 0), r.depth);

            // Made after the routes are written, so the chip can be checked at once: no tick and
            // no message loop run in between.
            auto oscCard = card (oscillator);
            auto& chip = oscCard->sourceChip();
            ASSERT_EQ (chip.isVisible(), c.shown);
            // A hidden chip has no key, label or position worth checking.
            if (! c.shown)
                continue;
            EXPECT_EQ (chip.getDragKey(), c.key);
            EXPECT_EQ (chip.getDisplayName(), c.label);

            // the chip is usable where the header puts it, on both cards: full size, inside the
            // card, clear of the title, the copy button and the relation choice
            const auto b = chip.getBounds();
            EXPECT_GE (b.getWidth(), 40) << b.toString();
            EXPECT_GE (b.getHeight(), 20) << b.toString();
            EXPECT_TRUE (oscCard->getLocalBounds().contains (b)) << b.toString();
            EXPECT_FALSE (b.intersects (oscCard->copyButton().getBounds()));
            EXPECT_FALSE (b.intersects (oscCard->getTitle().getBounds()));
            if (auto* relation = oscCard->relationChoice())
            {
                EXPECT_FALSE (b.intersects (relation->getBounds()));
            }
        }
    }
}

TEST_F (OscCardTest, TheCellsShowAWaveSetFromAnywhereByTheNextTick)
{
    auto c = card (2);
    EXPECT_EQ (cellsOn (*c), 1);
    EXPECT_TRUE (c->waveCell (0).getToggleState());

    // Each wave differs from the one before it, starting from wave 0, so every round needs a real
    // change. The list includes both ends of the row, 9 and 0.
    for (const auto wave : { 7, 2, 9, 0 })
    {
        // host automation arrives on the audio thread
        std::thread host ([this, wave] { tree.getParameter ("osc2Wave")->setValueNotifyingHost ((float) wave / 9.0f); });
        // After the join the write is complete. No message loop runs before the checks, so an
        // update posted to the message thread could not help: tick itself has to pick up the wave.
        host.join();
        c->tick();
        EXPECT_EQ (cellsOn (*c), 1) << wave;
        EXPECT_TRUE (c->waveCell (wave).getToggleState()) << wave;
    }

    // a preset load on the message thread
    auto state = tree.copyState();
    // A ValueTree is a handle to shared data, so changing the loop's copy of a child changes the
    // state. The stored value is the plain one, 4.0 for wave 4, not the normalised 4 / 9.
    for (auto child : state)
        if (child.getProperty ("id").toString() == "osc2Wave")
            child.setProperty ("value", 4.0f, nullptr);
    tree.replaceState (state);
    c->tick();
    EXPECT_EQ (cellsOn (*c), 1);
    EXPECT_TRUE (c->waveCell (4).getToggleState());
}

} // namespace osc_card_tests
