// Undo and redo, the A and B snapshots, randomising and the themes folder, as the workflow menu
// runs them on a real processor.
#include "processor/BulkParameterEdit.h"
#include "processor/VeskandAudioProcessor.h"
#include "support/GestureLog.h"
#include "ui/support/EditorFixture.h"
#include "ui/support/HostEdit.h"
#include "ui/EditorActions.h"

#include <gtest/gtest.h>

#include <set>

using veskand::ui::EditorActions;

namespace
{
float plain (VeskandAudioProcessor& p, const juce::String& id) { return veskand::test::plainValue (p.apvts, id); }

// A knob turn as a slider attachment makes it: begin, a few values, end.
void turnKnob (VeskandAudioProcessor& p, const juce::String& id, float to)
{
    auto* parameter = p.apvts.getParameter (id);
    // Read once, before the first write, because each step is measured from the starting value and
    // not from the step before it.
    const auto from = plain (p, id);
    parameter->beginChangeGesture();
    // The values are spaced evenly in plain units and converted to 0 to 1 only for the host call.
    // From 0 to 12 the parameter gets 3, 6, 9 and 12, so the last step lands on the target itself.
    for (int step = 1; step <= 4; ++step)
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (from + (to - from) * (float) step / 4.0f));
    // One gesture spans all four writes, which is why the undo tests can count a turn as one step
    // and not as four.
    parameter->endChangeGesture();
}

bool isContinuous (juce::RangedAudioParameter& parameter)
{
    // A float parameter with a step interval is left out along with choices, switches and
    // integers: halfway between two legal values there may be no legal value to compare with.
    return dynamic_cast<juce::AudioParameterFloat*> (&parameter) != nullptr && parameter.getNormalisableRange().interval == 0.0f;
}

// A value inside the parameter's range away from where it is now.
float anotherValue (juce::RangedAudioParameter& parameter, float fraction)
{
    const auto current = parameter.getValue();
    // Works on the normalised value and wraps at the top: 0.9 with a fraction of 0.21 gives 1.11,
    // hence 0.11.
    auto target = std::fmod (current + fraction, 1.0f);
    // Matters only for fractions close to 0 or 1. A value of 0.5 with 0.98 wraps to 0.48, too
    // close to tell apart, and goes on to 0.85.
    if (std::abs (target - current) < 0.05f)
        target = std::fmod (target + 0.37f, 1.0f);
    // Rounds to a legal value, so a parameter with few steps can still end up where it was.
    return parameter.convertFrom0to1 (target);
}

std::map<juce::String, float> plainValues (VeskandAudioProcessor& p)
{
    std::map<juce::String, float> values;
    for (auto* parameter : p.getParameters())
        if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter))
            values[ranged->getParameterID()] = ranged->convertFrom0to1 (ranged->getValue());
    return values;
}

// Moves every parameter but the four macro values, each in its own gesture.
void moveEverything (VeskandAudioProcessor& p, float fraction)
{
    // An id is passed over only when it both starts with macro and ends with Value; a macro
    // parameter with another ending is still turned.
    for (auto* parameter : p.getParameters())
        if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter))
            if (! ranged->getParameterID().startsWith ("macro") || ! ranged->getParameterID().endsWith ("Value"))
                turnKnob (p, ranged->getParameterID(), anotherValue (*ranged, fraction));
}

std::set<juce::String> idSet (const juce::StringArray& ids) { return { ids.begin(), ids.end() }; }

std::set<juce::String> begunIds (const veskand::test::GestureLog& log)
{
    std::set<juce::String> ids;
    for (const auto& e : log.events)
        if (e.kind == veskand::test::GestureLog::Kind::begin)
            ids.insert (e.id);
    return ids;
}

std::string faultsOf (const veskand::test::GestureLog& log)
{
    std::string all;
    for (const auto& f : log.pairingFaults())
        all += f + "; ";
    return all;
}

struct EditorActionsTest : ::testing::Test
{
    // Declared before the processor because members are built in this order and destroyed in
    // reverse: the settings home is there before the processor starts and until it is gone.
    veskand::test::ScopedSettingsHome home { true };
    VeskandAudioProcessor processor;
};
} // namespace

