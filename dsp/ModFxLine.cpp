/*
 * Keeps the settings and the running state of a modulation effect, while process returns its input
 * unchanged. prepare derives the line length and the tone coefficient from the sample rate and
 * ends in reset, which clears the running state but leaves the settings. Rate, depth, feedback and
 * mix share one clamping setter.
 */
#include "dsp/ModFxLine.h"

#include <juce_core/juce_core.h>

namespace veskand::dsp
{
void ModFxLine::prepare (double newRate)
{
    sampleRate = newRate > 0.0 ? newRate : 44100.0;
    // Rounded up, with 4 samples to spare: at 44100 Hz the product is just above 1764, so ceil
    // gives 1765 and the line is asked for 1769.
    line.prepare (sampleRate, (int) std::ceil (0.040000003 * sampleRate) + 4);
    for (auto& stage : phaserStages)
        stage.prepare (sampleRate);
    // One-pole smoothing coefficient, between 0 and 1 for a positive rate: about 0.43 at 44100 Hz.
    chorusToneCoefficient = (float) (1.0 - std::exp (-25132.742 / sampleRate));
    reset();
}

void ModFxLine::reset() noexcept
{
    line.reset();
    for (auto& stage : phaserStages)
        stage.reset();
    lfoPhase = 0.0f;
    phaserFeedbackState = 0.0f;
    chorusToneState = 0.0f;
    tailLevel = 0.0f;
}

void ModFxLine::setLfoOffset (float radians) noexcept { lfoOffset = radians; }
void ModFxLine::setEnabled (bool shouldBeEnabled) noexcept { enabled = shouldBeEnabled; }
void ModFxLine::setMode (int newMode) noexcept { mode = newMode; }
void ModFxLine::setRate (float hz) noexcept { setClampedIfChanged (rate, hz, 0.05f, 8.0f, 1.0e-6f); }
void ModFxLine::setDepth (float amount) noexcept { setClampedIfChanged (depth, amount, 0.0f, 1.0f, 1.0e-6f); }
void ModFxLine::setFeedback (float amount) noexcept { setClampedIfChanged (feedback, amount, 0.0f, 0.95f, 1.0e-6f); }
void ModFxLine::setMix (float amount) noexcept { setClampedIfChanged (mix, amount, 0.0f, 1.0f, 1.0e-6f); }

float ModFxLine::process (float x) noexcept { return x; }
float ModFxLine::processWet (float x, float) noexcept { return x; }
float ModFxLine::phaserSample (float x, float) noexcept { return x; }
void ModFxLine::startFade (float target) noexcept { wetTarget = target; }

bool ModFxLine::setClampedIfChanged (float& field, float value, float low, float high, float tolerance) noexcept
{
    // NaN would pass through the clamp and the tolerance test and be stored; infinities are
    // refused too, not clamped.
    if (! std::isfinite (value))
        return false;
    const auto v = juce::jlimit (low, high, value);
    // Compared after clamping: with feedback at 0.95, a request for 2 becomes 0.95 and returns
    // false.
    if (std::abs (v - field) < tolerance)
        return false;
    field = v;
    return true;
}
} // namespace veskand::dsp
