// LinearRamp against juce::SmoothedValue, whose linear ramp it takes the place of: the same values
// to the bit, sample by sample and over runs of any length, through retargets mid-ramp.
#include "dsp/maths/LinearRamp.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <vector>

namespace linear_ramp_tests
{
// A ramp from start to target, with perhaps a second target on the way, and the run lengths it is
// rendered in.
struct Case
{
    const char* name;
    int steps;             // ramp length in samples
    float start, target;
    // Counted from the first sample rendered; the new target is set before that sample is taken,
    // so 239 of a 240-step ramp leaves one step untaken.
    int retargetAt;        // sample of a second target (or -1)
    float secondTarget;
    // At least one length must be positive, or the loop over the samples would never advance.
    std::vector<int> runs; // lengths of the fills, taken in turn until 1000 samples are done
};

// Compares patterns rather than values, since 0.0f == -0.0f would let a wrong sign of zero pass.
uint32_t bitsOf (float x) { return std::bit_cast<uint32_t> (x); }

TEST (LinearRamp, GivesJucesSmoothedValuesToTheBitOverRunsOfAnyLength)
{
    // The tie rows are built from the step: 240 * 2^-24 over 240 samples is 2^-24 a sample, half
    // the ulp of 2^-23 just above 1. Likewise 24 * 2^-23 over 16 samples is 1.5 ulps.
    const Case cases[] = {
        { "up within one binade", 240, 0.6f, 0.9f, -1, 0.0f, { 512 } },
        { "down across binades and through zero", 240, 0.7f, -0.7f, -1, 0.0f, { 100, 7, 300 } },
        { "negative, across a binade", 240, -0.26f, -0.24f, -1, 0.0f, { 3, 1, 64 } },
        { "from zero", 240, 0.0f, 1.0f, -1, 0.0f, { 512 } },
        { "from minus zero down", 240, -0.0f, -2.0f, -1, 0.0f, { 33 } },
        { "a step below half an ulp: the value stands until the last step", 240, 1.0f, 1.0000001f, -1, 0.0f, { 512 } },
        { "a step of exactly half an ulp (a tie at every step)", 240, 1.0f, 1.0f + 240.0f * 0x1p-24f, -1, 0.0f, { 17 } },
        { "a step of one and a half ulps (ties too)", 16, 1.0f, 1.0f + 24.0f * 0x1p-23f, -1, 0.0f, { 5 } },
        { "a wheel's bend, retargeted mid-ramp", 240, 0.37f, 0.41f, 130, -0.05f, { 64, 64, 64 } },
        { "retargeted at the ramp's last sample", 240, 0.5f, 0.25f, 239, 0.75f, { 239, 1, 300 } },
        { "a mod wheel's value in 127ths", 240, 64.0f / 127.0f, 65.0f / 127.0f, -1, 0.0f, { 1 } },
        { "a step larger than the value", 8, 1.0e-3f, 1.0e3f, -1, 0.0f, { 3 } },
        { "huge values", 240, 1.0e30f, -3.0e30f, -1, 0.0f, { 100 } },
        { "no ramp: a jump", 0, 0.2f, 0.3f, 5, 0.4f, { 4 } },
        { "a one-sample ramp", 1, 0.2f, 0.3f, 5, 0.4f, { 2 } },
    };
    for (const auto& c : cases)
    {
        juce::SmoothedValue<float> reference;
        veskand::dsp::LinearRamp ramp;
        reference.reset (c.steps);
        ramp.reset (c.steps);
        // Comes after the length is set and before the target, so that the first ramp runs from
        // start with the full number of steps.
        reference.setCurrentAndTargetValue (c.start);
        ramp.setCurrentAndTargetValue (c.start);
        reference.setTargetValue (c.target);
        ramp.setTargetValue (c.target);

        constexpr int total = 1000;
        std::vector<float> ours (total), theirs (total);
        int firstWrong = -1;
        // Here at counts samples and k counts runs; k picks the next length, wrapping round the
        // list.
        for (int at = 0, k = 0; at < total; ++k)
        {
            if (at == c.retargetAt)
            {
                reference.setTargetValue (c.secondTarget);
                ramp.setTargetValue (c.secondTarget);
            }
            auto n = std::min (c.runs[(size_t) k % c.runs.size()], total - at);
            // Cuts the run so that the next one begins on the retarget sample. With runs of 64 and
            // a retarget at 130, the lengths are 64, 64, 2, then 64 again. The comparison is
            // strict because a cut at the retarget sample itself would make n 0 and the loop would
            // stand still.
            if (c.retargetAt > at)
                n = std::min (n, c.retargetAt - at);
            ramp.fill (ours.data() + at, n);
            // The reference always steps singly, whatever the length of our fill.
            for (int i = at; i < at + n; ++i)
                theirs[(size_t) i] = reference.getNextValue();
            for (int i = at; i < at + n && firstWrong < 0; ++i)
                if (bitsOf (ours[(size_t) i]) != bitsOf (theirs[(size_t) i]))
                    firstWrong = i;
            at += n;
            // Checked after each run too, since the next fill starts from this state and a ramp
            // that ends a sample early or late could still hold the right value.
            EXPECT_EQ (ramp.isSmoothing(), reference.isSmoothing()) << c.name << " after " << at;
            EXPECT_EQ (bitsOf (ramp.getCurrentValue()), bitsOf (reference.getCurrentValue())) << c.name << " after " << at;
        }
        EXPECT_LT (firstWrong, 0) << c.name << ": first differs at sample " << firstWrong << ", " << ours[(size_t) std::max (0, firstWrong)]
                                  << " for " << theirs[(size_t) std::max (0, firstWrong)];

        // and one value at a time, with a skip
        ramp.setTargetValue (c.start);
        // Every ramp has settled within the 1000 samples, so going back to start begins a fresh
        // one of full length.
        reference.setTargetValue (c.start);
        EXPECT_EQ (bitsOf (ramp.getNextValue()), bitsOf (reference.getNextValue())) << c.name;
        // Covers samples 2 to 4 of the new ramp. JUCE adds three steps in one product here, which
        // can round differently from three additions, and a one-sample ramp is already over.
        EXPECT_EQ (bitsOf (ramp.skip (3)), bitsOf (reference.skip (3))) << c.name;
        // Shows that the skip left the ramp in the right state, not only that it returned the
        // right value.
        EXPECT_EQ (bitsOf (ramp.getNextValue()), bitsOf (reference.getNextValue())) << c.name;
    }
}
} // namespace linear_ramp_tests
