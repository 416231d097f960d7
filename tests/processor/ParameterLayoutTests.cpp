// The parameter table as hosts, saved sounds and the engine rely on it: ids, order, kinds,
// ranges, defaults, names and unit labels.
#include "processor/ChoiceLists.h"
#include "processor/ParameterLayout.h"
#include "processor/VeskandAudioProcessor.h"

#include <gtest/gtest.h>

namespace
{
// Picks the branch of the switch in FixedParametersMatchTheTable, and with it the JUCE class the
// parameter must be: AudioParameterBool for flag, AudioParameterChoice for choice,
// AudioParameterFloat for number.
enum class Kind { flag, choice, number };
// Read for number rows. Only step expects a snapping interval of 1, the other two expect 0, and
// only log expects a skew other than 1.
enum class Shape { lin, step, log };
enum class Rule { boolText, listText, frequency, milliseconds, time, decibels, degrees, number, cents, percent, plain };

// One expected parameter. The initialisers come from ParameterTableData.inc and fill the fields in
// declaration order, so fields and data have to change together.
struct FixedRow
{
    // Position in the processor's parameter list, not the position of the row in the table.
    int index;
    const char* id;
    // UTF-8 bytes, which is why the comparison goes through String::fromUTF8 instead of the plain
    // constructor.
    const char* name;
    Kind kind;
    float min, max; // for choices: 0 and the number of texts
    Shape shape;
    float defaultValue; // plain value, choice index, or 0/1
    const char* label;
    Rule rule;
    // Key into listsByName(), read for choice rows only. It must match a key there exactly.
    const char* list;
};

const FixedRow fixedRows[] = {
#include "ParameterTableData.inc"
};

// Turns the list name in a table row into the real choice list. Only pointers are kept, so the
// comparison sees the list the plug-in itself uses. A row that names a list without an entry here
// makes at() throw, which gtest reports as a failure.
const std::map<juce::String, const juce::StringArray*>& listsByName()
{
    using namespace ParameterChoiceLists;
    static const std::map<juce::String, const juce::StringArray*> lists {
        { "waveChoices", &waveChoices }, { "detuneModeChoices", &detuneModeChoices },
        { "oscRelationChoices", &oscRelationChoices }, { "subModeChoices", &subModeChoices },
        { "subOctaveChoices", &subOctaveChoices }, { "subRoutingChoices", &subRoutingChoices },
        { "noiseColourChoices", &noiseColourChoices }, { "modeChoices", &modeChoices },
        { "driveModeChoices", &driveModeChoices }, { "drivePositionChoices", &drivePositionChoices },
        { "feedbackPositionChoices", &feedbackPositionChoices }, { "filterModelChoices", &filterModelChoices },
        { "phaseModeChoices", &phaseModeChoices }, { "stereoModeChoices", &stereoModeChoices },
        { "octaveChoices", &octaveChoices }, { "lfoShapeChoices", &lfoShapeChoices },
        { "lfoSyncChoices", &lfoSyncChoices }, { "lfoRetrigChoices", &lfoRetrigChoices },
        { "mbdModeChoices", &mbdModeChoices }, { "modFxModeChoices", &modFxModeChoices },
        { "delayModeChoices", &delayModeChoices }, { "crushDitherChoices", &crushDitherChoices },
        { "keyRootChoices", &keyRootChoices }, { "keyScaleChoices", &keyScaleChoices },
        { "performModeChoices", &performModeChoices }, { "holdReleaseChoices", &holdReleaseChoices },
        { "divisionChoices", &divisionChoices }, { "arpModeChoices", &arpModeChoices },
    };
    return lists;
}

// gtest builds a new fixture for each test, so every test starts from an untouched processor. The
// tests depend on this where they read a current value and expect the default.
struct ProcessorFixture : public ::testing::Test
{
    VeskandAudioProcessor processor;

    // Gives null for an index outside the list, because juce::Array's operator[] then yields a
    // null pointer, and also for a parameter of another class.
    juce::RangedAudioParameter* at (int index)
    {
        return dynamic_cast<juce::RangedAudioParameter*> (processor.getParameters()[index]);
    }
};

// Works out the skew apart from logRange, so the two check each other. JUCE maps a position p to
// start + (end - start) * p^(1/skew), and this solves for the skew that puts p = 0.5 on the
// geometric mean. For 20..20000 the mean is about 632.5, the proportion about 0.0307 and the skew
// about 0.199.
float expectedSkew (const FixedRow& row)
{
    if (row.shape != Shape::log)
        return 1.0f;
    // With a minimum of 0 the geometric mean is 0 too and the formula would give a skew of 0. A
    // negative minimum would put a negative number under the root. Such ranges use a fixed skew
    // instead.
    if (row.min <= 0.0f)
        return 0.4f;
    return std::log (0.5f) / std::log ((std::sqrt (row.min * row.max) - row.min) / (row.max - row.min));
}
} // namespace

