// The matrix arithmetic on its own: how a slot shapes its source and what each destination
// makes of a route, with the numbers a sound designer would expect.
#include "dsp/modulation/ModMatrix.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace veskand::dsp;

namespace
{
using D = ModDestination;
using S = ModSource;

// Every array starts zeroed, so a test fills in just the sources and routes it needs, and a route
// left at its default adds nothing to the results.
struct Matrix
{
    ModSlot slots[numMatrixSlots] {};
    ModSlot macros[numMacros] {};
    float sources[numModSources] {};
    ModulationResults results {};

    Matrix()
    {
        // Each macro slot reads its own macro source: macros[1] reads S::macro2. Tests therefore
        // set only a macro's value and its targets.
        for (int k = 0; k < numMacros; ++k)
            macros[k].source = (int) S::macro1 + k;
    }

    // Sets source, mode and curve but leaves the targets as they were. The reference points into
    // slots, so a test can change routes through it between two runs.
    ModSlot& slot (int index, S source, ModMode mode = ModMode::up, ModCurve curve = ModCurve::lin)
    {
        auto& s = slots[index];
        s.source = (int) source;
        s.mode = (int) mode;
        s.curve = (int) curve;
        return s;
    }

    // The reference is to the results member, which the next run overwrites. After m.run(),
    // m.results shows that same evaluation.
    const ModulationResults& run()
    {
        evaluateModulation (slots, macros, sources, results);
        return results;
    }
};
} // namespace

TEST (ModMatrix, ModesShapeUnipolarAndBipolarSources)
{
    // Folding takes v to (v + 1) / 2, so 0.5 becomes 0.75. A unipolar source in bidir goes the
    // other way, to 2v - 1. The value stays positive in down mode; its minus sign appears only
    // once a route is applied, as the -24 semitones for cutoff in the next test show.
    struct Case { float v; bool bipolar; ModMode mode; float expected; };
    const Case cases[] = {
        { -1.0f, true, ModMode::up, 0.0f },      // an LFO folds into 0..1 ...
        { 1.0f, true, ModMode::down, 1.0f },
        { 0.5f, true, ModMode::abs, 0.75f },
        { -1.0f, true, ModMode::bidir, -1.0f },  // ... and stays -1..1 in bidir
        { 0.0f, false, ModMode::bidir, -1.0f },  // velocity 0 becomes -1 in bidir
        { 1.0f, false, ModMode::bidir, 1.0f },
        { 0.3f, false, ModMode::up, 0.3f },
    };
    for (const auto& c : cases)
        EXPECT_FLOAT_EQ (shapeSourceValue (c.v, c.bipolar, (int) c.mode), c.expected) << c.v << " mode " << (int) c.mode;

    // The exp curve squares the size and keeps the sign; a plain square would turn the lower half
    // of a bidir source upwards.
    EXPECT_FLOAT_EQ (applyCurve (-0.5f, (int) ModCurve::exp), -0.25f);
    EXPECT_FLOAT_EQ (applyCurve (0.5f, (int) ModCurve::exp), 0.25f);
    EXPECT_FLOAT_EQ (applyCurve (-0.5f, (int) ModCurve::lin), -0.5f);
}

TEST (ModMatrix, EachDestinationScalesAFullRouteIntoItsUnit)
{
    // With the source at 1 and the default linear curve, the expected value is the depth times the
    // destination's full range, negated for down: cutoff at 0.5 gives 48 * 0.5 = 24, so -24.
    struct Case { D destination; float depth; ModMode mode; float expected; };
    const Case cases[] = {
        { D::cutoff, 0.5f, ModMode::down, -24.0f },  // semitones
        { D::cutoff, 1.0f, ModMode::up, 48.0f },
        { D::drive, 1.0f, ModMode::up, 24.0f },      // dB
        { D::pitch, 1.0f, ModMode::abs, 48.0f },     // no absolute form: abs acts as up
        { D::osc1Level, -0.5f, ModMode::up, -30.0f },
        { D::osc2Detune, 1.0f, ModMode::up, 100.0f },  // cents
        { D::osc2DetuneHz, 1.0f, ModMode::up, 20.0f },
        { D::osc2Phase, 1.0f, ModMode::up, 180.0f },   // degrees
        { D::lfo1Rate, 1.0f, ModMode::up, 20.0f },     // Hz
        { D::output, 1.0f, ModMode::up, 24.0f },
        { D::osc2Pw, 1.0f, ModMode::up, 0.45f },
        { D::modfxRate, 1.0f, ModMode::up, 8.0f },
        { D::ampAtk, 1.0f, ModMode::up, 4.0f },        // octaves of time
        { D::ampSus, 1.0f, ModMode::up, 1.0f },
        { D::osc1Semi, 1.0f, ModMode::up, 12.0f },
        { D::osc2Semi, -1.0f, ModMode::up, -12.0f },
    };

    for (const auto& c : cases)
    {
        // A fresh matrix for each case, so that no route from the case before reaches the sums.
        Matrix m;
        m.sources[(int) S::modwheel] = 1.0f;
        m.slot (0, S::modwheel, c.mode).targets[0] = { (int) c.destination, c.depth };
        EXPECT_FLOAT_EQ (m.run()[c.destination], c.expected) << "destination " << (int) c.destination;
        // This matters for the pitch case: its slot is in abs mode, yet the route must land in the
        // sum and leave the absolute flag clear.
        EXPECT_FALSE (m.results.isAbsoluteSet (c.destination));
    }
}

