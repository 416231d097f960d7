#include "dsp/sources/PdOscillator.h"
#include "dsp/sources/PdWaveShapes.h"
#include "dsp/sources/PhaseSteps.h"

#include <bit>
#include <cstring>

namespace veskand::dsp
{
namespace
{
constexpr int pwmWave = 8;
constexpr float engineResonance = 16.0f;

float fractionalPart (float x) noexcept { return x - std::floor (x); }
template <typename V> V smoothstep (V x) noexcept { return (3.0f - 2.0f * x) * x * x; }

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

// A step of height jump at fraction c of the way to the next sample: polyBLEP residuals,
// (1 - c)^2 / 2 of it on this sample (out) and -c^2 / 2 of it on the next (next).
void addStep (float& out, float& next, float c, float jump) noexcept
{
    out += 0.5f * jump * (1.0f - c) * (1.0f - c);
    next -= 0.5f * jump * c * c;
}

// The pulse edges (of height 2 weight) crossed while the phase runs from a over length,
// starting at fraction t0 of the sample, for a pulse of width pw stepping by increment.
void addPulseEdges (float& out, float& next, float a, float length, float t0, float pw, float increment, float weight) noexcept
{
    if (weight == 0.0f || increment <= 0.0f)
        return;
    if (a < pw && pw <= a + length)
        addStep (out, next, t0 + (pw - a) / increment, -2.0f * weight);
    if (a + length >= 1.0f)
    {
        addStep (out, next, t0 + (1.0f - a) / increment, 2.0f * weight);
        if (pw <= a + length - 1.0f)
            addStep (out, next, t0 + (1.0f + pw - a) / increment, -2.0f * weight);
    }
}

// The plain samples of a run: where each sample's phase, DCW, pulse width and morph are.
struct PlainRun
{
    const float* phases;
    const float* dcws;
    const float* widths;
    const float* morphs;
    // Whether any width is not 0.5 (at 0.5 the warp is the identity to the bit, so a run without
    // one skips it) and whether any morph is above 0 (a lane at 0 keeps the plain wave, as
    // morphedSample does).
    bool warped, morphing;
};

// The wave shape of a run's plain samples k.. (four or eight of them, as V holds): the arithmetic
// of morphedSample on the plain path, lane by lane, with the wave fixed for the whole run.
template <int wave, bool steadyDcw, typename V>
inline void shapePlainGroup (const PlainRun& run, int k, float* values, float firstDcw, float gain, float nextGain) noexcept
{
    const auto d = steadyDcw ? V (firstDcw) : V::load (run.dcws + k);
    auto p = V::load (run.phases + k);
    if (run.warped)
    {
        const auto pw = V::load (run.widths + k);
        p = simd::select (p < pw, p * 0.5f / pw, 0.5f + (p - pw) * 0.5f / (1.0f - pw));
    }
    auto v = pdWaveOf (wave, p, d, engineResonance) * V (gain);
    if (run.morphing)
    {
        const auto u = pdWaveOf ((wave + 1) % numPdWaves, p, d, engineResonance) * V (nextGain);
        const auto m = V::load (run.morphs + k);
        v = simd::select (V (0.0f) >= m, v, v + (u - v) * m);
    }
    v.store (values + k);
}

// The wave shapes of a run's plain samples into values[0..n-1] (n a multiple of four), as many at
// a time as V holds and the last four on their own. With steadyDcw every sample has the first
// one's DCW, so what the shape works out from the DCW alone (the knees' quotients among it) is
// worked out once for the run.
template <int wave, bool steadyDcw, typename V>
inline void shapePlainGroups (const PlainRun& run, int n, float* values, float gain, float nextGain) noexcept
{
    constexpr int width = (int) (sizeof (V) / sizeof (float));
    const float firstDcw = run.dcws[0];
    int k = 0;
    for (; k + width <= n; k += width)
        shapePlainGroup<wave, steadyDcw, V> (run, k, values, firstDcw, gain, nextGain);
    if (k < n)
        shapePlainGroup<wave, steadyDcw, Float4Sse> (run, k, values, firstDcw, gain, nextGain);
}

// The shape loops, four samples at a time or, where the CPU has AVX, eight. Kept out of line: the
// twenty shape loops inlined into their one caller ran slower.
template <int wave, bool steadyDcw>
[[gnu::noinline]] void shapePlainRun (const PlainRun& run, int n, float* values, float gain, float nextGain) noexcept
{
    shapePlainGroups<wave, steadyDcw, Float4Sse> (run, n, values, gain, nextGain);
}

template <int wave, bool steadyDcw>
[[gnu::noinline, gnu::target ("avx"), gnu::flatten]] void shapePlainRunWide (const PlainRun& run, int n, float* values, float gain,
                                                                           float nextGain) noexcept
{
    shapePlainGroups<wave, steadyDcw, Float8Avx> (run, n, values, gain, nextGain);
}

// Whether dcws[0..n-1] all have the bits of dcws[0]; a moving envelope tells at the first group.
bool steadyDcws (const float* dcws, int n) noexcept
{
    const auto first = _mm_set1_epi32 (std::bit_cast<int32_t> (dcws[0]));
    for (int k = 0; k < n; k += 4)
        if (_mm_movemask_epi8 (_mm_cmpeq_epi32 (_mm_loadu_si128 ((const __m128i*) (dcws + k)), first)) != 0xffff)
            return false;
    return true;
}

void shapePlainRun (int wave, const PlainRun& run, int n, float* values) noexcept
{
    const bool steady = steadyDcws (run.dcws, n), wide = wideVectorsAvailable();
    withPdWave (wave, [&] (auto w)
    {
        constexpr int shape = decltype (w)::value;
        if constexpr (shape < 0)
        {
            std::fill_n (values, n, 0.0f);
        }
        else
        {
            const float gain = waveGainTable()[(size_t) shape], nextGain = waveGainTable()[(size_t) (shape + 1) % numPdWaves];
            if (wide)
                (steady ? shapePlainRunWide<shape, true> : shapePlainRunWide<shape, false>) (run, n, values, gain, nextGain);
            else
                (steady ? shapePlainRun<shape, true> : shapePlainRun<shape, false>) (run, n, values, gain, nextGain);
        }
    });
}

// Whether any of widths[0..n-1] is not 0.5, and whether any of morphs[0..n-1] is above 0 (or NaN,
// which morphedSample morphs with too); n a multiple of four.
bool anyWarped (const float* widths, int n) noexcept
{
    int warped = 0;
    for (int k = 0; k < n; k += 4)
        warped |= simd::laneBits (Float4Sse::load (widths + k) != Float4Sse (0.5f));
    return warped != 0;
}

bool anyMorphing (const float* morphs, int n) noexcept
{
    int morphing = 0;
    for (int k = 0; k < n; k += 4)
        morphing |= _mm_movemask_ps (_mm_cmpnle_ps (Float4Sse::load (morphs + k).v, _mm_setzero_ps()));
    return morphing != 0;
}
} // namespace

float pdWaveSample (int wave, float phase, float dcw, float resonance) noexcept
{
    return pdWaveOf (wave, phase, dcw, resonance);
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
    // built here rather than on the audio thread
    waveGainTable();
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
    float out;
    PlainStep plain;
    if (step (dcwEnvelope.getNextSample(), partnerWrapMark(), out, plain))
        return out;
    return morphedSample (plain.phase, plain.dcw, currentSettings(), true, 0.0f) + plain.residual;
}

bool PdOscillator::step (float envelopeValue, float partnerWrap, float& out, PlainStep& plain) noexcept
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

