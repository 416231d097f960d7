#pragma once
// Holds a stereo pair's run over whole chunks against one call of process per sample, to the bit,
// while a table of changes is handed in between the chunks.
#include "support/AudioMeasure.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <vector>

namespace veskand::test
{
template <typename Block>
struct PairChunk
{
    int samples;
    std::function<void (Block&, int side)> change;
};

// runPair (left, leftSamples, right, rightSamples, n) runs the pair over a chunk; afterChunk
// (chunked, stepped, side, position) may check more once a chunk's samples agree.
template <typename Block, typename RunPair, typename AfterChunk>
void expectPairRunsGiveSteps (Block (&stepped)[2], Block (&chunked)[2], const std::vector<PairChunk<Block>>& chunks,
                              RunPair&& runPair, AfterChunk&& afterChunk)
{
    int position = 0;
    for (const auto& chunk : chunks)
    {
        for (int side = 0; side < 2; ++side)
        {
            chunk.change (stepped[side], side);
            chunk.change (chunked[side], side);
        }
        Samples in[2] = { makeNoise (chunk.samples, 0.5f, (uint32_t) position + 1), makeNoise (chunk.samples, 0.4f, (uint32_t) position + 2) };
        Samples out[2] = { in[0], in[1] };
        runPair (chunked[0], out[0].data(), chunked[1], out[1].data(), chunk.samples);
        for (int side = 0; side < 2; ++side)
        {
            for (int i = 0; i < chunk.samples; ++i)
            {
                const float expected = stepped[side].process (in[side][(size_t) i]);
                ASSERT_EQ (std::memcmp (&expected, &out[side][(size_t) i], sizeof expected), 0)
                    << "side " << side << ", sample " << position + i << ": " << out[side][(size_t) i] << " for " << expected;
            }
            afterChunk (chunked[side], stepped[side], side, position);
        }
        position += chunk.samples;
    }
}
} // namespace veskand::test