TEST_F (ProcessorFixture, LayoutHas361DistinctParametersInOrder)
{
    auto& params = processor.getParameters();
    // Stops the test here on a wrong count, since the lookups below use fixed indices.
    ASSERT_EQ (params.size(), 361);
    std::set<juce::String> ids;
    for (auto* p : params)
        ids.insert (dynamic_cast<juce::RangedAudioParameter*> (p)->getParameterID());
    // The set drops repeated ids, so a full count proves that no two parameters share one.
    EXPECT_EQ (ids.size(), 361u);

    // The landmarks sit at the edges of each family, where an inserted or lost parameter shows
    // first. For example mod8Source is at 142 + 19 * 7 = 275, so its eighth depth is at 275 + 18 =
    // 293 and macro 1's targets start at 294.
    const std::pair<int, const char*> landmarks[] = {
        { 0, "osc1Wave" }, { 137, "arpSwing" }, { 138, "macro1Value" }, { 141, "macro4Value" },
        { 142, "mod1Source" }, { 143, "matrix1Mode" }, { 144, "matrix1Curve" }, { 145, "mod1Target1Dest" },
        { 146, "mod1Target1Depth" }, { 161, "mod2Source" }, { 293, "mod8Target8Depth" },
        { 294, "macro1Target1Dest" }, { 357, "macro4Target8Depth" }, { 358, "limiterEnable" },
        { 359, "limiterCeilingDb" }, { 360, "limiterReleaseMs" },
    };
    for (auto& [index, id] : landmarks)
        EXPECT_EQ (at (index)->getParameterID(), id) << "index " << index;
}

TEST_F (ProcessorFixture, FixedParametersMatchTheTable)
{
    // 361 parameters less 4 macro values, 8 * 19 modulation entries and 4 * 16 macro target
    // entries leave 141 for the table.
    ASSERT_EQ (std::size (fixedRows), 141u);
    for (auto& row : fixedRows)
    {
        // Adds the id to every failure message in this pass, as the expectations below don't name
        // the row themselves.
        SCOPED_TRACE (row.id);
        auto* p = at (row.index);
        ASSERT_NE (p, nullptr);
        EXPECT_EQ (p->getParameterID(), row.id);
        EXPECT_EQ (p->getName (100), juce::String::fromUTF8 (row.name));
        EXPECT_EQ (p->getVersionHint(), 1);

        switch (row.kind)
        {
            case Kind::flag:
            {
                ASSERT_NE (dynamic_cast<juce::AudioParameterBool*> (p), nullptr);
                // getDefaultValue() is normalised to 0..1. For a bool that is the same 0 or 1 the
                // table holds, so no conversion is needed.
                EXPECT_EQ (p->getDefaultValue(), row.defaultValue);
                EXPECT_EQ (p->getText (1.0f, 0), "on");
                EXPECT_EQ (p->getText (0.0f, 0), "off");
                break;
            }
            case Kind::choice:
            {
                auto* c = dynamic_cast<juce::AudioParameterChoice*> (p);
                ASSERT_NE (c, nullptr);
                auto* list = listsByName().at (row.list);
                EXPECT_EQ (c->choices, *list);
                // max is a count here, not the highest index: a list of 10 texts needs 10,
                // although its last index is 9.
                EXPECT_EQ (c->choices.size(), (int) row.max);
                EXPECT_EQ (c->getIndex(), (int) row.defaultValue);
                EXPECT_EQ (c->getCurrentValueAsText(), (*list)[(int) row.defaultValue]);
                break;
            }
            case Kind::number:
            {
                auto* f = dynamic_cast<juce::AudioParameterFloat*> (p);
                ASSERT_NE (f, nullptr);
                const auto& range = f->getNormalisableRange();
                EXPECT_FLOAT_EQ (range.start, row.min);
                EXPECT_FLOAT_EQ (range.end, row.max);
                // An interval of 0 leaves the range continuous, while 1 snaps to whole numbers.
                EXPECT_FLOAT_EQ (range.interval, row.shape == Shape::step ? 1.0f : 0.0f);
                EXPECT_NEAR (range.skew, expectedSkew (row), 1.0e-5f);
                EXPECT_FALSE (range.symmetricSkew);
                // The tolerance is absolute for defaults up to 1 and relative above: a default of
                // 1000 may be off by 0.01.
                EXPECT_NEAR (f->get(), row.defaultValue, 1.0e-5f * std::max (1.0f, std::abs (row.defaultValue)));
                EXPECT_EQ (f->getLabel(), row.label);
                break;
            }
        }
    }
}