TEST (ModMatrix, FineAndSemiRoutesShareOneOscillatorPitch)
{
    Matrix m;
    m.sources[(int) S::velocity] = 1.0f;
    auto& slot = m.slot (0, S::velocity);
    slot.targets[0] = { (int) D::osc1Semi, 1.0f };
    slot.targets[1] = { (int) D::osc1Fine, 1.0f };
    // The fine route adds into the semitone sum: 12 from the full semi route plus 0.5 from the
    // full fine route.
    EXPECT_FLOAT_EQ (m.run()[D::osc1Semi], 12.5f);

    slot.targets[0] = {};
    // 0.5 and not 13: each run starts its sums afresh instead of adding to the last run's.
    EXPECT_FLOAT_EQ (m.run()[D::osc1Semi], 0.5f);
}

// Amp is a factor, not a sum. A route of strength r = depth * source gives (1 - r) + r * source,
// so depth 1 with a source of 0.5 gives 0.5 + 0.5 * 0.5 = 0.75.
TEST (ModMatrix, AmpRoutesPullTheLevelTowardsTheSource)
{
    for (float depth : { 1.0f, -1.0f }) // the complement of 0.5 is 0.5 as well
    {
        Matrix m;
        m.sources[(int) S::aftertouch] = 0.5f;
        m.slot (0, S::aftertouch).targets[0] = { (int) D::amp, depth };
        EXPECT_FLOAT_EQ (m.run()[D::amp], 0.75f) << depth;
    }

    Matrix m; // no route: unity
    EXPECT_FLOAT_EQ (m.run()[D::amp], 1.0f);

    m.sources[(int) S::velocity] = 0.2f;
    m.slot (0, S::velocity).targets[0] = { (int) D::amp, 0.5f };
    EXPECT_FLOAT_EQ (m.run()[D::amp], (1.0f - 0.1f) + 0.1f * 0.2f); // a route of 0.1 pulls a tenth of the way
}

TEST (ModMatrix, AbsoluteModeSetsTheBaseValueWhateverTheDepth)
{
    Matrix m;
    m.sources[(int) S::modwheel] = 0.25f;
    m.sources[(int) S::velocity] = 0.8f;
    m.slot (0, S::modwheel, ModMode::abs).targets[0] = { (int) D::cutoff, -0.01f };
    m.slot (1, S::modwheel, ModMode::abs).targets[0] = { (int) D::drive, 1.0f };
    m.slot (2, S::velocity, ModMode::abs).targets[0] = { (int) D::drive, 0.3f }; // the later slot decides
    m.run();

    EXPECT_FLOAT_EQ (m.results.abs (D::cutoff), 0.25f);
    // An absolute route writes no sum, so the two kinds of result can be told apart.
    EXPECT_FLOAT_EQ (m.results[D::cutoff], 0.0f);
    EXPECT_FLOAT_EQ (m.results.abs (D::drive), 0.8f);
    // The slot's output is the source value itself, not -0.0025, which scaling by the depth would
    // give.
    EXPECT_FLOAT_EQ (m.results.slotOutputs[0], 0.25f);
    EXPECT_FALSE (m.results.isAbsoluteSet (D::resonance));

    // an absolute slot with a zero depth does nothing
    m.slots[0].targets[0].depth = 0.0f;
    // The second run also has to clear the absolute flag that the first one set for cutoff.
    m.run();
    EXPECT_FALSE (m.results.isAbsoluteSet (D::cutoff));
}

