// The oscillators' "edit" link: a user's edit of one oscillator reaches the other in one gesture
// of its own that opens and closes with the edit's, is never copied back, and is one undo step
// with the edit; whole-sound operations and changes without a gesture are left alone.

#include "processor/VeskandAudioProcessor.h"
#include "support/GestureLog.h"
#include "ui/BulkParameterEdit.h"
#include "ui/matrix/SlotAccess.h"
#include "ui/widgets/OscillatorEditLink.h"

#include <gtest/gtest.h>

#include <thread>

namespace oscillator_edit_link_tests
{

using veskand::test::GestureLog;
using veskand::ui::BulkParameterEdit;
using veskand::ui::widgets::OscillatorEditLink;
using Kind = GestureLog::Kind;

namespace
{
// Positions in the "oscRelation" choice, handed to setChoiceIndex by setRelation. Only index 1
// makes the link copy anything.
constexpr int freeRelation = 0, editRelation = 1, followRelation = 2;

// Starts a new undo step at every gesture the editor opens, after handing the tree what was
// written so far: the undo history the editor's undo command walks is stepped like this.
class UndoStepPerGesture : private juce::AudioProcessorListener
{
public:
    // Listening on the processor reports the gestures of all its parameters, so the link's own
    // gesture on the partner arrives here as well as the user's.
    explicit UndoStepPerGesture (VeskandAudioProcessor& p) : processor (p) { processor.addListener (this); }
    ~UndoStepPerGesture() override { processor.removeListener (this); }

private:
    void audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int) override
    {
        // copyState flushes pending parameter values into the tree. It has to come before the new
        // transaction, or writes made earlier would land in the step of the gesture now beginning.
        processor.apvts.copyState();
        // This only marks that the next change opens a new step. Two gestures that begin with no
        // write between them still share one step, which is how an edit and its copy can be undone
        // together.
        processor.undoManager.beginNewTransaction();
    }
    void audioProcessorParameterChanged (juce::AudioProcessor*, int, float) override {}
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}

    // Held by reference, so the processor must outlive this object, whose destructor still uses
    // it.
    VeskandAudioProcessor& processor;
};

class OscillatorEditLinkTest : public ::testing::Test
{
protected:
    VeskandAudioProcessor processor;
    // Refers into the processor declared above it, so the two have to stay in this order.
    juce::AudioProcessorValueTreeState& tree = processor.apvts;

    juce::RangedAudioParameter& param (const juce::String& id)
    {
        auto* p = tree.getParameter (id);
        EXPECT_NE (p, nullptr) << id;
        return *p;
    }
    float plain (const juce::String& id) { return veskand::ui::matrix::parameterValue (tree, id); }
    void setPlain (const juce::String& id, float value) { veskand::ui::matrix::setParameterValue (tree, id, value); }
    void setRelation (int index) { veskand::ui::matrix::setChoiceIndex (tree, "oscRelation", index); }

    // A knob turn: one gesture around a few writes, as a drag sends them.
    void turn (const juce::String& id, std::initializer_list<float> plainValues)
    {
        // Values come in plain units and are normalised for each write. Listeners are called
        // directly, so when this returns a linked edit has already reached the partner.
        auto& p = param (id);
        p.beginChangeGesture();
        for (const auto v : plainValues)
            p.setValueNotifyingHost (p.convertTo0to1 (v));
        p.endChangeGesture();
    }
};
} // namespace

TEST_F (OscillatorEditLinkTest, AnEditIsCopiedInOneGestureThatOpensAndClosesWithIt)
{
    struct Case
    {
        const char* edited;
        const char* partner;
        std::initializer_list<float> values;
    };
    // The lists hold one, two or three values so that the number of writes can be compared too:
    // three values for osc1Level must give exactly three writes to osc2Level.
    const Case cases[] = {
        { "osc1Level", "osc2Level", { -6.0f, -9.0f, -12.5f } },
        { "osc2Level", "osc1Level", { -3.0f, 2.0f } },           // either way round
        { "osc1Wave", "osc2Wave", { 7.0f } },
        { "osc1DcwDepth", "osc2DcwDepth", { 0.2f, 0.7f } },
        { "osc2DcwRelease", "osc1DcwRelease", { 1.5f } },
        { "osc1Semitone", "osc2Semitone", { -12.0f } },
        { "osc2Fine", "osc1Fine", { 25.0f, -7.0f } },
        { "osc1PulseWidth", "osc2PulseWidth", { 0.3f } },
    };
    OscillatorEditLink link (tree);
    setRelation (editRelation);
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.edited);
        // A new log for each case, so the counts below start from zero.
        GestureLog log (processor);
        turn (c.edited, c.values);

        EXPECT_TRUE (log.pairingFaults().empty()) << log.pairingFaults().front();
        // The checks follow the turn without running the message loop. The link must therefore
        // copy during the parameter callbacks; a copy posted for later would be missed here.
        EXPECT_EQ (log.count (c.edited, Kind::begin), 1);
        EXPECT_EQ (log.count (c.partner, Kind::begin), 1);
        EXPECT_EQ (log.count (c.partner, Kind::end), 1);
        // every write of the edit is followed, and nothing comes back to the edited parameter
        EXPECT_EQ (log.count (c.partner, Kind::write), (int) c.values.size());
        EXPECT_EQ (log.count (c.edited, Kind::write), (int) c.values.size());
        // Array equality also compares the order: the edited parameter is written first, its
        // partner after it, and nothing else at all.
        EXPECT_EQ (log.writtenIds(), juce::StringArray ({ c.edited, c.partner }));
        EXPECT_FLOAT_EQ (param (c.partner).getValue(), param (c.edited).getValue());
    }
}

