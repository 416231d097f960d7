#pragma once

#include <juce_core/juce_core.h>

#include <array>
#include <cstdint>

// White, pink or brown noise from a 32-bit xorshift generator. One sequence feeds two colour
// filters: one drawn at the host rate (next) and one at twice that rate inside the oversampled
// loop (nextOversampled), each tuned for the rate it is drawn at so the colours hold wherever the
// noise is routed. Audio thread; a few operations per sample, no allocation.
namespace veskand::dsp
{
class NoiseGenerator
{
public:
    enum Colour { white = 0, pink = 1, brown = 2 };

    // The two sides start from different seeds so that stereo noise is decorrelated.
    static constexpr uint32_t leftSeed = 0xA1B2C3D4u;
    static constexpr uint32_t rightSeed = 0xD4C3B2A1u;

    // Host rate. Tunes both colour filters, clears them and restarts the sequence from the seed
    // (0 is replaced: xorshift would stay at 0).
    void prepare (double hostRate, uint32_t seed);
    // Clears the colour filters; the sequence goes on.
    void reset() noexcept;

    // 0 white, 1 pink, 2 brown; anything else is silence.
    void setColour (int newColour) noexcept { colour = newColour; }
    int getColour() const noexcept { return colour; }

    // One sample at the host rate.
    float next() noexcept { return colourise (hostLane, nextWhite()); }
    // One sample at twice the host rate.
    float nextOversampled() noexcept { return colourise (oversampledLane, nextWhite()); }

    uint32_t getState() const noexcept { return state; }

    // Host samples [from, to) of two generators (the two sides) at once: postOut[side][h] takes
    // next() * post and preOut[side][2h], [2h + 1] two nextOversampled(), to the bit, with the
    // two sides' draws side by side in vector lanes. Both must be pink (see drawsSidesInLanes).
    static bool drawsSidesInLanes (const NoiseGenerator& left, const NoiseGenerator& right) noexcept
    {
        return left.colour == pink && right.colour == pink;
    }
    static void drawSides (NoiseGenerator& left, NoiseGenerator& right, float post, float* const (&postOut)[2],
                           float* const (&preOut)[2], int from, int to) noexcept;

private:
    // The colour filters for one draw rate.
    struct Lane
    {
        void tune (double rate);
        void clear() noexcept;

        std::array<float, 7> pinkState {};
        std::array<float, 5> pinkPole {}, pinkGain {};
        float pinkScale = 1.0f;
        float brownState = 0.0f;
        float brownCoefficient = 0.0f;
        float brownInputGain = 0.0f;
    };

    // Inline: the oversampled loop draws every sample.
    float nextWhite() noexcept
    {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        return (float) (int32_t) state * (1.0f / 2147483648.0f);
    }

    // One pink sample of the states b from the white sample w, for one lane (float) or side by
    // side (Float4Sse): the same operations in the same order either way.
    template <typename V>
    static V pinkStep (std::array<V, 7>& b, const std::array<V, 5>& pole, const std::array<V, 5>& gain, V scale, V w) noexcept
    {
        for (size_t i = 0; i < pole.size(); ++i)
            b[i] = pole[i] * b[i] + gain[i] * w;
        // the last two terms shape the top octave of the original fit
        b[5] = V (-0.7616f) * b[5] - V (0.016898f) * w;
        const V y = (b[0] + b[1] + b[2] + b[3] + b[4] + b[5] + b[6] + V (0.5362f) * w) * V (0.11f) * scale;
        b[6] = V (0.115926f) * w;
        return y;
    }

    float colourise (Lane& lane, float w) noexcept
    {
        if (colour == pink)
            return pinkStep (lane.pinkState, lane.pinkPole, lane.pinkGain, lane.pinkScale, w);
        if (colour == brown)
        {
            const float y = juce::jlimit (-1.0f, 1.0f, lane.brownState + (w - lane.brownState) * lane.brownCoefficient + lane.brownInputGain * w);
            lane.brownState = y;
            return y;
        }
        return colour == white ? w : 0.0f;
    }

    uint32_t state = 0xC0FFEE13u;
    int colour = white;
    Lane hostLane, oversampledLane;
};
} // namespace veskand::dsp