TEST (ModMatrix, SlotOutputsSumTheirRoutesAndIgnoreMacros)
{
    Matrix m;
    m.sources[(int) S::lfo1] = 1.0f;
    m.sources[(int) S::macro2] = 1.0f;
    auto& slot = m.slot (3, S::lfo1, ModMode::bidir);
    slot.targets[0] = { (int) D::cutoff, 0.5f };
    slot.targets[1] = { (int) D::osc1Dcw, -0.25f };
    slot.targets[2] = { 70, 0.5f };                  // unknown destination: counted, no effect
    slot.targets[3] = { (int) D::macro1, 1.0f };     // macro destinations change nothing
    m.macros[1].targets[0] = { (int) D::cutoff, -0.4f };
    m.run();

    // Outputs add depth times source value before any scaling into units, here 1.75. Cutoff counts
    // as 0.5 and not as 24 semitones.
    EXPECT_FLOAT_EQ (m.results.slotOutputs[3], 0.5f - 0.25f + 0.5f + 1.0f);
    // The macro's route joins the slot's in the same sum, 24 - 19.2 = 4.8 semitones, though it
    // shows in no slot output.
    EXPECT_FLOAT_EQ (m.results[D::cutoff], 48.0f * 0.5f - 48.0f * 0.4f);
    EXPECT_FLOAT_EQ (m.results[D::osc1Dcw], -0.25f);
    EXPECT_FLOAT_EQ (m.results[D::macro1], 0.0f);
    for (int i : { 0, 1, 2, 4, 5, 6, 7 })
        EXPECT_FLOAT_EQ (m.results.slotOutputs[i], 0.0f);
}

TEST (ModMatrix, UnknownSourcesReadAsZero)
{
    Matrix m;
    // The raw number is written directly because slot() takes only an S.
    m.slots[0].source = 40;
    m.slots[0].targets[0] = { (int) D::cutoff, 1.0f };
    EXPECT_FLOAT_EQ (m.run()[D::cutoff], 0.0f);
}

TEST (ModMatrix, FollowGivesOsc2TheModulationOfOsc1)
{
    Matrix m;
    m.sources[(int) S::velocity] = 1.0f;
    auto& slot = m.slot (0, S::velocity);
    slot.targets[0] = { (int) D::osc1Dcw, 0.5f };
    slot.targets[1] = { (int) D::osc2Dcw, 1.0f };
    slot.targets[2] = { (int) D::osc1DcwAtk, 0.25f };
    slot.targets[3] = { (int) D::osc2Fine, 1.0f };
    m.run();
    // The copy has to follow the evaluation, since it replaces sums that are already worked out.
    // Osc2's own Dcw route of 1.0 gives way to osc1's 0.5, and its pitch becomes osc1's 0, which
    // no route moves.
    copyOsc1ModulationToOsc2 (m.results);

    EXPECT_FLOAT_EQ (m.results[D::osc2Dcw], 0.5f);
    EXPECT_FLOAT_EQ (m.results[D::osc2DcwAtk], 1.0f);
    EXPECT_FLOAT_EQ (m.results[D::osc2Semi], 0.0f);
}

TEST (ModMatrix, StackedRoutesStayWithinTwoFullRoutes)
{
    Matrix m;
    m.sources[(int) S::velocity] = 1.0f;
    m.sources[(int) S::lfo1] = -1.0f;
    for (int i = 0; i < numMatrixSlots; ++i)
    {
        // The first four slots stack positive pitch and level routes; the rest read the LFO at -1
        // in bidir, which drives amp upwards.
        auto& slot = i < 4 ? m.slot (i, S::velocity) : m.slot (i, S::lfo1, ModMode::bidir);
        for (int j = 0; j < numTargetsPerSlot; ++j)
            slot.targets[j] = { i >= 4 ? (int) D::amp : j % 2 == 0 ? (int) D::pitch : (int) D::osc1Level, 1.0f };
    }
    m.run();
    // Passing 1e9 takes at least 30 doublings (2^30 is about 1.07e9). The evaluation itself sets
    // no limit; that is left to boundModulationSums.
    EXPECT_GT (m.results[D::amp], 1.0e9f); // every amp route doubles the level
    boundModulationSums (m.results);

    // Twice a full route: 2 * 48 semitones and 2 * 60 for the level. Amp multiplies, so two full
    // routes make 2 * 2 = 4.
    EXPECT_FLOAT_EQ (m.results[D::pitch], 96.0f);
    EXPECT_FLOAT_EQ (m.results[D::osc1Level], 120.0f);
    EXPECT_FLOAT_EQ (m.results[D::amp], 4.0f);
}