TEST_F (OscillatorEditLinkTest, OnlyTheEditRelationLinksAndOnlyTheTenOscillatorSettings)
{
    OscillatorEditLink link (tree);
    struct Case
    {
        int relation;
        const char* edited;
        float value;
        const char* untouched;
    };
    // The first two cases edit a setting that would be linked under the edit relation, so only the
    // relation holds the copy back. The other three have the right relation but edit a parameter
    // outside the oscillator settings.
    const Case cases[] = {
        { freeRelation, "osc1Level", -5.0f, "osc2Level" },
        { followRelation, "osc1Level", -7.0f, "osc2Level" },
        { editRelation, "osc2Detune", 12.0f, "osc1Level" },     // the link bar's own settings are not oscillator settings
        { editRelation, "oscDrift", 0.4f, "osc2Level" },
        { editRelation, "subLevel", -12.0f, "osc1Level" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.edited) + " with relation " + juce::String (c.relation));
        setRelation (c.relation);
        // Read after the relation is set, so that only the turn itself can account for a
        // difference.
        const auto before = param (c.untouched).getValue();
        GestureLog log (processor);
        turn (c.edited, { c.value });
        EXPECT_EQ (log.writtenIds(), juce::StringArray ({ c.edited }));
        // Compared exactly and not with a tolerance, because no write at all may have touched this
        // parameter.
        EXPECT_EQ (param (c.untouched).getValue(), before);
    }
}

TEST_F (OscillatorEditLinkTest, OneUndoStepTakesBackTheEditAndItsCopy)
{
    const UndoStepPerGesture steps (processor);
    OscillatorEditLink link (tree);
    setRelation (editRelation);
    setPlain ("osc1Level", -10.0f);
    setPlain ("osc2Level", -10.0f);
    // Flushes the two starting values into the tree and then closes their step. Without this pair
    // of calls the undo below could take back the setup along with the edit.
    tree.copyState();
    processor.undoManager.beginNewTransaction();

    turn ("osc1Level", { -8.0f, -4.0f, -1.0f });
    // Makes sure there was a copy. If the link had done nothing, osc2Level would still be at -10
    // and the undo check would pass for the wrong reason.
    ASSERT_FLOAT_EQ (plain ("osc2Level"), -1.0f);

    // The last writes may not have reached the tree yet, and the undo manager knows only what the
    // tree has recorded.
    tree.copyState();
    ASSERT_TRUE (processor.undoManager.undo());
    // One undo has to go back past all three writes to -10, not just to -4 or -8. The small
    // tolerance allows for the conversion between plain and normalised values.
    EXPECT_NEAR (plain ("osc1Level"), -10.0f, 1.0e-4f);
    EXPECT_NEAR (plain ("osc2Level"), -10.0f, 1.0e-4f);
}

TEST_F (OscillatorEditLinkTest, ChangesWithoutAGestureAreNotCopied)
{
    OscillatorEditLink link (tree);
    setRelation (editRelation);
    setPlain ("osc2Level", -20.0f);
    GestureLog log (processor);

    // a preset or a restored state sets the oscillators apart on purpose
    auto state = tree.copyState();
    // Edits the copied state in plain units through shared handles; replaceState then applies it
    // without opening a gesture.
    for (auto child : state)
        if (child.getProperty ("id").toString() == "osc1Level")
            child.setProperty ("value", -3.0f, nullptr);
    tree.replaceState (state);
    EXPECT_NEAR (plain ("osc1Level"), -3.0f, 1.0e-4f);
    EXPECT_NEAR (plain ("osc2Level"), -20.0f, 1.0e-4f);

    // host automation, on the message thread and from the audio thread
    param ("osc1Level").setValueNotifyingHost (param ("osc1Level").convertTo0to1 (-6.0f));
    std::thread automation ([this] { param ("osc2Level").setValueNotifyingHost (param ("osc2Level").convertTo0to1 (-30.0f)); });
    automation.join();
    // Gives anything the link might have posted to the message thread time to arrive, so that a
    // late copy would be caught as well.
    juce::MessageManager::getInstance()->runDispatchLoopUntil (50);
    // The two values are far apart, so a copy in either direction would show: both oscillators
    // would end up at -6 or at -30.
    EXPECT_NEAR (plain ("osc1Level"), -6.0f, 1.0e-4f);
    EXPECT_NEAR (plain ("osc2Level"), -30.0f, 1.0e-4f);
    EXPECT_EQ (log.count ("osc1Level", Kind::begin) + log.count ("osc2Level", Kind::begin), 0);
}

