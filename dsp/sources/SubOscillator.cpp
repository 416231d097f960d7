#include "dsp/sources/SubOscillator.h"
#include "dsp/maths/DspHelpers.h"
#include "dsp/sources/PdWaveShapes.h"
#include "dsp/sources/PhaseSteps.h"

namespace veskand::dsp
{
namespace
{
// shapeOf (p, d) of phases[0..n-1] and dcws[0..n-1] (n a multiple of four) into values[0..n-1],
// as many at a time as V holds and the last four on their own.
template <typename V, typename F>
inline void shapeInGroups (const float* phases, const float* dcws, int n, float* values, F&& shapeOf) noexcept
{
    constexpr int width = (int) (sizeof (V) / sizeof (float));
    int k = 0;
    for (; k + width <= n; k += width)
        shapeOf (V::load (phases + k), V::load (dcws + k)).store (values + k);
    if (k < n)
        shapeOf (Float4Sse::load (phases + k), Float4Sse::load (dcws + k)).store (values + k);
}

// The sub's shapes over a run, as sample() works them out, with the mode and wave taken once.
template <typename V>
inline void shapeSubGroups (int mode, int wave, float gain, const float* phases, const float* dcws, int n, float* values) noexcept
{
    if (mode == SubOscillator::sineMode)
    {
        shapeInGroups<V> (phases, dcws, n, values, [] (auto p, auto) { return fastmath::sin2pi (p); });
        return;
    }
    withPdWave (wave, [&] (auto w)
    {
        shapeInGroups<V> (phases, dcws, n, values, [gain] (auto p, auto d)
        {
            return pdWaveOf (decltype (w)::value, p, d, 16.0f) * decltype (p) (gain);
        });
    });
}

[[gnu::noinline]] void shapeSubRun (int mode, int wave, float gain, const float* phases, const float* dcws, int n, float* values) noexcept
{
    shapeSubGroups<Float4Sse> (mode, wave, gain, phases, dcws, n, values);
}

[[gnu::noinline, gnu::target ("avx"), gnu::flatten]] void shapeSubRunWide (int mode, int wave, float gain, const float* phases,
                                                                          const float* dcws, int n, float* values) noexcept
{
    shapeSubGroups<Float8Avx> (mode, wave, gain, phases, dcws, n, values);
}
} // namespace

void SubOscillator::prepare (double oversampledRate)
{
    // built here rather than on the audio thread
    waveGainTable();
    sampleRate = oversampledRate;
    inverseSampleRate = oversampledRate > 0.0 ? (float) (1.0 / oversampledRate) : 0.0f;
    declickLength = std::max (1, juce::roundToInt (0.005 * oversampledRate));
    reset();
}

void SubOscillator::reset() noexcept
{
    phase = 0.0f;
    increment = 0.0f;
    declickRemaining = 0;
    declickFollowsPhase = false;
    oldPhase = 0.0f;
    oldIncrement = 0.0f;
    mode = requestedMode;
    wave = requestedWave;
    gain = waveGainTable()[(size_t) wave];
}

void SubOscillator::setMode (int newMode) noexcept
{
    requestedMode = newMode == pdMode ? pdMode : sineMode;
    if (declickRemaining > 0 && ! declickFollowsPhase)
        mode = requestedMode; // hidden by the running restart crossfade
}

void SubOscillator::setWave (int newWave) noexcept
{
    requestedWave = juce::jlimit (0, numPdWaves - 1, newWave);
    if (declickRemaining > 0 && ! declickFollowsPhase)
    {
        wave = requestedWave;
        gain = waveGainTable()[(size_t) wave];
    }
}

void SubOscillator::restart() noexcept
{
    oldPhase = phase;
    oldIncrement = increment;
    oldShape = { mode, wave, dcw, gain };
    declickRemaining = declickLength;
    declickFollowsPhase = false;
    mode = requestedMode;
    wave = requestedWave;
    gain = waveGainTable()[(size_t) wave];
    phase = 0.0f;
}

float SubOscillator::sample (const Shape& shape, float p) noexcept
{
    if (shape.mode == sineMode)
        return fastmath::sin2pi (p);
    return pdWaveSample (shape.wave, p, shape.dcw, 16.0f) * shape.gain;
}

void SubOscillator::startSwitchFadeIfRequested() noexcept
{
    if (declickRemaining > 0 || (requestedMode == mode && requestedWave == wave))
        return;
    // in sine mode the wave is not heard, so a wave change alone needs no crossfade
    const bool audibleChange = requestedMode != mode || (requestedMode == pdMode && requestedWave != wave);
    if (audibleChange)
    {
        oldShape = { mode, wave, dcw, gain };
        declickRemaining = declickLength;
        declickFollowsPhase = true;
    }
    mode = requestedMode;
    wave = requestedWave;
    gain = waveGainTable()[(size_t) wave];
}

float SubOscillator::next() noexcept
{
    startSwitchFadeIfRequested();

    const Shape current { mode, wave, dcw, gain };
    float value = sample (current, phase);

    if (declickRemaining > 0)
    {
        Shape outgoing = oldShape;
        float outgoingPhase = oldPhase;
        if (declickFollowsPhase)
        {
            outgoing.dcw = dcw;
            outgoingPhase = phase;
        }
        else
        {
            oldPhase += oldIncrement;
            oldPhase -= std::floor (oldPhase);
        }
        const float s = smoothstep (1.0f - (float) declickRemaining / (float) declickLength);
        value = (1.0f - s) * sample (outgoing, outgoingPhase) + s * value;
        --declickRemaining;
    }

    phase += increment;
    if (phase >= 1.0f)
        phase -= std::floor (phase);
    return value;
}

void SubOscillator::render (float* out, int begin, int end, const float* hz, const float* dcwValues) noexcept
{
    for (int h = begin; h < end;)
    {
        if (declickRemaining == 0 && requestedMode == mode && requestedWave == wave)
        {
            renderRun (out, h, end, hz, dcwValues, false);
            return;
        }
        // a restart crossfade, for whole host samples (a switch asked for meanwhile has taken
        // effect at once)
        if (declickRemaining >= 2 && ! declickFollowsPhase && requestedMode == mode && requestedWave == wave)
        {
            const int hosts = std::min (end - h, declickRemaining / 2);
            renderRun (out, h, h + hosts, hz, dcwValues, true);
            h += hosts;
            continue;
        }
        // a switch crossfade, or a switch waiting to start one, takes the full step
        setFrequency (hz[h]);
        setDcw (dcwValues[h]);
        out[2 * h] = next();
        out[2 * h + 1] = next();
        ++h;
    }
}

// The shapes of one mode and wave at phases[0..n-1] with DCW dcws[0..n-1] (n a multiple of four),
// as sample() works them out: four at a time or, where the CPU has AVX, eight.
void SubOscillator::shapeRun (const Shape& shape, const float* phases, const float* dcws, int n, float* values) noexcept
{
    if (wideVectorsAvailable())
        shapeSubRunWide (shape.mode, shape.wave, shape.gain, phases, dcws, n, values);
    else
        shapeSubRun (shape.mode, shape.wave, shape.gain, phases, dcws, n, values);
}

// What next() does over host samples begin..end-1 without a switch crossfade: the phase is a
// running sum and the shape depends on nothing else, so the host samples' increments and DCW
// amounts go four at a time, the phases a stretch at a time, then the shapes a group at a time with
// the mode and wave taken once per run, straight into out. With restartFade the run lies inside a restart crossfade:
// the outgoing cycle steps beside the new one with its shape held, and the two mix as next()
// mixes them.
void SubOscillator::renderRun (float* out, int begin, int end, const float* hz, const float* dcwValues, bool restartFade) noexcept
{
    constexpr int runHostSamples = 32;
    constexpr int runLength = 2 * runHostSamples;
    alignas (16) float increments[runHostSamples], hostDcws[runHostSamples];
    alignas (16) float steps[runLength], phases[runLength], dcws[runLength], values[runLength];
    alignas (16) float oldSteps[runLength], oldPhases[runLength], oldDcws[runLength], oldValues[runLength];
    if (restartFade)
    {
        std::fill_n (oldSteps, runLength, oldIncrement);
        std::fill_n (oldDcws, runLength, oldShape.dcw);
    }

    for (int first = begin; first < end; first += runHostSamples)
    {
        const int hosts = std::min (runHostSamples, end - first);
        const int paddedHosts = (hosts + 3) & ~3;
        const int n = 2 * hosts;

        // the host values read where they lie when the run fills whole groups of four; otherwise
        // copied, the last one repeated to the end of its group. A sine reads no DCW, so only the
        // last one is taken then, as setDcw takes it.
        const bool readsDcw = mode == pdMode;
        const float* hostHz = hostValuesInGroups (hz + first, hosts, increments);
        const float* hostDcwsFrom = readsDcw ? hostValuesInGroups (dcwValues + first, hosts, hostDcws) : nullptr;

        // setFrequency and setDcw of each host sample; each value holds for two samples
        for (int h = 0; h < paddedHosts; h += 4)
        {
            const auto increment4 = simd::clamp (simd::finiteOr (Float4Sse::load (hostHz + h), 0.0f) * inverseSampleRate, 0.0f, 0.5f);
            increment4.store (increments + h);
            simd::repeatLowLanes (increment4).store (steps + 2 * h);
            simd::repeatHighLanes (increment4).store (steps + 2 * h + 4);
            if (readsDcw)
            {
                const auto dcw4 = simd::clamp (Float4Sse::load (hostDcwsFrom + h), 0.0f, 1.0f);
                simd::repeatLowLanes (dcw4).store (dcws + 2 * h);
                simd::repeatHighLanes (dcw4).store (dcws + 2 * h + 4);
            }
        }

        phase = stepPhases (phase, steps, phases, n);
        const int shaped = (n + 3) & ~3;
        std::fill (phases + n, phases + shaped, phases[n - 1]);
        increment = increments[hosts - 1];
        setDcw (dcwValues[first + hosts - 1]);
        const Shape current { mode, wave, 0.0f, gain };

        if (! restartFade)
        {
            // straight into out, but for a last pair of samples that does not fill a group of four
            const int whole = n & ~3;
            shapeRun (current, phases, dcws, whole, out + 2 * first);
            if (whole < n)
            {
                shapeRun (current, phases + whole, dcws + whole, 4, values);
                std::copy_n (values, n - whole, out + 2 * first + whole);
            }
            continue;
        }

        shapeRun (current, phases, dcws, shaped, values);
        // the outgoing cycle's phase before each of its steps, as next() takes it
        oldPhase = stepPhases (oldPhase, oldSteps, oldPhases, n);
        std::fill (oldPhases + n, oldPhases + shaped, 0.0f);
        shapeRun (oldShape, oldPhases, oldDcws, shaped, oldValues);
        const Float4Sse length ((float) declickLength);
        for (int k = 0; k < shaped; k += 4)
        {
            const auto remaining = _mm_cvtepi32_ps (_mm_sub_epi32 (_mm_set1_epi32 (declickRemaining - k), _mm_setr_epi32 (0, 1, 2, 3)));
            const auto x = 1.0f - Float4Sse (remaining) / length;
            const auto s = (3.0f - 2.0f * x) * x * x;
            ((1.0f - s) * Float4Sse::load (oldValues + k) + s * Float4Sse::load (values + k)).store (values + k);
        }
        declickRemaining -= n;
        std::copy_n (values, n, out + 2 * first);
    }
}
} // namespace veskand::dsp
