// The oscillators' "edit" link, as the processor keeps it with no editor anywhere: an edit of one
// oscillator reaches the other in one gesture of its own that opens and closes with the edit's and
// is one undo step with it; automation, a host's controls and learned controllers reach it at the
// processor's next timer tick, each copy in one gesture; nothing is copied back; loaded presets,
// restored states and other whole-sound operations are left as they say.

#include "processor/BulkParameterEdit.h"
#include "processor/VeskandAudioProcessor.h"
#include "support/GestureLog.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <thread>

namespace oscillator_edit_link_tests
{

using veskand::BulkParameterEdit;
using veskand::test::GestureLog;
using Kind = GestureLog::Kind;

namespace
{
constexpr int freeRelation = 0, editRelation = 1, followRelation = 2;
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 256;

// Starts a new undo step at every gesture the editor opens, after handing the tree what was
// written so far: the undo history the editor's undo command walks is stepped like this.
class UndoStepPerGesture : private juce::AudioProcessorListener
{
public:
    explicit UndoStepPerGesture (VeskandAudioProcessor& p) : processor (p) { processor.addListener (this); }
    ~UndoStepPerGesture() override { processor.removeListener (this); }

private:
    void audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int) override
    {
        processor.apvts.copyState();
        processor.undoManager.beginNewTransaction();
    }
    void audioProcessorParameterChanged (juce::AudioProcessor*, int, float) override {}
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}

    VeskandAudioProcessor& processor;
};

class OscillatorEditLinkTest : public ::testing::Test
{
protected:
    VeskandAudioProcessor processor;
    juce::AudioProcessorValueTreeState& tree = processor.apvts;

    juce::RangedAudioParameter& param (const juce::String& id)
    {
        auto* p = tree.getParameter (id);
        EXPECT_NE (p, nullptr) << id;
        return *p;
    }
    float plain (const juce::String& id) { return param (id).convertFrom0to1 (param (id).getValue()); }
    // A write without a gesture, as a host's automation or its own control makes it.
    void setPlain (const juce::String& id, float value) { param (id).setValueNotifyingHost (param (id).convertTo0to1 (value)); }
    void setFromAnotherThread (const juce::String& id, float value)
    {
        std::thread automation ([&] { setPlain (id, value); });
        automation.join();
    }
    void setRelation (int index)
    {
        auto& relation = param ("oscRelation");
        relation.setValueNotifyingHost (relation.convertTo0to1 ((float) index));
    }

    // Lets the processor's timer run a few times: the pass that copies what changed outside an edit.
    void pass() { juce::MessageManager::getInstance()->runDispatchLoopUntil (120); }

    // Settings written while the oscillators are apart, then the relation: nothing of the set-up is copied.
    void startLinkedFrom (std::initializer_list<std::pair<const char*, float>> values, int relation = editRelation)
    {
        setRelation (freeRelation);
        for (const auto& [id, value] : values)
            setPlain (id, value);
        pass();
        setRelation (relation);
    }

    // A knob turn: one gesture around a few writes, as a drag sends them.
    void turn (const juce::String& id, std::initializer_list<float> plainValues)
    {
        auto& p = param (id);
        p.beginChangeGesture();
        for (const auto v : plainValues)
            p.setValueNotifyingHost (p.convertTo0to1 (v));
        p.endChangeGesture();
    }

    void sendController (int controller, int value)
    {
        juce::AudioBuffer<float> buffer (2, blockSize);
        juce::MidiBuffer midi;
        midi.addEvent (juce::MidiMessage::controllerEvent (1, controller, value), 0);
        processor.processBlock (buffer, midi);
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
    setRelation (editRelation);
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.edited);
        GestureLog log (processor);
        turn (c.edited, c.values);

        EXPECT_TRUE (log.pairingFaults().empty()) << log.pairingFaults().front();
        EXPECT_EQ (log.count (c.edited, Kind::begin), 1);
        EXPECT_EQ (log.count (c.partner, Kind::begin), 1);
        EXPECT_EQ (log.count (c.partner, Kind::end), 1);
        // every write of the edit is followed at once, and nothing comes back to the edited parameter
        EXPECT_EQ (log.count (c.partner, Kind::write), (int) c.values.size());
        EXPECT_EQ (log.count (c.edited, Kind::write), (int) c.values.size());
        EXPECT_EQ (log.writtenIds(), juce::StringArray ({ c.edited, c.partner }));
        EXPECT_FLOAT_EQ (param (c.partner).getValue(), param (c.edited).getValue());