TEST_F (OscillatorEditLinkTest, OperationsOnTheWholeSoundAreNotCopied)
{
    OscillatorEditLink link (tree);
    setRelation (editRelation);
    setPlain ("osc1Level", -10.0f);
    setPlain ("osc2Level", -20.0f);
    auto& parameters = processor.getParameters();

    {
        SCOPED_TRACE ("an undo step: every parameter held in a gesture, then written");
        GestureLog log (processor);
        // Both partners are already held when the writes come. A link that treated these as
        // ordinary edits would open a second gesture on a parameter whose first is still open.
        for (auto* p : parameters)
            p->beginChangeGesture();
        param ("osc1Level").setValueNotifyingHost (param ("osc1Level").convertTo0to1 (-1.0f));
        param ("osc2Level").setValueNotifyingHost (param ("osc2Level").convertTo0to1 (-2.0f));
        for (auto* p : parameters)
            p->endChangeGesture();
        EXPECT_TRUE (log.pairingFaults().empty()) << log.pairingFaults().front();
        // The values differ on purpose. Had the second write been copied, osc1Level would have
        // ended at -2.
        EXPECT_NEAR (plain ("osc1Level"), -1.0f, 1.0e-4f);
        EXPECT_NEAR (plain ("osc2Level"), -2.0f, 1.0e-4f);
    }

    {
        SCOPED_TRACE ("a recall: each parameter in its own gesture, inside a bulk edit");
        GestureLog log (processor);
        {
            // The suppression is bound to this object's lifetime, so both turns have to happen
            // inside its block. Copying works again once the block is left, as the last edit of
            // this test shows.
            const BulkParameterEdit bulk;
            turn ("osc1Level", { -5.0f });
            turn ("osc2Level", { -15.0f });
        }
        // Had the first turn been copied, osc2Level would show two gestures here: the copy's and
        // its own.
        EXPECT_EQ (log.count ("osc1Level", Kind::begin), 1);
        EXPECT_EQ (log.count ("osc2Level", Kind::begin), 1);
        EXPECT_NEAR (plain ("osc1Level"), -5.0f, 1.0e-4f);
        EXPECT_NEAR (plain ("osc2Level"), -15.0f, 1.0e-4f);
    }

    // after both, a single edit links again
    turn ("osc1Level", { -7.0f });
    // Neither operation may leave the link switched off or believing that a gesture is still open.
    EXPECT_NEAR (plain ("osc2Level"), -7.0f, 1.0e-4f);
}

TEST_F (OscillatorEditLinkTest, AnEditThatMovesTwoSettingsCopiesBoth)
{
    // the envelope's decay point moves decay and sustain in one drag, each in its own gesture
    OscillatorEditLink link (tree);
    setRelation (editRelation);
    GestureLog log (processor);
    auto& decay = param ("osc2DcwDecay");
    auto& sustain = param ("osc2DcwSustain");
    // The two gestures overlap: sustain opens while decay is held, and decay closes first. The
    // link has to track each held parameter separately, since remembering only the latest would
    // lose the decay write of 0.35.
    decay.beginChangeGesture();
    decay.setValueNotifyingHost (0.3f);
    sustain.beginChangeGesture();
    sustain.setValueNotifyingHost (0.6f);
    decay.setValueNotifyingHost (0.35f);
    sustain.setValueNotifyingHost (0.55f);
    decay.endChangeGesture();
    sustain.endChangeGesture();

    EXPECT_TRUE (log.pairingFaults().empty()) << log.pairingFaults().front();
    EXPECT_FLOAT_EQ (param ("osc1DcwDecay").getValue(), 0.35f);
    EXPECT_FLOAT_EQ (param ("osc1DcwSustain").getValue(), 0.55f);
    EXPECT_EQ (log.count ("osc1DcwDecay", Kind::begin), 1);
    EXPECT_EQ (log.count ("osc1DcwSustain", Kind::begin), 1);
}

TEST_F (OscillatorEditLinkTest, ALinkGoneInTheMiddleOfAnEditEndsItsGesture)
{
    // Declared before the link so that it also records what the link does while it is being
    // destroyed.
    GestureLog log (processor);
    setRelation (editRelation);
    auto& level = param ("osc1Level");
    {
        // The inner block destroys the link between the begin and the end of the edit. Its
        // destructor then has to close the gesture it opened on osc2Level, as no later callback
        // can reach it.
        OscillatorEditLink link (tree);
        level.beginChangeGesture();
        level.setValueNotifyingHost (0.4f);
    } // the editor closes under the pointer
    level.setValueNotifyingHost (0.5f);
    level.endChangeGesture();

    EXPECT_TRUE (log.pairingFaults().empty()) << log.pairingFaults().front();
    EXPECT_EQ (log.count ("osc2Level", Kind::end), 1);
    // The partner keeps the last value copied while the link existed; the 0.5 written afterwards
    // stays with osc1Level.
    EXPECT_FLOAT_EQ (param ("osc2Level").getValue(), 0.4f);
}

} // namespace oscillator_edit_link_tests