// Checks the parameters that follow a numbering scheme by recomputing index, id and name from the
// slot and target numbers. All loops count from 1, as the ids do, so each index formula subtracts
// 1 or starts one lower.
TEST_F (ProcessorFixture, GeneratedFamiliesFollowTheirFormulas)
{
    using namespace ParameterChoiceLists;
    for (int k = 1; k <= 4; ++k)
    {
        auto* macro = at (137 + k);
        EXPECT_EQ (macro->getParameterID(), "macro" + juce::String (k) + "Value");
        EXPECT_EQ (macro->getName (100), "macro " + juce::String (k) + " value");
        EXPECT_EQ (macro->getVersionHint(), 2);
        // The meta flag tells the host that moving this parameter can change others.
        EXPECT_TRUE (macro->isMetaParameter());
        EXPECT_EQ (macro->getLabel(), "%");
    }

    for (int i = 1; i <= 8; ++i)
    {
        // A slot takes 19 places: source, mode and curve, then 8 pairs of destination and depth.
        // Slot 2 therefore starts at 161.
        const int base = 142 + 19 * (i - 1);
        auto* source = dynamic_cast<juce::AudioParameterChoice*> (at (base));
        ASSERT_NE (source, nullptr);
        EXPECT_EQ (source->getParameterID(), "mod" + juce::String (i) + "Source");
        EXPECT_EQ (source->getName (100), "mod " + juce::String (i) + " src");
        EXPECT_EQ (source->choices, modSourceChoices);
        EXPECT_EQ (source->getIndex(), i == 1 ? 1 : 0);
        EXPECT_EQ (at (base + 1)->getName (100), "mod " + juce::String (i) + " mode");
        EXPECT_EQ (dynamic_cast<juce::AudioParameterChoice*> (at (base + 1))->choices, modModeChoices);
        // Mode and curve ids begin with "matrix" while the source and target ids begin with "mod".
        // Saved values are found by id, so the two prefixes can't be merged without losing them.
        EXPECT_EQ (at (base + 2)->getParameterID(), "matrix" + juce::String (i) + "Curve");
        EXPECT_EQ (dynamic_cast<juce::AudioParameterChoice*> (at (base + 2))->choices, modCurveChoices);
        for (int j = 1; j <= 8; ++j)
        {
            // Destinations and depths alternate from base + 3. In slot 1, target 8 has its
            // destination at 159 and its depth at 160, right before slot 2.
            auto* dest = dynamic_cast<juce::AudioParameterChoice*> (at (base + 3 + 2 * (j - 1)));
            auto* depth = dynamic_cast<juce::AudioParameterFloat*> (at (base + 4 + 2 * (j - 1)));
            ASSERT_NE (dest, nullptr);
            ASSERT_NE (depth, nullptr);
            const auto prefix = "mod" + juce::String (i) + "Target" + juce::String (j);
            EXPECT_EQ (dest->getParameterID(), prefix + "Dest");
            EXPECT_EQ (dest->getName (100), "mod " + juce::String (i) + " target " + juce::String (j) + " dst");
            EXPECT_EQ (depth->getName (100), "mod " + juce::String (i) + " target " + juce::String (j) + " depth");
            EXPECT_EQ (dest->choices, modDestinationChoices);
            // Only the first target of the first slot is routed by default. The other 63 have
            // destination 0 and depth 0.
            const bool first = (i == 1 && j == 1);
            EXPECT_EQ (dest->getIndex(), first ? 3 : 0);
            EXPECT_FLOAT_EQ (depth->get(), first ? 0.5f : 0.0f);
            EXPECT_FLOAT_EQ (depth->getNormalisableRange().start, -1.0f);
            EXPECT_FLOAT_EQ (depth->getNormalisableRange().end, 1.0f);
            EXPECT_EQ (depth->getLabel(), "");
            EXPECT_EQ (depth->getCurrentValueAsText(), first ? "0.50" : "0.00");
        }
    }

    // Default destination index and depth for the first four targets, one row per macro. The
    // indices point into modDestinationChoices, so reordering that list would silently reroute the
    // macros: macro 4's last pair, 34, is "eq notch hz".
    const std::pair<int, float> routes[4][4] = {
        { { 2, 0.35f }, { 15, 0.25f }, { 14, 0.18f }, { 30, 0.22f } },
        { { 16, 0.4f }, { 18, 0.25f }, { 17, 0.2f }, { 33, 0.22f } },
        { { 1, -0.4f }, { 6, 0.35f }, { 13, 0.2f }, { 29, 0.22f } },
        { { 20, 0.55f }, { 1, 0.18f }, { 4, 0.14f }, { 34, 0.18f } },
    };
    for (int k = 1; k <= 4; ++k)
    {
        for (int j = 1; j <= 8; ++j)
        {
            // Each macro takes 16 places. Macro 4's target 8 lands on 294 + 48 + 14 = 356 with its
            // depth at 357, just before limiterEnable.
            const int index = 294 + 16 * (k - 1) + 2 * (j - 1);
            auto* dest = dynamic_cast<juce::AudioParameterChoice*> (at (index));
            auto* depth = dynamic_cast<juce::AudioParameterFloat*> (at (index + 1));
            ASSERT_NE (dest, nullptr);
            ASSERT_NE (depth, nullptr);
            EXPECT_EQ (dest->getParameterID(), "macro" + juce::String (k) + "Target" + juce::String (j) + "Dest");
            EXPECT_EQ (dest->getName (100), "macro " + juce::String (k) + " target " + juce::String (j) + " dst");
            // Targets 5 to 8 have no column in routes, so the condition also keeps the lookup
            // inside the array.
            const auto expected = j <= 4 ? routes[k - 1][j - 1] : std::pair<int, float> { 0, 0.0f };
            EXPECT_EQ (dest->getIndex(), expected.first) << dest->getParameterID();
            EXPECT_FLOAT_EQ (depth->get(), expected.second) << depth->getParameterID();
        }
    }
}

