// The step pattern as the editor edits it through the processor.
#include "processor/VeskandAudioProcessor.h"

#include <gtest/gtest.h>

#include <limits>

// These tests drive the pattern through the processor's own setters and getters, without running
// any audio. Each step holds a note, a flag value and a velocity, and an empty step reads as note
// -1, flags 0 and velocity 0.72. Tests clear presetDirty before an edit, because a mark left by an
// earlier edit would hide a setter that fails to set it.
TEST (PatternAccess, StepsStoreNoteFlagsAndClampedVelocity)
{
    VeskandAudioProcessor p;
    p.presetDirty = false;

    struct StepCase
    {
        int note;
        bool tie, accent;
        float velocity;
        int expectedFlags;
        float expectedVelocity;
    };
    // Tie adds 1 to the flags and accent adds 2, so both give 3. Finite velocities are clamped to
    // 0..1, while NaN and infinity become 0.72 and not a limit. Notes come back unchanged, even -1
    // and 200.
    const StepCase cases[] = {
        { 64, false, false, 0.5f, 0, 0.5f },
        { 65, true, false, 1.5f, 1, 1.0f },
        { 66, false, true, -0.5f, 2, 0.0f },
        { -1, true, true, std::numeric_limits<float>::quiet_NaN(), 3, 0.72f },
        { 200, false, false, std::numeric_limits<float>::infinity(), 0, 0.72f },
    };

    for (int i = 0; i < (int) std::size (cases); ++i)
    {
        const auto& c = cases[i];
        const auto index = i * 31; // spread over the 128 steps, last one 124
        p.setPatternStep (index, c.note, c.tie, c.accent, c.velocity);
        EXPECT_EQ (p.getPatternStepNote (index), c.note) << index;
        EXPECT_EQ (p.getPatternStepFlags (index), c.expectedFlags) << index;
        EXPECT_FLOAT_EQ (p.getPatternStepVelocity (index), c.expectedVelocity) << index;
    }
    EXPECT_TRUE (p.presetDirty.load());
}

TEST (PatternAccess, IndicesOutsideThePatternReadAsEmptyAndStillMarkTheEdit)
{
    VeskandAudioProcessor p;
    // The last valid step is 127, so -1 and 128 are the nearest indices on either side.
    for (const auto index : { -1, 128, 100000 })
    {
        p.presetDirty = false;
        p.setPatternStep (index, 60, true, true, 1.0f);
        EXPECT_TRUE (p.presetDirty.load()) << index;
        EXPECT_EQ (p.getPatternStepNote (index), -1) << index;
        EXPECT_EQ (p.getPatternStepFlags (index), 0) << index;
        EXPECT_FLOAT_EQ (p.getPatternStepVelocity (index), 0.72f) << index;
    }
}

// The length stays within 1..128, so a pattern never has zero steps.
TEST (PatternAccess, LengthIsClampedAndClearingKeepsIt)
{
    VeskandAudioProcessor p;
    const std::pair<int, int> lengths[] = { { 0, 1 }, { -5, 1 }, { 37, 37 }, { 128, 128 }, { 129, 128 } };
    for (const auto& [asked, kept] : lengths)
    {
        p.presetDirty = false;
        p.setPatternLength (asked);
        EXPECT_EQ (p.getPatternLength(), kept) << asked;
        EXPECT_TRUE (p.presetDirty.load());
    }

    p.setPatternLength (24);
    p.setPatternStep (3, 70, true, true, 0.9f);
    // The two edits above have already set the mark. Clearing it lets the next check see
    // clearPattern alone.
    p.presetDirty = false;
    p.clearPattern();
    EXPECT_TRUE (p.presetDirty.load());
    EXPECT_EQ (p.getPatternLength(), 24);
    // Covers all 128 steps, not just the 24 in use, so nothing old reappears when the pattern is
    // lengthened.
    for (int i = 0; i < 128; ++i)
    {
        EXPECT_EQ (p.getPatternStepNote (i), -1);
        EXPECT_EQ (p.getPatternStepFlags (i), 0);
        EXPECT_FLOAT_EQ (p.getPatternStepVelocity (i), 0.72f);
    }
}

TEST (PatternAccess, PlayFlagAndIdleReadouts)
{
    VeskandAudioProcessor p;
    EXPECT_FALSE (p.isPatternPlaying());
    // No audio block has been processed, so there is no current step or note, and both read -1.
    EXPECT_EQ (p.getCurrentStep(), -1);
    EXPECT_EQ (p.getSequencedNote(), -1);
    p.setPatternPlaying (true);
    EXPECT_TRUE (p.isPatternPlaying());
    p.setPatternPlaying (false);
    EXPECT_FALSE (p.isPatternPlaying());
    EXPECT_EQ (VeskandAudioProcessor::getScaleMask (10), 0x4A9);
}