// When only some slots' sources move, the voice works out again only the destinations they reach
// (from every route that writes them, in order); every result must be the whole evaluation's.
TEST (ModMatrix, EvaluatingOnlyTheMovingDestinationsGivesTheWholeEvaluation)
{
    // The routes overlap on purpose. Cutoff and amp mix moving and still slots, resonance has a
    // still absolute slot after a moving one, and drive is reached by a still slot alone, so it
    // must keep its first value.
    Matrix m;
    m.slot (0, S::lfo1, ModMode::bidir).targets[0] = { (int) D::cutoff, 0.3f };
    m.slots[0].targets[1] = { (int) D::amp, -0.6f };
    m.slots[0].targets[2] = { (int) D::osc1Dcw, 0.4f };
    m.slot (1, S::velocity).targets[0] = { (int) D::cutoff, -0.7f };
    m.slots[1].targets[1] = { (int) D::amp, 0.5f };
    m.slots[1].targets[2] = { (int) D::drive, 0.5f };
    m.slot (2, S::smoothRandom, ModMode::abs).targets[0] = { (int) D::resonance, 1.0f };
    m.slot (3, S::key, ModMode::abs).targets[0] = { (int) D::resonance, 1.0f };
    m.slots[3].targets[1] = { (int) D::osc2Dcw, 0.9f };
    m.macros[0].targets[0] = { (int) D::cutoff, 0.25f };
    m.sources[(int) S::velocity] = 0.8f;
    m.sources[(int) S::key] = 0.4f;
    m.sources[(int) S::macro1] = 0.6f;

    ModRouting routing;
    routing.build (m.slots, m.macros);
    const auto moving = (1u << (int) S::lfo1) | (1u << (int) S::smoothRandom);
    // The slots that read the two moving sources, listed by hand: they must match the slot calls
    // above and the bits in moving.
    const int32_t movingSlots[] = { 0, 2 };
    ModRouteSelection selection;
    // Osc2Dcw is written by slot 3, whose source holds, but the copy ties it to osc1Dcw, which
    // slot 0 moves. That is why the partners join the selection.
    selection.select (routing, withOscillatorPartners (routing.destinationsReading (moving)));

    // The selected values and results live across the steps: slots 1 and 3 are shaped only at step
    // 0, and later steps still read those values.
    float shapedWhole[ModRouting::numSlots] {}, shapedSelected[ModRouting::numSlots] {};
    ModulationResults whole, selected;
    for (int step = 0; step < 40; ++step)
    {
        m.sources[(int) S::lfo1] = std::sin (0.7f * (float) step);
        m.sources[(int) S::smoothRandom] = std::cos (1.3f * (float) step);
        // the whole evaluation every step; the selected one after a whole first step
        shapeSlotValues (routing, m.sources, shapedWhole);
        applyRoutes (routing, shapedWhole, whole);
        copyOsc1ModulationToOsc2 (whole);
        boundModulationSums (whole);
        if (step == 0)
        {
            shapeSlotValues (routing, m.sources, shapedSelected);
            applyRoutes (routing, shapedSelected, selected);
            copyOsc1ModulationToOsc2 (selected);
            boundModulationSums (selected);
        }
        else
        {
            // The last argument is the number of entries in movingSlots.
            shapeSlotValues (routing, m.sources, shapedSelected, movingSlots, 2);
            applyRoutes (selection, shapedSelected, selected);
            copyOsc1ModulationToOsc2 (selected);
            // Destinations outside the selection still hold what step 0 worked out and bounded.
            boundModulationSums (selected, selection.destinations);
        }
        for (int d = 0; d < numModDestinations; ++d)
        {
            // Compared exactly, with no tolerance. Float sums depend on the order of their terms,
            // so the selected routes must be applied in the same order as in the whole evaluation.
            ASSERT_EQ (selected.sum[d], whole.sum[d]) << "destination " << d << ", step " << step;
            ASSERT_EQ (selected.absolute[d], whole.absolute[d]) << "destination " << d << ", step " << step;
        }
    }
}
