// A reset voice must replay what it played after prepare, or a restored session (which resets on
// its first block) comes back with different sample-and-hold values than the saved one had.
#include "dsp/Lfo.h"

#include <gtest/gtest.h>

#include <vector>

using veskand::dsp::Lfo;

TEST (LfoReset, StartsTheSampleAndHoldSequenceOver)
{
    const auto heldValues = [] (Lfo& lfo)
    {
        std::vector<float> values;
        for (int i = 0; i < 48000; ++i)
            if (values.empty() || lfo.tick() != values.back())
                values.push_back (lfo.getHeldValue());
        return values;
    };

    Lfo lfo;
    lfo.updateRate (20.0f, 20.0f, 0.0f, Lfo::sampleAndHold, false);
    lfo.prepare (48000.0);
    lfo.reset();
    const auto afterPrepare = heldValues (lfo);
    ASSERT_GT (afterPrepare.size(), 10u);

    lfo.restart(); // a retriggered note draws on from the sequence
    lfo.reset();
    EXPECT_EQ (heldValues (lfo), afterPrepare);
}