        pass();
        EXPECT_EQ (log.writtenIds(), juce::StringArray ({ c.edited, c.partner })) << "the next pass wrote again";
    }
}

// Whatever else moves a setting of one oscillator, the processor's next pass moves the other's, in
// one gesture; the one that moved is left as it was set.
TEST_F (OscillatorEditLinkTest, ChangesMadeAnyOtherWayAreCopiedAtTheNextPass)
{
    struct Case
    {
        const char* what;
        const char* changed;
        const char* partner;
        float value;
        std::function<void (const char* id, float value)> change;
    };
    const auto automationOnTheMessageThread = [this] (const char* id, float v) { setPlain (id, v); };
    const auto automationFromAnotherThread = [this] (const char* id, float v) { setFromAnotherThread (id, v); };
    // only the editor's gestures are followed as they happen; one held elsewhere is copied after
    const auto gestureFromAnotherThread = [this] (const char* id, float v)
    {
        std::thread other ([&] { turn (id, { v }); });
        other.join();
    };
    const auto learnedController = [this] (const char* id, float v)
    {
        processor.armMidiLearn (id);
        const auto& range = param (id).getNormalisableRange();
        sendController (20, juce::roundToInt (127.0f * range.convertTo0to1 (v)));
        ASSERT_FALSE (processor.isMidiLearnArmed (id));
    };
    const Case cases[] = {
        { "host automation on the message thread", "osc1Level", "osc2Level", -9.0f, automationOnTheMessageThread },
        { "host automation from the audio thread", "osc1DcwDepth", "osc2DcwDepth", 0.8f, automationFromAnotherThread },
        { "host automation of oscillator 2", "osc2Semitone", "osc1Semitone", 7.0f, automationFromAnotherThread },
        { "a MIDI-learned controller", "osc1PulseWidth", "osc2PulseWidth", 0.95f, learnedController },
        { "host automation of an envelope", "osc2DcwAttack", "osc1DcwAttack", 2.0f, automationOnTheMessageThread },
        { "a gesture made on another thread", "osc1Fine", "osc2Fine", 20.0f, gestureFromAnotherThread },
    };
    processor.setRateAndBufferSizeDetails (sampleRate, blockSize);
    processor.prepareToPlay (sampleRate, blockSize);

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        startLinkedFrom ({ { "osc1Level", -20.0f }, { "osc2Level", -20.0f } });
        const auto changedTo = param (c.changed).convertTo0to1 (c.value);
        ASSERT_GT (std::abs (param (c.partner).getValue() - changedTo), 0.01f) << "the case changes nothing";
        GestureLog log (processor);

        c.change (c.changed, c.value);
        pass();

        EXPECT_NEAR (param (c.changed).getValue(), changedTo, 1.0e-6f) << "the change did not stay as it was made";
        EXPECT_FLOAT_EQ (param (c.partner).getValue(), param (c.changed).getValue());
        EXPECT_EQ (log.count (c.partner, Kind::begin), 1);
        EXPECT_EQ (log.count (c.partner, Kind::write), 1);
        EXPECT_EQ (log.count (c.partner, Kind::end), 1);
    }
    processor.releaseResources();
}

