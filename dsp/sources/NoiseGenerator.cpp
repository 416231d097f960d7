#include "dsp/sources/NoiseGenerator.h"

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

} // namespace veskand::dsp