    const float e = juce::jlimit (0.0f, 1.0f, envelopeValue * dcwDepth);
    // no distortion at or above 1/60 of the rate: the waves' edges would alias
    const float limit = juce::jlimit (0.0f, 1.0f, 1.0f - 60.0f * increment);
    const float dcw = std::min (limit, e);
    lastDcw = dcw;

    const auto settings = currentSettings();

    // The plain case: no crossfade, no sync reset and no pulse edges to band-limit. The same
    // arithmetic as below with every correction left out.
    const bool syncReset = hardSync && partnerWrap >= 0.0f;
    if (declickRemaining == 0 && ! syncReset && pwmWeight (settings) == 0.0f)
    {
        plain = { phase, dcw, syncResidual };
        syncResidual = 0.0f;
        advancePhase();
        return false;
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

    out = running (phase) + syncResidual;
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

    wrapped = false;
    wrapFraction = 0.0f;

    if (syncReset)
    {
        const float c = juce::jlimit (0.0f, 1.0f, partnerWrap);
        addPulseEdges (out, syncResidual, phase, c * increment, 0.0f, pulseWidth, increment, edgeWeight);

        float phaseAtReset = phase + c * increment;
        if (phaseAtReset >= 1.0f)
        {
            wrapped = true;
            wrapFraction = increment > 0.0f ? juce::jlimit (0.0f, 1.0f, (1.0f - phase) / increment) : 0.0f;
            phaseAtReset -= std::floor (phaseAtReset);
        }

        const float jump = running (0.0f) - running (phaseAtReset);
        if (std::abs (jump) > 1.0e-9f)
            addStep (out, syncResidual, c, jump);

        phase = (1.0f - c) * increment;
        addPulseEdges (out, syncResidual, 0.0f, phase, c, pulseWidth, increment, edgeWeight);
    }
    else
    {
        addPulseEdges (out, syncResidual, phase, increment, 0.0f, pulseWidth, increment, edgeWeight);
        phase += increment;
        if (phase >= 1.0f)
        {
            wrapped = true;
            wrapFraction = increment > 0.0f ? juce::jlimit (0.0f, 1.0f, 1.0f - (phase - 1.0f) / increment) : 0.0f;
            phase -= std::floor (phase);
        }
    }

    return true;
}

void PdOscillator::takeInputs (const PdOscillatorInputs& inputs, int h) noexcept
{
    setFrequency (inputs.frequency[h]);
    setDcwDepth (inputs.dcwDepth[h]);
    setPulseWidth (inputs.pulseWidth[h]);
    setMorph (inputs.morph[h]);
}

bool PdOscillator::staysPlain() const noexcept
{
    // "restrapezoid" carries pulse edges as soon as it morphs, so it always takes the full path
    return declickRemaining == 0 && requestedWave == wave && ! hardSync && wave != pwmWave && wave != pwmWave - 1;
}

bool PdOscillator::pulsesSteadily() const noexcept
{
    return declickRemaining == 0 && requestedWave == wave && ! hardSync && wave == pwmWave;
}

bool PdOscillator::fadesPlainly() const noexcept
{
    // a restart crossfade between two waves without pulse edges, for at least one host sample
    const auto edgeFree = [] (int w) { return w != pwmWave && w != pwmWave - 1; };
    return declickRemaining >= 2 && ! declickFollowsPhase && requestedWave == wave && ! hardSync && edgeFree (wave)
        && edgeFree (oldSettings.wave);
}

void PdOscillator::render (float* out, int begin, int end, const PdOscillatorInputs& inputs, float* wraps) noexcept
{
    for (int h = begin; h < end;)
    {
        float* const wrapsFromHere = wraps != nullptr ? wraps + 2 * (h - begin) : nullptr;
        if (staysPlain())
        {
            renderPlain (out, h, end, inputs, false, wrapsFromHere);
            return;
        }
        if (pulsesSteadily())
        {
            renderPulse (out, h, end, inputs, wrapsFromHere);
            return;
        }
        if (fadesPlainly())
        {
            const int hosts = std::min (end - h, declickRemaining / 2);
            renderPlain (out, h, h + hosts, inputs, true, wrapsFromHere);
            h += hosts;
            continue;
        }
        takeInputs (inputs, h);
        for (int k = 0; k < 2; ++k)
        {
            out[2 * h + k] = tick();
            if (wrapsFromHere != nullptr)
                wrapsFromHere[k] = wrapMark();
        }
        ++h;
    }
}

// A run of up to 32 host samples on the plain arithmetic: its host values, the DCW envelope and
// what step works out from them per oversampled sample, and the phases. Groups of four past the
// run's end repeat its last host sample.
struct PdOscillator::Run
{
    static constexpr int maxHosts = 32;
    static constexpr int maxLength = 2 * maxHosts;