TEST_F (EditorActionsTest, UndoAndRedoTakeBackOneKnobTurnAtATimeInsideGestures)
{
    EditorActions actions (processor);
    EXPECT_FALSE (actions.undo());
    EXPECT_FALSE (actions.redo());

    const auto before = plain (processor, "filterCutoff");
    // The turns go straight to the parameters, not through the actions object, which still has to
    // see them as two steps.
    turnKnob (processor, "filterCutoff", 700.0f);
    turnKnob (processor, "drive", 12.0f);
    ASSERT_TRUE (actions.canUndo());

    // Begins after the turns, so the log holds only what undo and redo write.
    veskand::test::GestureLog host (processor);
    EXPECT_TRUE (actions.undo());
    EXPECT_FLOAT_EQ (plain (processor, "drive"), 0.0f) << "the last turn is taken back";
    EXPECT_NEAR (plain (processor, "filterCutoff"), 700.0f, 0.5f) << "the turn before it stays";
    EXPECT_TRUE (actions.undo());
    EXPECT_NEAR (plain (processor, "filterCutoff"), before, 0.5f);
    // After two undos the redo goes forwards again from the oldest step: the cutoff turn comes
    // back first and the drive turn stays undone.
    EXPECT_TRUE (actions.canRedo());
    EXPECT_TRUE (actions.redo());
    EXPECT_NEAR (plain (processor, "filterCutoff"), 700.0f, 0.5f);
    EXPECT_EQ (faultsOf (host), "");
    EXPECT_EQ (idSet (host.writtenIds()), (std::set<juce::String> { "filterCutoff", "drive" }));
}

TEST_F (EditorActionsTest, BothSnapshotsHoldTheOpeningStateFromTheStart)
{
    // Turned before the actions object exists, so the 900 expected below can only have been
    // captured by its constructor, with no call to capture.
    turnKnob (processor, "filterCutoff", 900.0f);
    EditorActions actions (processor);
    // The flag picks the snapshot: true is A, false is B.
    EXPECT_TRUE (actions.hasCapture (true));
    EXPECT_TRUE (actions.hasCapture (false));
    EXPECT_TRUE (actions.canMorph());

    turnKnob (processor, "filterCutoff", 3000.0f);
    EXPECT_TRUE (actions.recall (false));
    EXPECT_NEAR (plain (processor, "filterCutoff"), 900.0f, 0.5f);

    veskand::test::GestureLog host (processor);
    EXPECT_TRUE (actions.morph (0.5f));
    EXPECT_EQ (idSet (host.writtenIds()), std::set<juce::String>()) << "A and B are equal: morphing moves nothing";
}

TEST_F (EditorActionsTest, MorphGoesFromAThroughTheMidpointToB)
{
    EditorActions actions (processor);
    // Two different fractions keep A and B apart. A continuous parameter that opens at a
    // normalised 0.5 is at 0.71 in A and, after 0.43 more, wraps to 0.14 in B.
    moveEverything (processor, 0.21f);
    actions.capture (true);
    // Read from the parameters and not from the snapshot, so the expected values do not depend on
    // what capture stored.
    const auto a = plainValues (processor);
    moveEverything (processor, 0.43f);
    actions.capture (false);
    const auto b = plainValues (processor);

    struct Case
    {
        float t;
        const char* what;
    };
    for (const auto& c : { Case { 0.0f, "A" }, Case { 0.5f, "midpoint" }, Case { 1.0f, "B" }, Case { 1.7f, "B (t clamped)" }, Case { -2.0f, "A (t clamped)" } })
    {
        veskand::test::GestureLog host (processor);
        ASSERT_TRUE (actions.morph (c.t));
        EXPECT_EQ (faultsOf (host), "") << c.what;

        const auto t = juce::jlimit (0.0f, 1.0f, c.t);
        int compared = 0;
        for (auto* p : processor.getParameters())
        {
            auto& ranged = *dynamic_cast<juce::RangedAudioParameter*> (p);
            const auto id = ranged.getParameterID();
            const auto now = plain (processor, id);
            const auto span = ranged.getNormalisableRange().end - ranged.getNormalisableRange().start;
            // At either end each parameter has a known value, stepped ones included. Between the
            // ends only continuous ones can be held to the mean.
            if (t == 0.0f || t == 1.0f)
            {
                EXPECT_NEAR (now, t == 0.0f ? a.at (id) : b.at (id), span * 1.0e-5f) << id << " at " << c.what;
                ++compared;
            }
            else if (isContinuous (ranged))
            {
                EXPECT_NEAR (now, (a.at (id) + b.at (id)) * 0.5f, span * 1.0e-5f) << id << " at " << c.what;
                ++compared;
            }
        }
        // Keeps the loop from passing on too few comparisons, above all at the midpoint, where
        // stepped parameters are skipped.
        EXPECT_GT (compared, 100) << c.what;
    }
}

TEST_F (EditorActionsTest, MorphMidpointIsInTheParametersOwnUnits)
{
    EditorActions actions (processor);
    turnKnob (processor, "filterCutoff", 200.0f);
    actions.capture (true);
    turnKnob (processor, "filterCutoff", 1000.0f);
    actions.capture (false);
    ASSERT_TRUE (actions.morph (0.5f));
    // The mean of 200 and 1000 is 600, while the middle of a purely logarithmic scale would be the
    // square root of their product, about 447.
    EXPECT_NEAR (plain (processor, "filterCutoff"), 600.0f, 0.5f) << "plain midpoint, not the normalised one of a log range";
}

