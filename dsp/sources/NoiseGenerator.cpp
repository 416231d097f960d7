#include "dsp/sources/NoiseGenerator.h"
#include "dsp/maths/Float4Sse.h"

#include <algorithm>
#include <cmath>

namespace veskand::dsp
{
namespace
{
// The rate the colour filters were designed at; the pink filter's leaky integrators are the
// refined Kellet pinking filter fitted at this rate.
constexpr double designRate = 44100.0;
constexpr std::array<double, 5> designPole { 0.99886, 0.99332, 0.969, 0.8665, 0.55 };
constexpr std::array<double, 5> designGain { 0.0555179, 0.0750759, 0.153852, 0.3104856, 0.5329522 };

double brownLeakAt (double rate) { return std::clamp (juce::MathConstants<double>::twoPi * 16.0 / rate, 0.0, 1.0); }
} // namespace

void NoiseGenerator::Lane::tune (double rate)
{
    // Each integrator keeps its corner in Hz (matched pole) and its gain above the corner; the
    // output scale keeps the level per Hz, since white noise at a higher rate spreads the same
    // power over a wider band.
    const double ratio = designRate / rate;
    for (size_t i = 0; i < designPole.size(); ++i)
    {
        const double pole = std::pow (designPole[i], ratio);
        pinkPole[i] = (float) pole;
        pinkGain[i] = (float) (designGain[i] * (1.0 - pole) / (1.0 - designPole[i]));
    }
    pinkScale = (float) std::sqrt (rate / designRate);

    // Leaky integrator with its corner at 16 Hz. Its whole input gain (the leak's share plus the
    // extra 0.02 at the design rate) scales so that the level per Hz stays the same.
    brownCoefficient = (float) brownLeakAt (rate);
    brownInputGain = (float) ((0.02 + brownLeakAt (designRate)) * std::sqrt (designRate / rate) - brownLeakAt (rate));
}

void NoiseGenerator::Lane::clear() noexcept
{
    pinkState.fill (0.0f);
    brownState = 0.0f;
}

void NoiseGenerator::prepare (double hostRate, uint32_t seed)
{
    const double rate = hostRate > 0.0 ? hostRate : 44100.0;
    hostLane.tune (rate);
    oversampledLane.tune (2.0 * rate);
    state = seed != 0 ? seed : 0xC0FFEE13u;
    reset();
}

void NoiseGenerator::reset() noexcept
{
    hostLane.clear();
    oversampledLane.clear();
}

void NoiseGenerator::drawSides (NoiseGenerator& left, NoiseGenerator& right, float post, float* const (&postOut)[2],
                                float* const (&preOut)[2], int from, int to) noexcept
{
    using V = Float4Sse;
    // lane 0 the left side, lane 1 the right; the other two idle
    const auto sides = [] (float l, float r) { return V (_mm_setr_ps (l, r, 0.0f, 0.0f)); };
    struct Lanes
    {
        std::array<V, 7> state;
        std::array<V, 5> pole, gain;
        V scale;
    };
    const auto gather = [&] (const Lane& l, const Lane& r)
    {
        Lanes lanes;
        for (size_t i = 0; i < l.pinkState.size(); ++i)
            lanes.state[i] = sides (l.pinkState[i], r.pinkState[i]);
        for (size_t i = 0; i < l.pinkPole.size(); ++i)
        {
            lanes.pole[i] = sides (l.pinkPole[i], r.pinkPole[i]);
            lanes.gain[i] = sides (l.pinkGain[i], r.pinkGain[i]);
        }
        lanes.scale = sides (l.pinkScale, r.pinkScale);
        return lanes;
    };
    const auto scatter = [] (const Lanes& lanes, Lane& l, Lane& r)
    {
        for (size_t i = 0; i < l.pinkState.size(); ++i)
        {
            alignas (16) float v[4];
            _mm_store_ps (v, lanes.state[i].v);
            l.pinkState[i] = v[0];
            r.pinkState[i] = v[1];
        }
    };
    auto host = gather (left.hostLane, right.hostLane), oversampled = gather (left.oversampledLane, right.oversampledLane);

    // nextWhite in each lane: the 32-bit shifts of xorshift, then the signed value scaled
    __m128i state = _mm_setr_epi32 ((int) left.state, (int) right.state, 0, 0);
    const auto white = [&state]
    {
        state = _mm_xor_si128 (state, _mm_slli_epi32 (state, 13));
        state = _mm_xor_si128 (state, _mm_srli_epi32 (state, 17));
        state = _mm_xor_si128 (state, _mm_slli_epi32 (state, 5));
        return V (_mm_cvtepi32_ps (state)) * V (1.0f / 2147483648.0f);
    };
    const auto store = [] (V y, float* l, float* r)
    {
        _mm_store_ss (l, y.v);
        _mm_store_ss (r, _mm_shuffle_ps (y.v, y.v, 0x55));
    };
    const V postLanes (post);
    for (int h = from; h < to; ++h)
    {
        store (pinkStep (host.state, host.pole, host.gain, host.scale, white()) * postLanes, postOut[0] + h, postOut[1] + h);
        for (int k = 2 * h; k < 2 * h + 2; ++k)
            store (pinkStep (oversampled.state, oversampled.pole, oversampled.gain, oversampled.scale, white()), preOut[0] + k,
                   preOut[1] + k);
    }

    scatter (host, left.hostLane, right.hostLane);
    scatter (oversampled, left.oversampledLane, right.oversampledLane);
    left.state = (uint32_t) _mm_cvtsi128_si32 (state);
    right.state = (uint32_t) _mm_cvtsi128_si32 (_mm_shuffle_epi32 (state, 0x55));
}
} // namespace veskand::dsp