    alignas (16) float hz[maxHosts], depths[maxHosts], increments[maxHosts], hostWidths[maxHosts], hostMorphs[maxHosts];
    float lastHz = 0.0f; // the last host sample's frequency as it came
    alignas (16) float envelope[maxLength], steps[maxLength], phases[maxLength], dcws[maxLength], widths[maxLength], morphs[maxLength];
    int hosts = 0, n = 0, paddedN = 0;

    // wraps[0..n-1] as render notes them: where the phase stepping from a sample passes 1. Four
    // at a time, each lane taking the one sample's steps whichever side of the choices it needs.
    void noteWraps (float* wraps) const noexcept
    {
        const auto wrapOf = [] (auto phase, auto step)
        {
            using V = decltype (phase);
            const V reached = phase + step;
            return simd::select (reached < V (1.0f), V (-1.0f),
                                 simd::select (step > V (0.0f), simd::clamp (1.0f - (reached - 1.0f) / step, 0.0f, 1.0f), V (0.0f)));
        };
        int k = 0;
        for (; k + 4 <= n; k += 4)
            wrapOf (Float4Sse::load (phases + k), Float4Sse::load (steps + k)).store (wraps + k);
        for (; k < n; ++k)
            wraps[k] = wrapOf (phases[k], steps[k]);
    }
};

void PdOscillator::beginRun (Run& run, const PdOscillatorInputs& inputs, int first, int hosts) noexcept
{
    const int paddedHosts = (hosts + 3) & ~3;
    run.hosts = hosts;
    run.n = 2 * hosts;
    run.paddedN = 2 * paddedHosts;

    dcwEnvelope.render (run.envelope, run.n);
    std::fill (run.envelope + run.n, run.envelope + run.paddedN, run.envelope[run.n - 1]);

    // The host values as they come, read where they lie when the run fills whole groups of four;
    // otherwise copied, the last one repeated to the end of its group.
    run.lastHz = inputs.frequency[first + hosts - 1];
    const float* hz = hostValuesInGroups (inputs.frequency + first, hosts, run.hz);
    const float* depths = hostValuesInGroups (inputs.dcwDepth + first, hosts, run.depths);
    const float* widths = hostValuesInGroups (inputs.pulseWidth + first, hosts, run.hostWidths);
    const float* morphs = hostValuesInGroups (inputs.morph + first, hosts, run.hostMorphs);

    // what takeInputs and step work out per host sample; each value holds for two samples
    for (int h = 0; h < paddedHosts; h += 4)
    {
        const auto increment4 = simd::clamp (simd::finiteOr (Float4Sse::load (hz + h), 0.0f) * inverseSampleRate, 0.0f, 0.5f);
        // no distortion at or above 1/60 of the rate: the waves' edges would alias
        const auto limit4 = simd::clamp (1.0f - 60.0f * increment4, 0.0f, 1.0f);
        const auto depth4 = simd::clamp (Float4Sse::load (depths + h), 0.0f, 1.0f);
        const auto width4 = simd::clamp (Float4Sse::load (widths + h), 0.05f, 0.95f);
        const auto morph4 = simd::clamp (Float4Sse::load (morphs + h), 0.0f, 1.0f);
        increment4.store (run.increments + h);
        depth4.store (run.depths + h);
        width4.store (run.hostWidths + h);
        morph4.store (run.hostMorphs + h);

        const int k = 2 * h;
        const auto dcwOf = [&] (int at, Float4Sse depth, Float4Sse limit)
        {
            const auto e = simd::clamp (Float4Sse::load (run.envelope + at) * depth, 0.0f, 1.0f);
            simd::min (limit, e).store (run.dcws + at);
        };
        dcwOf (k, simd::repeatLowLanes (depth4), simd::repeatLowLanes (limit4));
        dcwOf (k + 4, simd::repeatHighLanes (depth4), simd::repeatHighLanes (limit4));
        simd::repeatLowLanes (increment4).store (run.steps + k);
        simd::repeatHighLanes (increment4).store (run.steps + k + 4);
        simd::repeatLowLanes (width4).store (run.widths + k);
        simd::repeatHighLanes (width4).store (run.widths + k + 4);
        simd::repeatLowLanes (morph4).store (run.morphs + k);
        simd::repeatHighLanes (morph4).store (run.morphs + k + 4);
    }
}

void PdOscillator::startRun (Run& run, const PdOscillatorInputs& inputs, int first, int hosts, float* wraps) noexcept
{
    beginRun (run, inputs, first, hosts);
    stepRunPhases (run);
    if (wraps != nullptr)
        run.noteWraps (wraps);
}

void PdOscillator::stepRunPhases (Run& run) noexcept
{
    const int n = run.n;

    // the phase as advancePhase steps it; only the run's last sample leaves its wrap behind
    const float p = stepPhases (phase, run.steps, run.phases, n);
    std::fill (run.phases + n, run.phases + run.paddedN, run.phases[n - 1]);

    const int last = run.hosts - 1;
    increment = run.increments[last];
    wrapped = run.phases[n - 1] + increment >= 1.0f;
    wrapFraction = wrapped && increment > 0.0f ? juce::jlimit (0.0f, 1.0f, 1.0f - (run.phases[n - 1] + increment - 1.0f) / increment) : 0.0f;
    phase = p;
    frequency = run.lastHz;
    dcwDepth = run.depths[last];
    pulseWidth = run.hostWidths[last];
    morphAmount = run.hostMorphs[last];
    lastDcw = run.dcws[n - 1];
}

// The plain path of tick() in passes per run: the DCW envelope's run of values; the host
// samples' increments, limits and settings four at a time; the phase, which carries from sample
// to sample, one by one; then the DCW amounts and the wave shapes, which depend only on those,
// four at a time. With restartFade the run lies inside a restart crossfade (fadesPlainly()): the
// outgoing cycle's phase steps beside the new one, its shapes follow with its settings held, and
// the two mix as step() mixes them.
void PdOscillator::renderPlain (float* out, int begin, int end, const PdOscillatorInputs& inputs, bool restartFade, float* wraps) noexcept
{
    constexpr int runLength = Run::maxLength;
    Run run;
    alignas (16) float values[runLength];
    alignas (16) float oldPhases[runLength], oldDcws[runLength], oldWidths[runLength], oldMorphs[runLength];
    alignas (16) float oldValues[runLength], remaining[runLength], residuals[runLength], oldSteps[runLength];

    if (restartFade)
    {
        std::fill_n (oldSteps, runLength, oldIncrement);
        std::fill_n (oldDcws, runLength, oldDcw);
        std::fill_n (oldWidths, runLength, oldSettings.pulseWidth);
        std::fill_n (oldMorphs, runLength, oldSettings.morph);
        std::fill_n (residuals, runLength, 0.0f);
        residuals[0] = syncResidual;
        syncResidual = 0.0f;
    }

    for (int first = begin; first < end; first += Run::maxHosts)
    {
        const int hosts = std::min (Run::maxHosts, end - first);
        startRun (run, inputs, first, hosts, wraps == nullptr ? nullptr : wraps + 2 * (first - begin));
        const int n = run.n, paddedN = run.paddedN;

        if (restartFade)
        {
            // fractionalPart (o + oldIncrement) is the sources' phase step: o stays in 0..1
            oldPhase = stepPhases (oldPhase, oldSteps, oldPhases, n);
            for (int k = 0; k < n; ++k)
                remaining[k] = (float) (declickRemaining - k);
            std::fill (oldPhases + n, oldPhases + paddedN, 0.0f);
            std::fill (remaining + n, remaining + paddedN, 1.0f);
            declickRemaining -= n;
        }

        const bool warped = anyWarped (run.hostWidths, paddedN / 2), morphing = anyMorphing (run.hostMorphs, paddedN / 2);
        const PlainRun plain { run.phases, run.dcws, run.widths, run.morphs, warped, morphing };
        if (! restartFade)
        {
            // straight into out, but for a last pair of samples that does not fill a group of four
            const int whole = n & ~3;
            shapePlainRun (wave, plain, whole, out + 2 * first);
            if (whole < n)
            {
                const PlainRun last { run.phases + whole, run.dcws + whole, run.widths + whole, run.morphs + whole, warped, morphing };
                shapePlainRun (wave, last, 4, values);
                std::copy_n (values, n - whole, out + 2 * first + whole);
            }
            continue;
        }

        const int shaped = (n + 3) & ~3;
        shapePlainRun (wave, plain, shaped, values);

        const PlainRun outgoing { oldPhases, oldDcws, oldWidths, oldMorphs, oldSettings.pulseWidth != 0.5f, ! (oldSettings.morph <= 0.0f) };
        shapePlainRun (oldSettings.wave, outgoing, shaped, oldValues);
        const Float4Sse length ((float) declickLength);
        for (int k = 0; k < shaped; k += 4)
        {
            const auto fade = smoothstep (1.0f - Float4Sse::load (remaining + k) / length);
            const auto incoming = fade * Float4Sse::load (values + k) + Float4Sse::load (residuals + k);
            (incoming + (1.0f - fade) * Float4Sse::load (oldValues + k)).store (values + k);
        }
        residuals[0] = 0.0f;
        std::copy_n (values, n, out + 2 * first);
    }

    // the step a crossfade or sync left for the next sample (a restart crossfade took it in above)
    if (! restartFade)
        out[2 * begin] += syncResidual;
    syncResidual = 0.0f;
}

// "pwm" on its own in passes per run: the settings and phases as the plain run works them out;
// the naive pulse, centred, four samples at a time, marking the samples an edge falls in; then,
// in order, the marked samples take their band-limited steps as step() adds them, each leaving
// its share of them on the next sample.
void PdOscillator::renderPulse (float* out, int begin, int end, const PdOscillatorInputs& inputs, float* wraps) noexcept
{
    Run run;
    alignas (16) float values[Run::maxLength];
    int edgeLanes[Run::maxLength / 4];
    const Float4Sse pulseGain (gain);
    float carried = syncResidual;
    syncResidual = 0.0f;

    for (int first = begin; first < end; first += Run::maxHosts)
    {
        const int hosts = std::min (Run::maxHosts, end - first);
        startRun (run, inputs, first, hosts, wraps == nullptr ? nullptr : wraps + 2 * (first - begin));

        for (int k = 0; k < run.paddedN; k += 4)
        {
            const auto p = Float4Sse::load (run.phases + k);
            const auto pw = Float4Sse::load (run.widths + k);
            const auto dt = Float4Sse::load (run.steps + k);
            // shapeSample's band-limited "pwm" with its polyBLEPs of no width (0): the pulse, centred
            const auto naive = simd::select (p < pw, Float4Sse (1.0f), Float4Sse (-1.0f));
            ((naive + (1.0f - 2.0f * pw)) * pulseGain).store (values + k);
            const auto reached = p + dt;
            edgeLanes[k / 4] = simd::laneBits ((dt > Float4Sse (0.0f)) & (((p < pw) & (pw <= reached)) | (reached >= Float4Sse (1.0f))));
        }

        for (int k = 0; k < run.n; ++k)
        {
            if ((edgeLanes[k / 4] >> (k & 3) & 1) != 0)
            {
                float v = values[k] + carried;
                carried = 0.0f;
                addPulseEdges (v, carried, run.phases[k], run.steps[k], 0.0f, run.widths[k], run.steps[k], gain);
                values[k] = v;
            }
            else if (carried != 0.0f)
            {
                values[k] += carried;
                carried = 0.0f;
            }
        }
        std::copy_n (values, run.n, out + 2 * first);
    }
    syncResidual = carried;
}

// A synced pair's run of samples: per oversampled sample either the finished output of a step
// that took the full path (or silence), or the plain step's phase, DCW and settings for the
// shape pass. The plain samples of one render share one wave: inside a render a wave changes
// only where the crossfade that has run since its start hands over to a waiting change.
struct PdOscillator::SyncedPass
{
    static constexpr int runHostSamples = 32;
    static constexpr int runLength = 2 * runHostSamples + 4;