TEST_F (EditorActionsTest, RecallPutsTheSnapshotBackInGesturesAndStartsTheHistoryAfresh)
{
    EditorActions actions (processor);
    turnKnob (processor, "drive", 6.0f);
    turnKnob (processor, "osc1Wave", 4.0f);
    // From here A holds drive 6, wave 4 and filterReso at its opening value, as that knob has not
    // been turned yet.
    actions.capture (true);
    turnKnob (processor, "drive", 15.0f);
    turnKnob (processor, "filterReso", 0.6f);
    ASSERT_TRUE (actions.canUndo());

    veskand::test::GestureLog host (processor);
    ASSERT_TRUE (actions.recall (true));
    EXPECT_FLOAT_EQ (plain (processor, "drive"), 6.0f);
    EXPECT_FLOAT_EQ (plain (processor, "osc1Wave"), 4.0f);
    EXPECT_FLOAT_EQ (plain (processor, "filterReso"), 0.0f);
    EXPECT_FALSE (actions.canUndo()) << "recall clears the undo history";
    EXPECT_FALSE (actions.undo());
    EXPECT_EQ (faultsOf (host), "");
    // osc1Wave is still at 4 when recall runs, so it must not show up among the written ids.
    EXPECT_EQ (idSet (host.writtenIds()), (std::set<juce::String> { "drive", "filterReso" })) << "only what differs is written";
}

TEST_F (EditorActionsTest, RandomiseWritesExactlyItsGroupEachInOneGesture)
{
    const std::map<juce::String, std::set<juce::String>> groups {
        { "osc", { "osc1Wave", "osc2Wave", "osc1DcwDepth", "osc2DcwDepth", "osc2Detune", "reeseBeat", "reeseSpread", "pdMorphAmount" } },
        { "filter", { "filterModel", "filterCutoff", "filterReso", "filterEnvAmount" } },
        { "drive", { "driveMode", "drive", "driveMix", "feedbackAmount", "feedbackTone" } },
        { "movement",
          { "lfo1Shape", "lfo1Rate", "lfo1Depth", "mod2Target1Depth", "mod3Target1Depth", "mod4Target1Depth", "mod5Target1Depth",
            "mod6Target1Depth", "mod7Target1Depth", "mod8Target1Depth" } },
    };
    std::set<juce::String> full;
    for (const auto& [name, ids] : groups)
        full.insert (ids.begin(), ids.end());

    EditorActions actions (processor);
    actions.seedRandom (7);
    for (int round = 0; round < 5; ++round)
    {
        for (const auto& [name, ids] : groups)
        {
            const auto before = plainValues (processor);
            veskand::test::GestureLog host (processor);
            ASSERT_TRUE (actions.randomise (name));
            EXPECT_EQ (faultsOf (host), "") << name;
            const auto gestured = begunIds (host);
            // Only a subset is asked for, because a choice that draws its present value is not
            // written. Both sets are sorted, as std::includes requires.
            EXPECT_TRUE (std::includes (ids.begin(), ids.end(), gestured.begin(), gestured.end())) << name;
            // The sizes are unsigned, so a group must have at least three ids here. The smallest,
            // filter, has four and must begin at least one gesture; movement has ten and must
            // begin seven.
            EXPECT_GE (gestured.size(), ids.size() - 3) << name << ": only a choice that drew its own index stays";
            for (const auto& [id, value] : plainValues (processor))
            {
                if (ids.count (id) == 0)
                {
                    EXPECT_EQ (value, before.at (id)) << id << " moved by " << name;
                }
            }
        }
        veskand::test::GestureLog host (processor);
        ASSERT_TRUE (actions.randomise ("full"));
        const auto gestured = begunIds (host);
        EXPECT_TRUE (std::includes (full.begin(), full.end(), gestured.begin(), gestured.end()));
        EXPECT_EQ (faultsOf (host), "");
    }
}

