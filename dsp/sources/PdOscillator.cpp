#include "dsp/sources/PdOscillator.h"
#include "dsp/maths/FastMath.h"

namespace veskand::dsp
{
namespace
{
constexpr int pwmWave = 8;
constexpr float engineResonance = 16.0f;

float fractionalPart (float x) noexcept { return x - std::floor (x); }
float smoothstep (float x) noexcept { return (3.0f - 2.0f * x) * x * x; }

// Knee warp: 0..mk maps linearly onto 0..0.5 and mk..1 onto 0.5..1.
float kneeWarp (float p, float mk) noexcept
{
    return p + std::min ((0.5f - mk) / (1.0f - mk) * (1.0f - p), (0.5f - mk) / mk * p);
}

// The pulse-width warp: the first half of the cycle spans 0..pw.
float pulseWidthWarp (float p, float pw) noexcept
{
    if (pw == 0.5f)
        return p;
    return p < pw ? p * 0.5f / pw : 0.5f + (p - pw) * 0.5f / (1.0f - pw);
}

// How much of the unit square of "pwm" a setting carries: "pwm" itself, or "restrapezoid"
// morphing into it. Its edges are the only true steps of the ten waves.
float pwmWeight (const WaveSettings& s) noexcept
{
    if (s.wave == pwmWave)
        return s.gain;
    if (s.wave == pwmWave - 1)
        return s.morph * waveGainTable()[(size_t) pwmWave];
    return 0.0f;
}

float shapeSample (int wave, float p, float d, float pw, float gain, bool bandLimited, float dt) noexcept
{
    if (wave != pwmWave)
        return pdWaveSample (wave, pulseWidthWarp (p, pw), d, engineResonance) * gain;

    const float naive = p < pw ? 1.0f : -1.0f;
    if (! bandLimited)
        return naive * gain;

    // the pulse's mean is 2pw - 1; adding 1 - 2pw centres it
    float e = p - pw;
    if (e < 0.0f)
        e += 1.0f;
    return (naive + (1.0f - 2.0f * pw) + polyBlep (p, dt) - polyBlep (e, dt)) * gain;
}

float morphedSample (float p, float d, const WaveSettings& s, bool bandLimited, float dt) noexcept
{
    const float v = shapeSample (s.wave, p, d, s.pulseWidth, s.gain, bandLimited, dt);
    if (s.morph <= 0.0f || s.wave == pwmWave)
        return v;
    const int next = (s.wave + 1) % numPdWaves;
    const float u = shapeSample (next, p, d, s.pulseWidth, waveGainTable()[(size_t) next], bandLimited, dt);
    return v + (u - v) * s.morph;
}
} // namespace

float pdWaveSample (int wave, float phase, float dcw, float resonance) noexcept
{
    using fastmath::cos2pi;
    using fastmath::sin2pi;
    const float p = phase;
    const float d = juce::jlimit (0.0f, 1.0f, dcw);
    const float q = 1.0f - p;
    const float k = std::max ((resonance - 1.0f) * d + 1.0f, 1.0f) * p;
    const float f = k - std::floor (k);
    const float m = 0.5f - 0.5f * d;

    switch (wave)
    {
        case 0: // saw
            return cos2pi (kneeWarp (p, juce::jlimit (0.01f, 0.5f, m)));

        case 1: // square
        {
            const float o = juce::jlimit (0.0f, 0.999f, std::sqrt (std::sqrt (d)));
            const float s = fractionalPart (2.0f * p + 1.0f);
            const float h = p >= 0.5f ? 1.0f : 0.0f;
            return cos2pi (0.5f * (s - std::min (o / (1.0f - o) * (1.0f - s), s) + h));
        }

        case 2: // pulse
        {
            const float t = juce::jlimit (0.0f, 0.99f, d);
            return cos2pi (p - std::min (t / (1.0f - t) * q, p));
        }

        case 3: // sinepulse: two cosine periods per cycle
            return cos2pi (2.0f * kneeWarp (p, juce::jlimit (0.01f, 0.5f, 0.5f - 0.49f * d)));

        case 4: // halfsine
            if (p < 0.5f)
                return cos2pi (p);
            return cos2pi (std::min (0.5f + (p - 0.5f) * 0.5f / juce::jlimit (0.01f, 0.5f, m), 1.0f));

        case 5: // ressaw
            return 1.0f - (0.5f - 0.5f * cos2pi (f)) * 2.0f * q;

        case 6: // restriangle
        {
            const float a = p < 0.5f ? 2.0f * p : 2.0f - 2.0f * p;
            return 2.0f * a * (0.5f * cos2pi (f) + 0.5f) - 1.0f;
        }

        case 7: // restrapezoid
            return sin2pi (f) * std::min (2.0f * q, 1.0f);

        case 8: // pwm (the oscillator renders its own band-limited pulse)
            return p < 0.5f ? 1.0f : -1.0f;

        case 9: // respulse
            return cos2pi (f) * (p < 0.5f ? 1.0f - 2.0f * p : 2.0f * (p - 0.5f));

        default:
            return 0.0f;
    }
}

const std::array<float, numPdWaves>& waveGainTable()
{
    static const std::array<float, numPdWaves> table = []
    {
        constexpr int n = 4096;
        double referenceSum = 0.0;
        for (int i = 0; i < n; ++i)
        {
            // the saw at full DCW
            const double b = (double) i / n;
            const double v = std::cos (juce::MathConstants<double>::twoPi * (std::min ((1.0 - b) * 0.4949495, 49.000004 * b) + b));
            referenceSum += v * v;
        }
        const double reference = std::sqrt (referenceSum / n);

        std::array<float, numPdWaves> gains {};
        for (int wave = 0; wave < numPdWaves; ++wave)
        {
            double sum = 0.0;
            for (int i = 0; i < n; ++i)
            {
                const double v = pdWaveSample (wave, (float) i / (float) n, 1.0f, engineResonance);
                sum += v * v;
            }
            const double level = std::sqrt (sum / n);
            gains[(size_t) wave] = level > 1.0e-6 ? (float) (reference / level) : 1.0f;
        }
        return gains;
    }();
    return table;
}

float polyBlep (float t, float dt) noexcept
{
    if (dt <= 0.0f)
        return 0.0f;
    if (t < dt)
    {
        const float u = t / dt;
        return 2.0f * u - u * u - 1.0f;
    }
    if (t > 1.0f - dt)
    {
        const float u = (t - 1.0f) / dt;
        return u * u + 2.0f * u + 1.0f;
    }
    return 0.0f;
}

//==============================================================================
PdOscillator::PdOscillator()
{
    dcwEnvelope.setSampleRate (sampleRate);
    dcwEnvelope.setParameters ({ 0.1f, 0.1f, 1.0f, 0.1f });
}

void PdOscillator::prepare (double oversampledRate)
{
    waveGainTable(); // built here rather than on the audio thread
    sampleRate = oversampledRate;
    inverseSampleRate = oversampledRate > 0.0 ? (float) (1.0 / oversampledRate) : 0.0f;
    dcwEnvelope.setSampleRate (oversampledRate);
    declickLength = std::max (1, juce::roundToInt (0.005 * oversampledRate));
    reset();
}

void PdOscillator::reset() noexcept
{
    phase = 0.0f;
    increment = 0.0f;
    wrapped = false;
    wrapFraction = 0.0f;
    syncResidual = 0.0f;
    declickRemaining = 0;
    declickFollowsPhase = false;
    oldPhase = 0.0f;
    oldDcw = 0.0f;
    oldIncrement = 0.0f;
    lastDcw = 0.0f;
    wave = requestedWave;
    gain = waveGainTable()[(size_t) wave];
    dcwEnvelope.reset();
}

void PdOscillator::setWave (int newWave) noexcept
{
    requestedWave = juce::jlimit (0, numPdWaves - 1, newWave);

    // a restart crossfade is already hiding the change: the new cycle takes the wave at once
    if (declickRemaining > 0 && ! declickFollowsPhase)
    {
        wave = requestedWave;
        gain = waveGainTable()[(size_t) wave];
    }
}

void PdOscillator::restart (float newPhase) noexcept
{
    oldPhase = phase;
    oldDcw = lastDcw;
    oldIncrement = increment;
    oldSettings = currentSettings();
    declickRemaining = declickLength;
    declickFollowsPhase = false;
    wave = requestedWave;
    gain = waveGainTable()[(size_t) wave];
    phase = std::isfinite (newPhase) ? fractionalPart (newPhase) : 0.0f;
}

float PdOscillator::morphSample (float p, float d, const WaveSettings& settings, bool bandLimited) const noexcept
{
    return morphedSample (p, d, settings, bandLimited, increment);
}

float PdOscillator::waveSample (int w, float p, float d, float pw, float g, bool bandLimited) const noexcept
{
    return shapeSample (w, p, d, pw, g, bandLimited, increment);
}

float PdOscillator::tick() noexcept
{
    increment = std::isfinite (frequency) ? juce::jlimit (0.0f, 0.5f, frequency * inverseSampleRate) : 0.0f;

    if (requestedWave != wave && declickRemaining == 0)
    {
        // a wave change crossfades on the running phase, so the outgoing wave follows sync too
        oldSettings = currentSettings();
        declickFollowsPhase = true;
        declickRemaining = declickLength;
        wave = requestedWave;
        gain = waveGainTable()[(size_t) wave];
    }

    const float e = juce::jlimit (0.0f, 1.0f, dcwEnvelope.getNextSample() * dcwDepth);
    // no distortion at or above 1/60 of the rate: the waves' edges would alias
    const float limit = juce::jlimit (0.0f, 1.0f, 1.0f - 60.0f * increment);
    const float dcw = std::min (limit, e);
    lastDcw = dcw;

    const auto settings = currentSettings();

    // The plain case: no crossfade, no sync reset and no pulse edges to band-limit. The same
    // arithmetic as below with every correction left out.
    if (declickRemaining == 0 && ! (hardSync && syncPartner != nullptr && syncPartner->wrapped) && pwmWeight (settings) == 0.0f)
    {
        const float out = morphedSample (phase, dcw, settings, true, 0.0f) + syncResidual;
        syncResidual = 0.0f;
        wrapped = false;
        wrapFraction = 0.0f;
        phase += increment;
        if (phase >= 1.0f)
        {
            wrapped = true;
            wrapFraction = increment > 0.0f ? juce::jlimit (0.0f, 1.0f, 1.0f - (phase - 1.0f) / increment) : 0.0f;
            phase -= std::floor (phase);
        }
        return out;
    }

    const float fade = declickRemaining > 0 ? smoothstep (1.0f - (float) declickRemaining / (float) declickLength) : 1.0f;
    const auto outgoing = WaveSettings { oldSettings.wave, oldSettings.gain, pulseWidth, morphAmount };
    const bool fadingOnPhase = declickRemaining > 0 && declickFollowsPhase;

    // Everything on the running phase is rendered as plain (naive) shapes; its steps are
    // band-limited below as events between this sample and the next.
    auto running = [&] (float p)
    {
        float v = fade * morphedSample (p, dcw, settings, true, 0.0f);
        if (fadingOnPhase)
            v += (1.0f - fade) * morphedSample (p, dcw, outgoing, true, 0.0f);
        return v;
    };
    const float edgeWeight = fade * pwmWeight (settings) + (fadingOnPhase ? (1.0f - fade) * pwmWeight (outgoing) : 0.0f);

    float out = running (phase) + syncResidual;
    syncResidual = 0.0f;

    if (declickRemaining > 0)
    {
        if (! declickFollowsPhase)
        {
            out += (1.0f - fade) * morphedSample (oldPhase, oldDcw, oldSettings, true, oldIncrement);
            oldPhase = fractionalPart (oldPhase + oldIncrement);
        }
        --declickRemaining;
    }

    // A step of height jump at fraction c of the way to the next sample: polyBLEP residuals,
    // (1 - c)^2 / 2 of it on this sample and -c^2 / 2 of it on the next.
    auto addStep = [&] (float c, float jump)
    {
        out += 0.5f * jump * (1.0f - c) * (1.0f - c);
        syncResidual -= 0.5f * jump * c * c;
    };

    // The pulse edges crossed while the phase runs from a over length, starting at fraction t0.
    auto addPulseEdges = [&] (float a, float length, float t0)
    {
        if (edgeWeight == 0.0f || increment <= 0.0f)
            return;
        const float pw = pulseWidth;
        if (a < pw && pw <= a + length)
            addStep (t0 + (pw - a) / increment, -2.0f * edgeWeight);
        if (a + length >= 1.0f)
        {
            addStep (t0 + (1.0f - a) / increment, 2.0f * edgeWeight);
            if (pw <= a + length - 1.0f)
                addStep (t0 + (1.0f + pw - a) / increment, -2.0f * edgeWeight);
        }
    };

    wrapped = false;
    wrapFraction = 0.0f;

    if (hardSync && syncPartner != nullptr && syncPartner->wrapped)
    {
        const float c = juce::jlimit (0.0f, 1.0f, syncPartner->wrapFraction);
        addPulseEdges (phase, c * increment, 0.0f);

        float phaseAtReset = phase + c * increment;
        if (phaseAtReset >= 1.0f)
        {
            wrapped = true;
            wrapFraction = increment > 0.0f ? juce::jlimit (0.0f, 1.0f, (1.0f - phase) / increment) : 0.0f;
            phaseAtReset -= std::floor (phaseAtReset);
        }

        const float jump = running (0.0f) - running (phaseAtReset);
        if (std::abs (jump) > 1.0e-9f)
            addStep (c, jump);

        phase = (1.0f - c) * increment;
        addPulseEdges (0.0f, phase, c);
    }
    else
    {
        addPulseEdges (phase, increment, 0.0f);
        phase += increment;
        if (phase >= 1.0f)
        {
            wrapped = true;
            wrapFraction = increment > 0.0f ? juce::jlimit (0.0f, 1.0f, 1.0f - (phase - 1.0f) / increment) : 0.0f;
            phase -= std::floor (phase);
        }
    }

    return out;
}
} // namespace veskand::dsp