    alignas (16) float envelope[runLength];
    alignas (16) float phases[runLength], dcws[runLength], widths[runLength], morphs[runLength];
    float residuals[runLength], outputs[runLength];
    bool plain[runLength];
    int wave = 0;
    // Plain samples inside a restart crossfade (where fading is set): the fade and the outgoing
    // cycle's phase of each, its settings held as restart() left them.
    alignas (16) float fades[runLength], oldPhases[runLength];
    bool fading[runLength];
    bool anyFading = false;
    WaveSettings outgoing;
    float outgoingDcw = 0.0f;

    // plain[k..k+3] as a mask
    Mask4 plainLanes (int k) const noexcept
    {
        int32_t bytes;
        std::memcpy (&bytes, plain + k, sizeof bytes);
        const auto zero = _mm_setzero_si128();
        const auto lanes = _mm_unpacklo_epi16 (_mm_unpacklo_epi8 (_mm_cvtsi32_si128 (bytes), zero), zero);
        return { _mm_castsi128_ps (_mm_cmpgt_epi32 (lanes, zero)) };
    }

    void finish (int k, float value) noexcept
    {
        plain[k] = false;
        outputs[k] = value;
        // neutral values for the lanes the shape pass works out and drops
        phases[k] = dcws[k] = morphs[k] = 0.0f;
        widths[k] = 0.5f;
    }