// A preset or a session saved with the oscillators apart under "edit" (set apart before the link
// was chosen) comes back as it was saved; a copy still pending when the load came is dropped.
TEST_F (OscillatorEditLinkTest, ALoadedPresetOrRestoredStateReadsBackAsSaved)
{
    struct Case
    {
        const char* what;
        std::function<void (const juce::XmlElement&)> load;
    };
    const Case cases[] = {
        { "a preset load", [this] (const juce::XmlElement& saved) { ASSERT_TRUE (processor.applyPresetTree (saved)); } },
        { "a restored state", [this] (const juce::XmlElement& saved)
          {
              juce::MemoryBlock block;
              juce::AudioProcessor::copyXmlToBinary (saved, block);
              processor.setStateInformation (block.getData(), (int) block.getSize());
          } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        startLinkedFrom ({ { "osc1Level", -3.0f }, { "osc2Level", -20.0f }, { "osc1Semitone", 0.0f }, { "osc2Semitone", 7.0f } });
        const auto saved = processor.buildPresetTree();
        ASSERT_NE (saved, nullptr);

        startLinkedFrom ({ { "osc1Level", -10.0f }, { "osc2Level", -10.0f }, { "osc1Semitone", 0.0f }, { "osc2Semitone", 0.0f } });
        setFromAnotherThread ("osc1Level", -12.0f); // pending when the load comes
        GestureLog log (processor);
        c.load (*saved);
        pass();

        EXPECT_EQ (juce::roundToInt (param ("oscRelation").convertFrom0to1 (param ("oscRelation").getValue())), editRelation);
        EXPECT_NEAR (plain ("osc1Level"), -3.0f, 1.0e-4f);
        EXPECT_NEAR (plain ("osc2Level"), -20.0f, 1.0e-4f);
        EXPECT_NEAR (plain ("osc1Semitone"), 0.0f, 1.0e-4f);
        EXPECT_NEAR (plain ("osc2Semitone"), 7.0f, 1.0e-4f);
        for (const auto* id : { "osc1Level", "osc2Level", "osc1Semitone", "osc2Semitone" })
            EXPECT_EQ (log.count (id, Kind::begin), 0) << id << " was copied";
    }
}

TEST_F (OscillatorEditLinkTest, OnlyTheEditRelationLinksAndOnlyTheTenOscillatorSettings)
{
    struct Case
    {
        int relation;
        const char* edited;
        float value;
        const char* untouched;
    };
    const Case cases[] = {
        { freeRelation, "osc1Level", -5.0f, "osc2Level" },
        { followRelation, "osc1Level", -7.0f, "osc2Level" },
        { editRelation, "osc2Detune", 12.0f, "osc1Level" },     // the link bar's own settings are not oscillator settings
        { editRelation, "oscDrift", 0.4f, "osc2Level" },
        { editRelation, "subLevel", -12.0f, "osc1Level" },
    };
    for (const auto& c : cases)
    {
        for (const auto withGesture : { true, false })
        {
            SCOPED_TRACE (juce::String (c.edited) + " with relation " + juce::String (c.relation) + (withGesture ? ", edited" : ", automated"));
            setRelation (c.relation);
            const auto before = param (c.untouched).getValue();
            GestureLog log (processor);
            if (withGesture)
                turn (c.edited, { c.value });
            else
                setPlain (c.edited, c.value);
            pass();
            EXPECT_EQ (log.writtenIds(), juce::StringArray ({ c.edited }));
            EXPECT_EQ (param (c.untouched).getValue(), before);
        }
    }
}

// The link's own write is never taken for a change: oscillator 2 automated again after its first
// copy keeps its latest value, and oscillator 1 follows it, not the other way round.
TEST_F (OscillatorEditLinkTest, ACopyIsNeverCopiedBack)
{
    startLinkedFrom ({ { "osc1Level", -20.0f }, { "osc2Level", -20.0f } });
    setFromAnotherThread ("osc2Level", -10.0f);
    pass();
    ASSERT_NEAR (plain ("osc1Level"), -10.0f, 1.0e-4f);

    setFromAnotherThread ("osc2Level", -5.0f);
    pass();
    EXPECT_NEAR (plain ("osc2Level"), -5.0f, 1.0e-4f);
    EXPECT_NEAR (plain ("osc1Level"), -5.0f, 1.0e-4f);
}

// Both settings of a pair moved between two passes (two automation lanes, a host setting every
// parameter of its own preset): both stay as they were set, the other pairs still link.
TEST_F (OscillatorEditLinkTest, WhenBothOscillatorsMovedBetweenPassesBothStayAsSet)
{
    startLinkedFrom ({ { "osc1Level", -20.0f }, { "osc2Level", -20.0f }, { "osc1Fine", 0.0f }, { "osc2Fine", 0.0f } });
    setFromAnotherThread ("osc2Level", -30.0f);
    setFromAnotherThread ("osc1Level", -6.0f);
    setFromAnotherThread ("osc1Fine", 12.0f);
    pass();
    EXPECT_NEAR (plain ("osc1Level"), -6.0f, 1.0e-4f);
    EXPECT_NEAR (plain ("osc2Level"), -30.0f, 1.0e-4f);
    EXPECT_NEAR (plain ("osc2Fine"), 12.0f, 1.0e-4f);
}

// Automation of one oscillator while the user's hand is on the other's control: the hand wins.
TEST_F (OscillatorEditLinkTest, APendingCopyGivesWayToAControlHeldInAGesture)
{
    startLinkedFrom ({ { "osc1Level", -20.0f }, { "osc2Level", -20.0f } });
    auto& held = param ("osc2Level");
    held.beginChangeGesture();
    held.setValueNotifyingHost (held.convertTo0to1 (-12.0f));
    ASSERT_NEAR (plain ("osc1Level"), -12.0f, 1.0e-4f) << "the edit itself is copied";

    setFromAnotherThread ("osc1Level", -3.0f);
    pass();
    EXPECT_NEAR (plain ("osc2Level"), -12.0f, 1.0e-4f);
    held.endChangeGesture();
}

TEST_F (OscillatorEditLinkTest, OneUndoStepTakesBackTheEditAndItsCopy)
{
    const UndoStepPerGesture steps (processor);
    startLinkedFrom ({ { "osc1Level", -10.0f }, { "osc2Level", -10.0f } });
    tree.copyState();
    processor.undoManager.beginNewTransaction();

    turn ("osc1Level", { -8.0f, -4.0f, -1.0f });
    ASSERT_FLOAT_EQ (plain ("osc2Level"), -1.0f);

    tree.copyState();
    ASSERT_TRUE (processor.undoManager.undo());
    EXPECT_NEAR (plain ("osc1Level"), -10.0f, 1.0e-4f);
    EXPECT_NEAR (plain ("osc2Level"), -10.0f, 1.0e-4f);
}

TEST_F (OscillatorEditLinkTest, OperationsOnTheWholeSoundAreNotCopied)
{
    startLinkedFrom ({ { "osc1Level", -10.0f }, { "osc2Level", -20.0f } });
    auto& parameters = processor.getParameters();

    {
        SCOPED_TRACE ("an undo step: every parameter held in a gesture, then written");
        GestureLog log (processor);
        for (auto* p : parameters)
            p->beginChangeGesture();
        param ("osc1Level").setValueNotifyingHost (param ("osc1Level").convertTo0to1 (-1.0f));
        param ("osc2Level").setValueNotifyingHost (param ("osc2Level").convertTo0to1 (-2.0f));
        for (auto* p : parameters)
            p->endChangeGesture();
        pass();
        EXPECT_TRUE (log.pairingFaults().empty()) << log.pairingFaults().front();
        EXPECT_NEAR (plain ("osc1Level"), -1.0f, 1.0e-4f);
        EXPECT_NEAR (plain ("osc2Level"), -2.0f, 1.0e-4f);
    }

    {
        SCOPED_TRACE ("a copy of one oscillator into the other: each parameter in its own gesture, inside a bulk edit");
        GestureLog log (processor);
        {
            const BulkParameterEdit bulk;
            turn ("osc1Level", { -5.0f });
            turn ("osc2Level", { -15.0f });
        }
        pass();
        EXPECT_EQ (log.count ("osc1Level", Kind::begin), 1);
        EXPECT_EQ (log.count ("osc2Level", Kind::begin), 1);
        EXPECT_NEAR (plain ("osc1Level"), -5.0f, 1.0e-4f);
        EXPECT_NEAR (plain ("osc2Level"), -15.0f, 1.0e-4f);
    }

    // after both, a single edit links again
    turn ("osc1Level", { -7.0f });
    EXPECT_NEAR (plain ("osc2Level"), -7.0f, 1.0e-4f);
}

TEST_F (OscillatorEditLinkTest, AnEditThatMovesTwoSettingsCopiesBoth)
{
    // the envelope's decay point moves decay and sustain in one drag, each in its own gesture
    setRelation (editRelation);
    GestureLog log (processor);
    auto& decay = param ("osc2DcwDecay");
    auto& sustain = param ("osc2DcwSustain");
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

} // namespace oscillator_edit_link_tests