TEST (ParameterLayout, LogRangeCentresTheGeometricMean)
{
    const std::tuple<float, float, float> cases[] = { { 0.001f, 8.0f, 0.15f }, { 20.0f, 20000.0f, 0.2f }, { 1.0f, 1500.0f, 0.19f } };
    for (auto [min, max, approxSkew] : cases)
    {
        auto range = veskand::params::logRange (min, max);
        EXPECT_NEAR (range.skew, approxSkew, 0.01f) << min << ".." << max;
        // Checks the mapping itself and not just the skew figure. The allowance is a
        // ten-thousandth of the mean, about 0.06 for 20..20000.
        EXPECT_NEAR (range.convertFrom0to1 (0.5f), std::sqrt (min * max), std::sqrt (min * max) * 1.0e-4f);
    }
    EXPECT_FLOAT_EQ (veskand::params::logRange (0.0f, 2.0f).skew, 0.4f);
}

// A choice parameter's value is an index into its list, so a text that moves changes what a stored
// index means. Sizes and last entries catch insertions as well as removals.
TEST (ChoiceLists, KeepTheirTextsAndOrder)
{
    using namespace ParameterChoiceLists;
    EXPECT_EQ (waveChoices.size(), 10);
    EXPECT_EQ (waveChoices[0], "saw");
    EXPECT_EQ (waveChoices[9], "respulse");
    EXPECT_EQ (modSourceChoices.size(), 17);
    EXPECT_EQ (modSourceChoices[16], "macro 4");
    EXPECT_EQ (modDestinationChoices.size(), 59);
    EXPECT_EQ (modDestinationChoices[34], "eq notch hz");
    EXPECT_EQ (modDestinationChoices[58], "osc2 fine");
    EXPECT_EQ (subOctaveChoices, octaveChoices);
    // The texts are equal but the lists must stay separate objects, so that one can change without
    // the other.
    EXPECT_NE (&subOctaveChoices, &octaveChoices);
    EXPECT_EQ (keyScaleChoices[11], "blues");
    EXPECT_EQ (divisionChoices[4], "1/16");
}