    // The wave shapes of the plain samples into out[0..n-1], beside the finished ones.
    void shape (float* out, int n) const noexcept
    {
        const int paddedN = (n + 3) & ~3;
        const bool anyPlain = std::find (plain, plain + paddedN, true) != plain + paddedN;

        alignas (16) float values[runLength];
        if (anyPlain)
            shapePlainRun (wave, { phases, dcws, widths, morphs, anyWarped (widths, paddedN), anyMorphing (morphs, paddedN) }, paddedN, values);

        if (! anyFading)
        {
            // four at a time: both sides of the choice are worked out, the lanes that do not take
            // them drop them
            int k = 0;
            for (; k + 4 <= n; k += 4)
                simd::select (plainLanes (k), Float4Sse::load (values + k) + Float4Sse::load (residuals + k), Float4Sse::load (outputs + k))
                    .store (out + k);
            for (; k < n; ++k)
                out[k] = plain[k] ? values[k] + residuals[k] : outputs[k];
            return;
        }

        // the outgoing cycle's shapes, mixed in as step() mixes them
        alignas (16) float oldValues[runLength], oldDcws[runLength], oldWidths[runLength], oldMorphs[runLength];
        std::fill_n (oldDcws, paddedN, outgoingDcw);
        std::fill_n (oldWidths, paddedN, outgoing.pulseWidth);
        std::fill_n (oldMorphs, paddedN, outgoing.morph);
        shapePlainRun (outgoing.wave, { oldPhases, oldDcws, oldWidths, oldMorphs, outgoing.pulseWidth != 0.5f, ! (outgoing.morph <= 0.0f) }, paddedN,
                       oldValues);
        for (int k = 0; k < n; ++k)
        {
            if (! plain[k])
                out[k] = outputs[k];
            else if (fading[k])
                out[k] = (fades[k] * values[k] + residuals[k]) + (1.0f - fades[k]) * oldValues[k];
            else
                out[k] = values[k] + residuals[k];
        }
    }
};

void PdOscillator::stepInto (SyncedPass& pass, int k, float partnerWrap) noexcept
{
    float out;
    PlainStep plain;
    if (step (pass.envelope[k], partnerWrap, out, plain))
    {
        pass.finish (k, out);
        return;
    }
    pass.plain[k] = true;
    pass.wave = wave;
    pass.phases[k] = plain.phase;
    pass.dcws[k] = plain.dcw;
    pass.widths[k] = pulseWidth;
    pass.morphs[k] = morphAmount;
    pass.residuals[k] = plain.residual;
}

bool PdOscillator::followsPlainly() const noexcept
{
    const auto edgeFree = [] (int w) { return w != pwmWave && w != pwmWave - 1; };
    const bool restartFade = declickRemaining > 0 && ! declickFollowsPhase && edgeFree (oldSettings.wave);
    return (declickRemaining == 0 || restartFade) && requestedWave == wave && hardSync && edgeFree (wave);
}

void PdOscillator::followResets (SyncedPass& pass, const PdSyncedMember& self, int begin, int hosts, const float* partnerWraps) noexcept
{
    Run run;
    beginRun (run, self.inputs, begin, hosts);
    const int n = run.n;
    for (int k = n; k < ((n + 3) & ~3); ++k)
        pass.finish (k, 0.0f);
    pass.wave = wave;
    pass.anyFading = declickRemaining > 0;
    if (pass.anyFading)
    {
        pass.outgoing = oldSettings;
        pass.outgoingDcw = oldDcw;
        std::fill_n (pass.fading, SyncedPass::runLength, false);
        std::fill_n (pass.oldPhases, SyncedPass::runLength, 0.0f);
    }

    // gains looked at per sample only where one of the run's is 0
    const bool runsThroughout = self.alwaysRuns || std::none_of (self.gains + begin, self.gains + begin + hosts, [] (float g) { return g == 0.0f; });
    const auto runsAt = [&] (int k) { return runsThroughout || self.gains[begin + k / 2] != 0.0f; };
    alignas (16) float oldSteps[Run::maxLength];
    if (pass.anyFading)
        std::fill_n (oldSteps, n, oldIncrement);
    int lastPlain = -1; // the last sample stepped here rather than by step()
    for (int k = 0; k < n;)
    {
        if (! runsAt (k))
        {
            pass.finish (k++, 0.0f);
            continue;
        }
        if (partnerWraps[k] >= 0.0f)
        {
            takeInputs (self.inputs, begin + k / 2);
            float out;
            PlainStep plain;
            step (run.envelope[k], partnerWraps[k], out, plain); // a sync reset: the full path
            pass.finish (k++, out);
            lastPlain = -1;
            continue;
        }

        // plain steps up to the next reset or silence
        int end = k + 1;
        while (end < n && partnerWraps[end] < 0.0f && runsAt (end))
            ++end;
        phase = stepPhases (phase, run.steps + k, pass.phases + k, end - k);
        for (int j = k; j < end; ++j)
        {
            pass.plain[j] = true;
            pass.dcws[j] = run.dcws[j];
            pass.widths[j] = run.widths[j];
            pass.morphs[j] = run.morphs[j];
            pass.residuals[j] = 0.0f;
        }
        // the restart crossfade's share of these samples, as step() works it out, four fades at a
        // time (fractionalPart (o + oldIncrement) is the sources' phase step: o stays in 0..1)
        if (const int fading = std::min (end - k, declickRemaining); fading > 0)
        {
            oldPhase = stepPhases (oldPhase, oldSteps, pass.oldPhases + k, fading);
            const Float4Sse length ((float) declickLength);
            for (int j = 0; j < fading; j += 4)
            {
                const auto remaining = _mm_cvtepi32_ps (_mm_sub_epi32 (_mm_set1_epi32 (declickRemaining - j), _mm_setr_epi32 (0, 1, 2, 3)));
                smoothstep (1.0f - Float4Sse (remaining) / length).store (pass.fades + k + j);
            }
            std::fill_n (pass.fading + k, fading, true);
            declickRemaining -= fading;
        }
        pass.residuals[k] = syncResidual;
        syncResidual = 0.0f;
        lastPlain = end - 1;
        k = end;
    }

    // what the last plain step and the last host sample's inputs leave, as step and takeInputs do
    if (lastPlain >= 0)
    {
        increment = run.steps[lastPlain];
        lastDcw = run.dcws[lastPlain];
        const float reached = pass.phases[lastPlain] + increment;
        wrapped = reached >= 1.0f;
        wrapFraction = wrapped && increment > 0.0f ? juce::jlimit (0.0f, 1.0f, 1.0f - (reached - 1.0f) / increment) : 0.0f;
    }
    const int last = hosts - 1;
    frequency = run.lastHz;
    dcwDepth = run.depths[last];
    pulseWidth = run.hostWidths[last];
    morphAmount = run.hostMorphs[last];
}

void PdOscillator::renderSyncedPair (const PdSyncedMember& first, const PdSyncedMember& second, int numSamples) noexcept
{
    SyncedPass passes[2];
    const PdSyncedMember* members[2] { &first, &second };

    // A member that syncs to nothing and always runs goes its own way: it renders each run
    // ahead of its partner as it would alone, noting its wraps, and the partner steps after it
    // reading them (the sample before's when the partner is the first of the pair, which steps
    // first in each sample).
    int lead = -1;
    for (int m = 1; m >= 0; --m)
    {
        const auto* self = members[m]->oscillator;
        const auto* other = members[1 - m]->oscillator;
        if (! self->hardSync && members[m]->alwaysRuns && (! other->hardSync || other->syncPartner == self))
            lead = m;
    }

    // member m's pass at the start of a run of n samples: its DCW envelope's values, and the
    // lanes past the run's end finished
    const auto beginPass = [&] (int m, int n)
    {
        members[m]->oscillator->dcwEnvelope.render (passes[m].envelope, n);
        // a run that ends half way through a group of four
        for (int k = n; k < ((n + 3) & ~3); ++k)
            passes[m].finish (k, 0.0f);
    };

    for (int begin = 0; begin < numSamples; begin += SyncedPass::runHostSamples)
    {
        const int hosts = std::min (SyncedPass::runHostSamples, numSamples - begin);
        const int n = 2 * hosts;

        if (lead >= 0)
        {
            const auto& leader = *members[lead];
            const auto& follower = *members[1 - lead];
            auto& pass = passes[1 - lead];
            float wraps[SyncedPass::runLength + 1];
            wraps[0] = leader.oscillator->wrapMark();
            leader.oscillator->render (leader.out, begin, begin + hosts, leader.inputs, wraps + 1);
            const float* partnerWraps = lead == 0 ? wraps + 1 : wraps;

            if (follower.oscillator->followsPlainly())
            {
                follower.oscillator->followResets (pass, follower, begin, hosts, partnerWraps);
                pass.shape (follower.out + 2 * begin, n);
                continue;
            }
            beginPass (1 - lead, n);
            for (int h = 0; h < hosts; ++h)
            {
                follower.oscillator->takeInputs (follower.inputs, begin + h);
                const bool runs = follower.gains[begin + h] != 0.0f || follower.alwaysRuns;
                for (int k = 2 * h; k < 2 * h + 2; ++k)
                {
                    if (runs)
                        follower.oscillator->stepInto (pass, k, partnerWraps[k]);
                    else
                        pass.finish (k, 0.0f);
                }
            }
            pass.shape (follower.out + 2 * begin, n);
            continue;
        }

        for (int m = 0; m < 2; ++m)
            beginPass (m, n);
        for (int h = 0; h < hosts; ++h)
        {
            bool runs[2];
            for (int m = 0; m < 2; ++m)
            {
                const auto& member = *members[m];
                member.oscillator->takeInputs (member.inputs, begin + h);
                runs[m] = member.gains[begin + h] != 0.0f || member.alwaysRuns;
            }
            for (int k = 2 * h; k < 2 * h + 2; ++k)
                for (int m = 0; m < 2; ++m)
                {
                    auto* oscillator = members[m]->oscillator;
                    if (runs[m])
                        oscillator->stepInto (passes[m], k, oscillator->partnerWrapMark());
                    else
                        passes[m].finish (k, 0.0f);
                }
        }

        for (int m = 0; m < 2; ++m)
            passes[m].shape (members[m]->out + 2 * begin, n);
    }
}
} // namespace veskand::dsp