TEST_F (EditorActionsTest, RandomisedValuesStayInsideTheirMusicalRanges)
{
    EditorActions actions (processor);
    actions.seedRandom (11);
    struct Range
    {
        const char* id;
        float low, high;
    };
    const Range ranges[] = { { "osc1DcwDepth", 0.0f, 0.9f }, { "osc2Detune", -18.0f, 18.0f }, { "filterCutoff", 120.0f, 12000.0f },
                             { "filterReso", 0.0f, 0.72f }, { "filterEnvAmount", -18.0f, 32.0f }, { "driveMix", 0.45f, 1.0f },
                             { "feedbackTone", 180.0f, 9000.0f }, { "lfo1Rate", 0.12f, 12.0f }, { "mod5Target1Depth", -0.5f, 0.5f } };
    for (int round = 0; round < 200; ++round)
    {
        ASSERT_TRUE (actions.randomise ("full"));
        for (const auto& r : ranges)
        {
            const auto v = plain (processor, r.id);
            // The slack is a thousandth of the bound: 12000 allows 12012, while a lower bound of 0
            // allows nothing below it.
            EXPECT_GE (v, r.low - 1.0e-3f * std::abs (r.low)) << r.id;
            EXPECT_LE (v, r.high + 1.0e-3f * std::abs (r.high)) << r.id;
        }
    }
    // mod1Target1Depth belongs to none of the groups, so after 200 rounds it must still have its
    // default.
    EXPECT_FLOAT_EQ (plain (processor, "mod1Target1Depth"), processor.apvts.getParameter ("mod1Target1Depth")->convertFrom0to1 (
                                                                processor.apvts.getParameter ("mod1Target1Depth")->getDefaultValue()));
}

TEST_F (EditorActionsTest, UnknownRandomiseGroupsChangeNothing)
{
    EditorActions actions (processor);
    // The name has to match exactly: different case, a space at either end or a longer word around
    // a known name is refused.
    for (const auto* group : { "Osc", "FULL", "", " osc", "osc ", "oscillators", "full patch" })
    {
        veskand::test::GestureLog host (processor);
        EXPECT_FALSE (actions.randomise (group)) << group;
        EXPECT_TRUE (host.events.empty()) << group;
    }
}

TEST_F (EditorActionsTest, OneRandomiseIsOneUndoStep)
{
    EditorActions actions (processor);
    const auto before = plainValues (processor);
    actions.seedRandom (3);
    ASSERT_TRUE (actions.randomise ("full"));
    ASSERT_TRUE (actions.undo());
    for (const auto& [id, value] : plainValues (processor))
        EXPECT_NEAR (value, before.at (id), 1.0e-4f * std::max (1.0f, std::abs (value))) << id;
    // Nothing left to undo shows that the whole draw went into a single step.
    EXPECT_FALSE (actions.canUndo());
}

// An operation of a card over many parameters (the copy of one oscillator into the other) is one
// undo step too, and the knob turn after it is a step of its own.
TEST_F (EditorActionsTest, AnOperationOverManyParametersIsOneUndoStep)
{
    EditorActions actions (processor);
    const auto before = plainValues (processor);
    {
        // While this object lives, the three turns below are gathered into one step though each
        // has its own gesture. The block ends it before the cutoff turn, which has to stay a
        // separate step.
        const veskand::BulkParameterEdit copy;
        turnKnob (processor, "osc1Semitone", 7.0f);
        turnKnob (processor, "osc1Fine", 12.0f);
        turnKnob (processor, "drive", 6.0f);
    }
    turnKnob (processor, "filterCutoff", 700.0f);

    ASSERT_TRUE (actions.undo());
    EXPECT_NEAR (plain (processor, "filterCutoff"), before.at ("filterCutoff"), 0.5f);
    EXPECT_FLOAT_EQ (plain (processor, "drive"), 6.0f) << "the operation is a step of its own";
    ASSERT_TRUE (actions.undo());
    for (const auto* id : { "osc1Semitone", "osc1Fine", "drive" })
        EXPECT_FLOAT_EQ (plain (processor, id), before.at (id)) << id << ": one undo takes back the whole operation";
    EXPECT_FALSE (actions.canUndo());
}

TEST_F (EditorActionsTest, UnitRandomStaysBelowOne)
{
    EditorActions actions (processor);
    actions.seedRandom (1);
    // The upper bound is strict because a value scaled to pick one of five entries would give
    // index 5 at exactly 1. Float rounding can bring that about, which a few draws would hardly
    // show.
    for (int i = 0; i < 100000; ++i)
    {
        const auto u = actions.unitRandom();
        ASSERT_GE (u, 0.0f);
        ASSERT_LT (u, 1.0f);
    }
}

TEST_F (EditorActionsTest, ThemesFolderGetsItsTemplateOnlyWhenItIsCreated)
{
    EditorActions actions (processor);
    const auto folder = actions.ensureThemesFolder ("{\n  \"name\": \"mine\"\n}");
    const auto file = folder.getChildFile ("custom-theme-template.json");
    ASSERT_TRUE (file.existsAsFile());
    juce::MemoryBlock bytes;
    file.loadFileAsData (bytes);
    // The template is passed with bare line feeds and stored with carriage returns added.
    EXPECT_EQ (bytes.toString(), "{\r\n  \"name\": \"mine\"\r\n}");
    ASSERT_TRUE (file.deleteFile());
    // The folder now exists without its file, and that is enough for the second call to leave it
    // alone: a template the user deleted does not come back.
    EXPECT_EQ (actions.ensureThemesFolder ("{}"), folder);
    EXPECT_FALSE (file.exists());
}
