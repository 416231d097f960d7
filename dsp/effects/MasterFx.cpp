#include "dsp/effects/MasterFx.h"
#include "dsp/maths/DspHelpers.h"
#include "dsp/maths/FastMath.h"
#include "dsp/effects/RunLanes.h"

#include <limits>
#include <type_traits>

namespace veskand::dsp
{
using lanes::inFours;
using lanes::loadFrom;
using lanes::storeTo;

namespace
{
struct ParameterSpec
{
    const char* id;
    float fallback;
};

// In the order of MasterFx::ParameterIndex.
constexpr ParameterSpec parameterSpecs[] = {
    { "delayEnable", 0.0f },      { "delayPingPong", 0.0f },  { "delayTimeMs", 250.0f },    { "delayFeedback", 0.4f },
    { "delayTone", 6000.0f },     { "delayMix", 0.3f },       { "reverbEnable", 0.0f },     { "reverbPredelayMs", 10.0f },
    { "reverbBandwidth", 0.7f },  { "reverbDecay", 0.6f },    { "reverbDamping", 0.4f },    { "reverbMix", 0.25f },
    { "crushEnable", 0.0f },      { "crushBits", 12.0f },     { "crushRateHz", 22050.0f },  { "crushJitter", 0.0f },
    { "crushDither", 0.0f },      { "crushMix", 0.5f },       { "outputGain", -6.0f },      { "limiterEnable", 1.0f },
    { "limiterCeilingDb", -0.3f }, { "limiterReleaseMs", 80.0f },
};

constexpr double rampSeconds = 0.005;
constexpr int stretchLength = 64; // samples of both channels held on the stack while the effects run over them
constexpr uint32_t crusherSeed = 0xC0FFEE;

float unitRandom (uint32_t draw) noexcept
{
    return (float) (draw & 0xFFFFFFu) * (1.0f / 16777216.0f);
}

// x where it is finite, 0 elsewhere: one sample or four.
template <typename V> V finiteOrZero (V x) noexcept
{
    return simd::select (V (std::numeric_limits<float>::max()) >= simd::abs (x), x, V (0.0f));
}

// std::round (halves away from zero) without the library call, to the bit: below 2^23 the
// truncation is exact and so is the fraction it leaves; from there up every float is whole.
float roundHalfAway (float v) noexcept
{
    if (! (std::abs (v) < 8388608.0f))
        return v;
    const auto whole = (float) (int32_t) v;
    const auto fraction = v - whole;
    // Without a branch, which the crushed signal would mispredict half the time: whole is never
    // -0, so adding +0 leaves it, and adding -1 is subtracting 1.
    const auto away = (float) ((int) (fraction >= 0.5f) - (int) (fraction <= -0.5f));
    return std::copysign (whole + away, v); // -0.3 rounds to -0
}

// The same for four values, lane by lane.
Float4Sse roundHalfAway (Float4Sse v) noexcept
{
    const auto sign = _mm_set1_ps (-0.0f);
    const Float4Sse whole = _mm_cvtepi32_ps (_mm_cvttps_epi32 (v.v));
    const auto fraction = v - whole;
    const auto away = simd::select (fraction >= Float4Sse (0.5f), Float4Sse (1.0f), Float4Sse (0.0f))
                    - simd::select (fraction <= Float4Sse (-0.5f), Float4Sse (1.0f), Float4Sse (0.0f));
    const Float4Sse rounded = _mm_or_ps (_mm_andnot_ps (sign, (whole + away).v), _mm_and_ps (sign, v.v));
    return simd::select (simd::abs (v) < Float4Sse (8388608.0f), rounded, v);
}

// Every sample of both channels within +-c (false for a NaN).
bool peaksStayWithin (const float* left, const float* right, int count, float c) noexcept
{
    const Float4Sse limit (c), one (1.0f), zero (0.0f);
    Float4Sse within = one; // 1 in a lane while every sample it saw was within
    int i = 0;
    for (; i + 4 <= count; i += 4)
    {
        within = simd::min (within, simd::select (limit >= simd::abs (Float4Sse::load (left + i)), one, zero));
        within = simd::min (within, simd::select (limit >= simd::abs (Float4Sse::load (right + i)), one, zero));
    }
    float lanes[4];
    within.store (lanes);
    bool all = lanes[0] == 1.0f && lanes[1] == 1.0f && lanes[2] == 1.0f && lanes[3] == 1.0f;
    for (; i < count; ++i)
        all = all && std::abs (left[i]) <= c && std::abs (right[i]) <= c;
    return all;
}

// fastmath::fastTanh of one sample or four, the same steps lane by lane (the ends select rather
// than branch; k x with k = 1 is x to the bit).
inline float tanhOf (float x) noexcept { return fastmath::fastTanh (x); }
inline Float4Sse tanhOf (Float4Sse x) noexcept
{
    using V = Float4Sse;
    const auto r = fastmath::detail::tanhRational (x);
    const V t = (x / r.denominator) * r.numerator;
    return simd::select (x >= V (fastmath::detail::tanhEnd), V (1.0f), simd::select (x <= V (-fastmath::detail::tanhEnd), V (-1.0f), t));
}

// Blend that lands exactly on `wet` at amount 1 and on `dry` at 0.
float blend (float dry, float wet, float amount) noexcept
{
    return dry * (1.0f - amount) + wet * amount;
}
} // namespace

static_assert (std::size (parameterSpecs) == 22);

MasterFx::MasterFx() = default;

void MasterFx::bindParameters (juce::AudioProcessorValueTreeState& apvts)
{
    for (size_t k = 0; k < parameters.size(); ++k)
        parameters[k] = apvts.getRawParameterValue (parameterSpecs[k].id);
}

float MasterFx::read (ParameterIndex index) const noexcept
{
    const auto* p = parameters[(size_t) index];
    const auto v = p != nullptr ? p->load (std::memory_order_relaxed) : parameterSpecs[index].fallback;
    return std::isfinite (v) ? v : parameterSpecs[index].fallback;
}

void MasterFx::prepare (double rate)
{
    sampleRate = rate > 0.0 ? rate : 44100.0;

    const auto lineLength = (int) std::ceil (1.5 * sampleRate) + 4;
    delayLineLeft.prepare (sampleRate, lineLength);
    delayLineRight.prepare (sampleRate, lineLength);
    updateDelayCoefficients();

    reverb.prepare (sampleRate);
    crusher.sampleRate = sampleRate;
    limiter.sampleRate = sampleRate;
    limiter.updateReleaseCoefficient();

    for (auto* ramp : { &delayMix, &crushMix, &outputGain, &ceiling })
        ramp->reset (sampleRate, rampSeconds);
    for (auto* fade : { &delayOn, &crushOn, &limiterOn })
        fade->prepare (sampleRate);

    // Every setting starts at its parameter's value rather than gliding there from a default.
    updateParameters();
    reset();
}

void MasterFx::reset()
{
    resetDelay();
    reverb.reset();
    crusher.restart();
    limiter.gain = 1.0f;
    skipRamps();
    snapRamps = true;
}

void MasterFx::resetDelay() noexcept
{
    delayLineLeft.reset();
    delayLineRight.reset();
    currentDelayLeft = targetDelayLeft;
    currentDelayRight = targetDelayRight;
    toneStateLeft = toneStateRight = 0.0f;
    dcInLeft = dcOutLeft = dcInRight = dcOutRight = 0.0f;
}

void MasterFx::updateDelayCoefficients() noexcept
{
    if (sampleRate <= 0.0)
    {
        delayToneCoefficient = 0.5f;
        delayDcCoefficient = 0.99f;
        delaySmoothing = 0.001f;
        return;
    }

    delaySmoothing = (float) (1.0 - std::exp (-1.0 / (0.03 * sampleRate))); // 30 ms time constant
    delayDcCoefficient = (float) std::exp (-753.98224 / sampleRate);        // 120 Hz blocker
    delayToneCoefficient = (float) (1.0 - std::exp (-juce::MathConstants<double>::twoPi * delayToneHz / sampleRate));
}

void MasterFx::skipRamps() noexcept
{
    for (auto* ramp : { &delayMix, &crushMix, &outputGain, &ceiling })
        ramp->setCurrentAndTargetValue (ramp->getTargetValue());
    delayOn.jumpTo (delayEnabled);
    crushOn.jumpTo (crusher.enabled);
    limiterOn.jumpTo (limiter.enabled);

    currentDelayLeft = targetDelayLeft;
    currentDelayRight = targetDelayRight;
    if (! delayEnabled)
        resetDelay();
    delayRunning = delayEnabled;

    if (! crusher.enabled)
        crusher.restart();
    reverb.skipRamps();
}

void MasterFx::updateParameters()
{
    // Delay
    const auto delayWasEnabled = delayEnabled;
    delayEnabled = read (delayEnableParam) > 0.5f;
    pingPong = read (delayPingPongParam) > 0.5f;

    const auto lineLength = delayLineLeft.size();
    const auto limit = std::min (1.5, (double) juce::jmax (0, lineLength - 2) / sampleRate);
    const auto seconds = juce::jlimit (0.001, juce::jmax (0.001, limit), (double) read (delayTimeMsParam) * 0.001);
    const auto target = (float) (sampleRate * seconds);
    if (std::abs (target - targetDelayLeft) >= 1.0e-6f)
        targetDelayLeft = targetDelayRight = target;

    storeIfMoved (delayFeedback, read (delayFeedbackParam), 0.0f, 0.95f);
    const auto tone = juce::jlimit (200.0f, 20000.0f, read (delayToneParam));
    if (std::abs (tone - delayToneHz) >= 0.001f)
    {
        delayToneHz = tone;
        updateDelayCoefficients();
    }
    delayMix.setTargetValue (juce::jlimit (0.0f, 1.0f, read (delayMixParam)));

    if (delayEnabled && ! delayRunning)
    {
        // The lines were cleared when the delay faded out; the time starts where it is set.
        currentDelayLeft = targetDelayLeft;
        currentDelayRight = targetDelayRight;
        delayRunning = true;
    }
    if (delayEnabled != delayWasEnabled)
        delayOn.fadeTo (delayEnabled);

    // Reverb
    reverb.setEnabled (read (reverbEnableParam) > 0.5f);
    reverb.setPredelaySeconds (read (reverbPredelayMsParam) * 0.001f);
    reverb.setBandwidth (read (reverbBandwidthParam));
    reverb.setDecay (read (reverbDecayParam));
    reverb.setDamping (read (reverbDampingParam));
    reverb.setMix (read (reverbMixParam));

    // Crusher: every switch restarts its generator, so the same input always crushes the same way.
    const auto crushEnabled = read (crushEnableParam) > 0.5f;
    if (crushEnabled != crusher.enabled)
    {
        crusher.enabled = crushEnabled;
        if (crushEnabled)
            crusher.restart();
        crushOn.fadeTo (crushEnabled);
    }
    crusher.setBits (juce::jlimit (4.0f, 16.0f, read (crushBitsParam)));
    crusher.rateHz = juce::jlimit (100.0f, 96000.0f, read (crushRateHzParam));
    crusher.holdStep = crusher.rateHz / (float) crusher.sampleRate;
    crusher.jitter = juce::jlimit (0.0f, 1.0f, read (crushJitterParam));
    crusher.dither = read (crushDitherParam) > 0.5f;
    crushMix.setTargetValue (juce::jlimit (0.0f, 1.0f, read (crushMixParam)));

    // Output gain and limiter
    const auto gainDb = std::min (read (outputGainParam), 6.0f);
    outputGain.setTargetValue (gainDb > -90.0f ? std::pow (10.0f, 0.05f * gainDb) : 0.0f);

    const auto limiterWasEnabled = limiter.enabled;
    limiter.enabled = read (limiterEnableParam) > 0.5f;
    if (limiter.enabled != limiterWasEnabled)
        limiterOn.fadeTo (limiter.enabled);
    limiter.ceilingDb = juce::jlimit (-12.0f, 0.0f, read (limiterCeilingDbParam));
    ceiling.setTargetValue (std::pow (10.0f, limiter.ceilingDb / 20.0f));
    if (storeIfMoved (limiter.releaseMs, read (limiterReleaseMsParam), 10.0f, 500.0f))
        limiter.updateReleaseCoefficient();

    if (snapRamps)
    {
        skipRamps();
        snapRamps = false;
    }
}

void MasterFx::process (juce::AudioBuffer<float>& buffer)
{
    const auto numChannels = buffer.getNumChannels();
    if (numChannels == 0)
        return;

    // An idle voice leaves the block cleared; with every effect off and every ramp and fade at
    // rest the rack would write the same silence and change nothing.
    if (buffer.hasBeenCleared() && restsOnSilence())
        return;

    auto* leftChannel = buffer.getWritePointer (0);
    auto* rightChannel = numChannels > 1 ? buffer.getWritePointer (1) : nullptr;
    const auto numSamples = buffer.getNumSamples();

    // The effects share no state, so each runs over a whole stretch in turn: every sample still
    // passes them in the same order, and each one's loop stays tight.
    for (int start = 0; start < numSamples; start += stretchLength)
    {
        const auto count = std::min (stretchLength, numSamples - start);
        float left[stretchLength], right[stretchLength];

        // A broken sample must not live on in the feedback lines and the tank.
        const auto* inLeft = leftChannel + start;
        const auto* inRight = rightChannel != nullptr ? rightChannel + start : inLeft;
        inFours (count, [&] (int i, auto v)
        {
            using V = decltype (v);
            storeTo (left + i, finiteOrZero (loadFrom<V> (inLeft + i)));
            storeTo (right + i, finiteOrZero (loadFrom<V> (inRight + i)));
        });

        processDelay (left, right, count);
        reverb.process (left, right, count);
        processCrusher (left, right, count);
        applyOutputGain (left, right, count);
        processLimiter (left, right, count);

        // Whatever happened above, the host never receives a broken sample.
        auto* outLeft = leftChannel + start;
        if (rightChannel != nullptr)
        {
            auto* outRight = rightChannel + start;
            inFours (count, [&] (int i, auto v)
            {
                using V = decltype (v);
                storeTo (outLeft + i, finiteOrZero (loadFrom<V> (left + i)));
                storeTo (outRight + i, finiteOrZero (loadFrom<V> (right + i)));
            });
        }
        else
        {
            // The mean: equal channels pass unchanged and differing ones never jump in level.
            inFours (count, [&] (int i, auto v)
            {
                using V = decltype (v);
                storeTo (outLeft + i, (finiteOrZero (loadFrom<V> (left + i)) + finiteOrZero (loadFrom<V> (right + i))) * V (0.5f));
            });
        }
    }
}

bool MasterFx::restsOnSilence() const noexcept
{
    return ! delayRunning && ! reverb.isRunning() && ! crusher.enabled && crushOn.isSilent()
        && ! outputGain.isSmoothing() && ! ceiling.isSmoothing() && ! limiterOn.isFading() && limiter.gain == 1.0f;
}

void MasterFx::processDelay (float* left, float* right, int count) noexcept
{
    if (! delayRunning)
        return;
    // Switched on, with both delays longer than the stretch (and so at every sample between, as
    // each smoothed delay only closes in on its target), no sample of the stretch reads one that
    // another writes: the reads can all come first and every stage run over the whole stretch.
    const auto shortest = std::min ({ currentDelayLeft, currentDelayRight, targetDelayLeft, targetDelayRight });
    if (delayEnabled && delayLineLeft.size() > 0 && shortest > (float) (count + 2))
    {
        processDelayStretch (left, right, count);
        return;
    }

    for (int i = 0; i < count && delayRunning; ++i)
    {
        currentDelayLeft += (targetDelayLeft - currentDelayLeft) * delaySmoothing;
        currentDelayRight += (targetDelayRight - currentDelayRight) * delaySmoothing;
        const auto g = delayLineLeft.read (currentDelayLeft);
        const auto h = delayLineRight.read (currentDelayRight);

        // Feedback path: one-pole tone low-pass, 120 Hz DC blocker, tanh saturation.
        toneStateLeft += (g - toneStateLeft) * delayToneCoefficient;
        const auto yl = (toneStateLeft + dcOutLeft - dcInLeft) * delayDcCoefficient;
        dcInLeft = toneStateLeft;
        dcOutLeft = yl;
        toneStateRight += (h - toneStateRight) * delayToneCoefficient;
        const auto yr = (toneStateRight + dcOutRight - dcInRight) * delayDcCoefficient;
        dcInRight = toneStateRight;
        dcOutRight = yr;

        // The switch fades what enters as well as what is heard, so the first and the last echo
        // of a sound already playing start and end without a step.
        const auto fade = delayOn.next();
        const auto wl = delayFeedback * fastmath::fastTanh (yl) + left[i] * fade;
        const auto wr = delayFeedback * fastmath::fastTanh (yr) + right[i] * fade;
        delayLineLeft.write (pingPong ? wr : wl);
        delayLineRight.write (pingPong ? wl : wr);

        const auto amount = delayMix.getNextValue() * fade;
        left[i] = blend (left[i], g, amount);
        right[i] = blend (right[i], h, amount);

        if (! delayEnabled && delayOn.isSilent())
        {
            // Faded out: clear, so that switching on again never replays an old echo.
            resetDelay();
            delayRunning = false;
        }
    }
}

// The loop above in stages over the stretch, its states in locals: each sample takes the same
// steps in the same order, and the saturation and the mix run four samples at a time.
void MasterFx::processDelayStretch (float* left, float* right, int count) noexcept
{
    float g[stretchLength], h[stretchLength], fades[stretchLength], amounts[stretchLength];
    float sentLeft[stretchLength], sentRight[stretchLength];

    // A smoothed delay settles where its step no longer moves it, short of its target by a
    // rounding: from there it reads at the same delay every sample.
    const auto settled = [this] (float current, float target) { return current + (target - current) * delaySmoothing == current; };
    if (settled (currentDelayLeft, targetDelayLeft) && settled (currentDelayRight, targetDelayRight))
    {
        delayLineLeft.readRun (currentDelayLeft, count, g);
        delayLineRight.readRun (currentDelayRight, count, h);
    }
    else
    {
        auto delayLeft = currentDelayLeft, delayRight = currentDelayRight;
        for (int i = 0; i < count; ++i)
        {
            delayLeft += (targetDelayLeft - delayLeft) * delaySmoothing;
            delayRight += (targetDelayRight - delayRight) * delaySmoothing;
            g[i] = delayLineLeft.readAhead (delayLeft, i);
            h[i] = delayLineRight.readAhead (delayRight, i);
        }
        currentDelayLeft = delayLeft;
        currentDelayRight = delayRight;
    }

    auto on = delayOn;
    auto mix = delayMix;
    for (int i = 0; i < count; ++i)
    {
        fades[i] = on.next();
        amounts[i] = mix.getNextValue() * fades[i];
    }
    delayOn = on;
    delayMix = mix;

    // Feedback path: one-pole tone low-pass and 120 Hz DC blocker per side ...
    auto toneLeft = toneStateLeft, toneRight = toneStateRight;
    auto inLeft = dcInLeft, outLeft = dcOutLeft, inRight = dcInRight, outRight = dcOutRight;
    for (int i = 0; i < count; ++i)
    {
        toneLeft += (g[i] - toneLeft) * delayToneCoefficient;
        outLeft = (toneLeft + outLeft - inLeft) * delayDcCoefficient;
        inLeft = toneLeft;
        sentLeft[i] = outLeft;
        toneRight += (h[i] - toneRight) * delayToneCoefficient;
        outRight = (toneRight + outRight - inRight) * delayDcCoefficient;
        inRight = toneRight;
        sentRight[i] = outRight;
    }
    toneStateLeft = toneLeft;
    toneStateRight = toneRight;
    dcInLeft = inLeft;
    dcOutLeft = outLeft;
    dcInRight = inRight;
    dcOutRight = outRight;

    // ... then the tanh saturation, the faded input and the mix.
    const auto feedback = delayFeedback;
    inFours (count, [&] (int i, auto v)
    {
        using V = decltype (v);
        const auto fade = loadFrom<V> (fades + i);
        const auto amount = loadFrom<V> (amounts + i);
        const auto x = loadFrom<V> (left + i);
        const auto y = loadFrom<V> (right + i);
        storeTo (sentLeft + i, V (feedback) * tanhOf (loadFrom<V> (sentLeft + i)) + x * fade);
        storeTo (sentRight + i, V (feedback) * tanhOf (loadFrom<V> (sentRight + i)) + y * fade);
        storeTo (left + i, x * (V (1.0f) - amount) + loadFrom<V> (g + i) * amount);
        storeTo (right + i, y * (V (1.0f) - amount) + loadFrom<V> (h + i) * amount);
    });
    delayLineLeft.write (pingPong ? sentRight : sentLeft, count);
    delayLineRight.write (pingPong ? sentLeft : sentRight, count);
}

float MasterFx::Crusher::quantise (float x, float& ditherMemory) noexcept
{
    if (levels < 1.0f)
        return 0.0f;

    if (dither)
    {
        // Difference of successive triangular values: TPDF dither tilted upwards in frequency.
        const auto u1 = unitRandom (nextRandom());
        const auto u2 = unitRandom (nextRandom());
        const auto e = (u1 + u2 - 1.0f) * step * 0.5f;
        x += e - ditherMemory;
        ditherMemory = e;
    }

    // Dividing by a power of two is multiplying by its inverse, to the bit.
    const auto steps = wholeBits ? x * levels : x / step;
    return juce::jlimit (-1.0f, 1.0f, roundHalfAway (steps) * step);
}

// The crusher's state in a local copy over the stretch, so that the loop keeps it in registers
// rather than reloading it after every store to the samples.
void MasterFx::processCrusher (float* left, float* right, int count) noexcept
{
    if (! crusher.enabled && crushOn.isSilent())
        return;
    if (crusher.enabled && ! crusher.dither && ! (crusher.jitter > 0.0f) && crusher.levels >= 1.0f)
    {
        processCrusherStretch (left, right, count);
        return;
    }
    auto c = crusher;
    for (int i = 0; i < count; ++i)
    {
        if (! c.enabled && crushOn.isSilent())
            break;

        if (c.jitter > 0.0f)
        {
            const auto factor = (unitRandom (c.nextRandom()) - 0.5f) * 1.5f * c.jitter + 1.0f;
            c.holdPhase += factor * c.rateHz / (float) c.sampleRate;
        }
        else
        {
            c.holdPhase += c.holdStep;
        }

        if (c.holdPhase >= 1.0f || ! c.hasHeld)
        {
            c.holdPhase -= std::floor (c.holdPhase);
            c.heldLeft = c.quantise (left[i], c.ditherLeft);
            c.heldRight = c.quantise (right[i], c.ditherRight);
            c.hasHeld = true;
        }

        const auto amount = crushMix.getNextValue() * crushOn.next();
        left[i] = blend (left[i], c.heldLeft, amount);
        right[i] = blend (right[i], c.heldRight, amount);

        if (! c.enabled && crushOn.isSilent())
            c.restart();
    }
    crusher = c;
}

// The loop above when no random number is drawn (no dither, no jitter) and the crusher stays on:
// every sample's step is then a function of the sample alone, worked out four at a time, and
// only the hold's phase runs sample by sample.
void MasterFx::processCrusherStretch (float* left, float* right, int count) noexcept
{
    float stepsLeft[stretchLength], stepsRight[stretchLength], amounts[stretchLength];
    const auto levels = crusher.levels, step = crusher.step;
    const auto wholeBits = crusher.wholeBits;
    inFours (count, [&] (int i, auto v)
    {
        using V = decltype (v);
        const auto quantised = [&] (V x)
        {
            const auto steps = wholeBits ? x * V (levels) : x / V (step);
            return simd::clamp (roundHalfAway (steps) * V (step), -1.0f, 1.0f);
        };
        storeTo (stepsLeft + i, quantised (loadFrom<V> (left + i)));
        storeTo (stepsRight + i, quantised (loadFrom<V> (right + i)));
    });

    auto c = crusher;
    auto mix = crushMix;
    auto on = crushOn;
    for (int i = 0; i < count; ++i)
    {
        c.holdPhase += c.holdStep;
        if (c.holdPhase >= 1.0f || ! c.hasHeld)
        {
            c.holdPhase -= std::floor (c.holdPhase);
            c.heldLeft = stepsLeft[i];
            c.heldRight = stepsRight[i];
            c.hasHeld = true;
        }
        stepsLeft[i] = c.heldLeft;
        stepsRight[i] = c.heldRight;
        amounts[i] = mix.getNextValue() * on.next();
    }
    crusher = c;
    crushMix = mix;
    crushOn = on;

    inFours (count, [&] (int i, auto v)
    {
        using V = decltype (v);
        const auto amount = loadFrom<V> (amounts + i);
        storeTo (left + i, loadFrom<V> (left + i) * (V (1.0f) - amount) + loadFrom<V> (stepsLeft + i) * amount);
        storeTo (right + i, loadFrom<V> (right + i) * (V (1.0f) - amount) + loadFrom<V> (stepsRight + i) * amount);
    });
}

void MasterFx::applyOutputGain (float* left, float* right, int count) noexcept
{
    if (outputGain.isSmoothing())
    {
        for (int i = 0; i < count; ++i)
        {
            const auto gain = outputGain.getNextValue();
            left[i] *= gain;
            right[i] *= gain;
        }
        return;
    }

    const auto gain = outputGain.getTargetValue();
    inFours (count, [&] (int i, auto v)
    {
        using V = decltype (v);
        storeTo (left + i, loadFrom<V> (left + i) * V (gain));
        storeTo (right + i, loadFrom<V> (right + i) * V (gain));
    });
}

void MasterFx::processLimiter (float* left, float* right, int count) noexcept
{
    if (! ceiling.isSmoothing() && ! limiterOn.isFading())
    {
        // Nothing ramps over the stretch. Switched off, the limiter has nothing to do; switched
        // fully on with its gain at rest and every peak under the ceiling, the gain stays exactly
        // 1 and each sample comes out as it went in, so the stretch is left as it is.
        if (! limiter.enabled && limiterOn.isSilent())
        {
            limiter.gain = 1.0f;
            return;
        }
        if (limiter.gain == 1.0f && limiterOn.next() == 1.0f && peaksStayWithin (left, right, count, ceiling.getTargetValue()))
            return;
    }

    for (int i = 0; i < count; ++i)
        limitSample (left[i], right[i]);
}

void MasterFx::limitSample (float& left, float& right) noexcept
{
    const auto c = ceiling.getNextValue();
    const auto on = limiterOn.next();

    if (! limiter.enabled && limiterOn.isSilent())
    {
        limiter.gain = 1.0f;
        return;
    }

    if (! std::isfinite (left))
        left = 0.0f;
    if (! std::isfinite (right))
        right = 0.0f;

    // Instant attack, exponential release.
    const auto peak = std::max (std::abs (left), std::abs (right));
    const auto target = peak > c && peak > 0.0f ? c / peak : 1.0f;
    if (target >= limiter.gain)
        limiter.gain += (target - limiter.gain) * limiter.releaseCoefficient;
    else
        limiter.gain = target;

    left = blend (left, juce::jlimit (-c, c, limiter.gain * left), on);
    right = blend (right, juce::jlimit (-c, c, limiter.gain * right), on);
}

void MasterFx::Crusher::restart() noexcept
{
    heldLeft = heldRight = 0.0f;
    holdPhase = 0.0f;
    ditherLeft = ditherRight = 0.0f;
    hasHeld = false;
    randomState = crusherSeed;
}

void MasterFx::Crusher::setBits (float newBits) noexcept
{
    if (newBits == bits)
        return;
    bits = newBits;
    levels = std::pow (2.0f, bits - 1.0f); // fractional bit depths allowed
    step = 1.0f / levels;
    int exponent = 0;
    wholeBits = std::frexp (levels, &exponent) == 0.5f;
}

uint32_t MasterFx::Crusher::nextRandom() noexcept
{
    randomState ^= randomState << 13;
    randomState ^= randomState >> 17;
    randomState ^= randomState << 5;
    return randomState;
}

void MasterFx::Limiter::updateReleaseCoefficient() noexcept
{
    releaseCoefficient = (float) (1.0 - std::exp (-1.0 / std::max (sampleRate * releaseMs * 0.001, 1.0)));
}
} // namespace veskand::dsp
