#include "dsp/effects/PlateReverb.h"
#include "dsp/maths/DspHelpers.h"
#include "dsp/effects/RunLanes.h"

#include <cmath>

namespace veskand::dsp
{
namespace
{
// Line lengths in samples at 29761 Hz.
constexpr int inputDiffuserLengths[4] = { 142, 107, 379, 277 };
constexpr float inputDiffuserCoefficients[4] = { 0.75f, 0.75f, 0.625f, 0.625f };
struct TankLengths { int allpass, delay1, modulatedAllpass, delay2; };
constexpr TankLengths tankLengths[2] = { { 672, 4453, 1800, 3720 }, { 908, 4217, 2656, 3163 } };

// Output taps {half, line (0 delay1, 1 modulatedAllpass, 2 delay2), samples at 29761 Hz, sign}.
struct TapAt29761 { int tank, line, length; float sign; };
constexpr TapAt29761 leftTapTable[7] = { { 1, 0, 266, 1 },   { 1, 0, 2974, 1 }, { 1, 1, 1913, -1 }, { 1, 2, 1996, 1 },
                                         { 0, 0, 1990, -1 }, { 0, 1, 187, -1 }, { 0, 2, 1066, -1 } };
constexpr TapAt29761 rightTapTable[7] = { { 0, 0, 353, 1 },   { 0, 0, 3627, 1 }, { 0, 1, 1228, -1 }, { 0, 2, 2673, 1 },
                                          { 1, 0, 2111, -1 }, { 1, 1, 335, -1 }, { 1, 2, 121, -1 } };

constexpr int plainHeadroom = 4;
constexpr int modulationHeadroom = 32;
constexpr float modulationExcursion = 8.0f; // samples at 29761 Hz
constexpr float outputGain = 0.6f;
constexpr auto twoPi = juce::MathConstants<float>::twoPi;

int scaled (int lengthAt29761, float scale) noexcept
{
    return (int) std::lround ((double) lengthAt29761 * (double) scale);
}

float modulatedAllpassCoefficient (float decay) noexcept
{
    return juce::jlimit (0.25f, 0.5f, 0.5f * decay + 0.25f);
}

} // namespace

void ReverbLine::build (int lengthAt29761, float scale, int headroom)
{
    const auto d = scaled (lengthAt29761, scale);
    delay = d < 2 ? 1 : d;
    buffer.assign ((size_t) juce::nextPowerOfTwo (delay + headroom), 0.0f);
    mask = (int) buffer.size() - 1;
    writeIndex = 0;
}

void ReverbLine::clear() noexcept
{
    std::fill (buffer.begin(), buffer.end(), 0.0f);
    writeIndex = 0;
}

PlateReverb::PlateReverb()
{
    for (auto& tank : tanks)
    {
        tank.allpass.coefficient = -0.7f;
        tank.modulatedAllpass.coefficient = modulatedAllpassCoefficient (decay);
    }
}

void PlateReverb::prepare (double rate)
{
    sampleRate = rate > 0.0 ? rate : 44100.0;
    scale = (float) (sampleRate / referenceRate);

    predelayLine.assign ((size_t) juce::nextPowerOfTwo (juce::jmax (2, 4 + (int) (0.2 * sampleRate))), 0.0f);
    predelayMask = (int) predelayLine.size() - 1;
    updatePredelaySamples();

    for (size_t k = 0; k < inputDiffusers.size(); ++k)
    {
        inputDiffusers[k].build (inputDiffuserLengths[k], scale, plainHeadroom);
        inputDiffusers[k].coefficient = inputDiffuserCoefficients[k];
    }

    // Above 96 kHz the modulation reaches further than the usual headroom: keep it inside the buffer.
    const auto modulatedHeadroom = juce::jmax (modulationHeadroom, (int) std::ceil (modulationExcursion * scale) + plainHeadroom);
    for (size_t h = 0; h < tanks.size(); ++h)
    {
        tanks[h].allpass.build (tankLengths[h].allpass, scale, plainHeadroom);
        tanks[h].delay1.build (tankLengths[h].delay1, scale, plainHeadroom);
        tanks[h].modulatedAllpass.build (tankLengths[h].modulatedAllpass, scale, modulatedHeadroom);
        tanks[h].delay2.build (tankLengths[h].delay2, scale, plainHeadroom);
    }

    const auto place = [this] (const TapAt29761 (&table)[7], std::array<Tap, 7>& taps)
    {
        for (size_t k = 0; k < taps.size(); ++k)
        {
            static constexpr ReverbLine ReverbTank::*lines[3] = { &ReverbTank::delay1, &ReverbTank::modulatedAllpass, &ReverbTank::delay2 };
            taps[k] = { table[k].tank, lines[table[k].line], juce::jmax (scaled (table[k].length, scale), 1), table[k].sign };
        }
    };
    place (leftTapTable, leftTaps);
    place (rightTapTable, rightTaps);

    runsFit = true;
    for (const auto& tank : tanks)
        runsFit = runsFit && tank.delay2.delay > maxRun;
    for (const auto* taps : { &leftTaps, &rightTaps })
        for (const auto& t : *taps)
            runsFit = runsFit && (tanks[(size_t) t.tank].*(t.line)).length() - t.offset > maxRun;

    bandwidthCoefficient = 0.995f * bandwidth + 0.005f;
    dampingCoefficient = 1.0f - 0.95f * damping;

    heardMix.reset (sampleRate, 0.005);
    onGain.prepare (sampleRate);
    reset();
    skipRamps();
}

void PlateReverb::reset() noexcept
{
    std::fill (predelayLine.begin(), predelayLine.end(), 0.0f);
    predelayWriteIndex = 0;

    for (auto& line : inputDiffusers)
        line.clear();

    for (auto& tank : tanks)
    {
        tank.allpass.clear();
        tank.delay1.clear();
        tank.modulatedAllpass.clear();
        tank.delay2.clear();
        tank.dampingState = 0.0f;
    }

    bandwidthState = 0.0f;
    lfoPhase = 0.0f;
    crossFeed = {};
}

void PlateReverb::setEnabled (bool shouldBeEnabled) noexcept
{
    if (shouldBeEnabled == enabled)
        return;

    enabled = shouldBeEnabled;
    running = running || enabled;
    onGain.fadeTo (enabled);
}

void PlateReverb::setPredelaySeconds (float seconds) noexcept
{
    if (! std::isfinite (seconds))
        return;

    predelaySeconds = seconds;
    updatePredelaySamples();
}

void PlateReverb::updatePredelaySamples() noexcept
{
    const auto limit = std::min (0.2, (double) (juce::jmax (2, (int) predelayLine.size()) - 2) / sampleRate);
    predelaySamples = (int) (sampleRate * juce::jlimit (0.0, limit, (double) predelaySeconds));
}

void PlateReverb::setBandwidth (float amount) noexcept
{
    if (storeIfMoved (bandwidth, amount, 0.0f, 1.0f))
        bandwidthCoefficient = 0.995f * bandwidth + 0.005f;
}

void PlateReverb::setDecay (float amount) noexcept
{
    if (storeIfMoved (decay, amount, 0.0f, 0.95f))
        for (auto& tank : tanks)
            tank.modulatedAllpass.coefficient = modulatedAllpassCoefficient (decay);
}

void PlateReverb::setDamping (float amount) noexcept
{
    if (storeIfMoved (damping, amount, 0.0f, 1.0f))
        dampingCoefficient = 1.0f - 0.95f * damping;
}

void PlateReverb::setMix (float amount) noexcept
{
    if (storeIfMoved (mix, amount, 0.0f, 1.0f))
        heardMix.setTargetValue (mix);
}

void PlateReverb::skipRamps() noexcept
{
    heardMix.setCurrentAndTargetValue (mix);
    onGain.jumpTo (enabled);

    if (! enabled && running)
        reset();
    running = enabled;
}

void PlateReverb::process (float& left, float& right) noexcept
{
    process (&left, &right, 1);
}

void PlateReverb::process (float* left, float* right, int count) noexcept
{
    if (predelayLine.empty())
        return;

    int i = 0;
    // a reverb switched off may finish its fade at any sample: those run one by one
    if (runsFit && enabled)
        for (; i + 1 < count; i += maxRun)
            processRun (left + i, right + i, std::min (maxRun, count - i));
    for (; i < count && running; ++i)
        processSample (left[i], right[i]);
}

namespace
{
// Runs of the reverb's lines with their memory in locals: the same steps as ReverbLine's, sample
// by sample over the run.
struct LineRun
{
    float* data;
    int mask, delay, writeIndex;
    float coefficient;

    explicit LineRun (ReverbLine& line) noexcept
        : data (line.buffer.data()), mask (line.mask), delay (line.delay), writeIndex (line.writeIndex), coefficient (line.coefficient) {}
    void end (ReverbLine& line) const noexcept { line.writeIndex = writeIndex; }

    float allpass (float x) noexcept
    {
        const auto e = data[(writeIndex - delay) & mask];
        const auto v = x - coefficient * e;
        data[writeIndex] = v;
        writeIndex = (writeIndex + 1) & mask;
        return v * coefficient + e;
    }
    float delayStep (float x) noexcept
    {
        data[writeIndex] = x;
        writeIndex = (writeIndex + 1) & mask;
        return data[(writeIndex - delay) & mask];
    }
    // allpass over a run in place and delayStep over a run, four samples at a time where the
    // delay reaches past the four written together
    void allpassRun (float* x, int count) noexcept
    {
        int i = 0;
        if (delay >= 4)
        {
            const Float4Sse c (coefficient);
            for (; i + 4 <= count; i += 4)
            {
                const auto e = fourAt ((writeIndex - delay) & mask);
                const auto v = Float4Sse::load (x + i) - c * e;
                storeFour (writeIndex, v);
                writeIndex = (writeIndex + 4) & mask;
                (v * c + e).store (x + i);
            }
        }
        for (; i < count; ++i)
            x[i] = allpass (x[i]);
    }
    void delayRun (const float* x, float* out, int count) noexcept
    {
        int i = 0;
        if (delay >= 5)
        {
            for (; i + 4 <= count; i += 4)
            {
                storeFour (writeIndex, Float4Sse::load (x + i));
                writeIndex = (writeIndex + 4) & mask;
                fourAt ((writeIndex - 3 - delay) & mask).store (out + i);
            }
        }
        for (; i < count; ++i)
            out[i] = delayStep (x[i]);
    }
    // writes only: the run's outputs were read beforehand
    void writeRun (const float* x, int count) noexcept
    {
        for (int i = 0; i < count; ++i)
        {
            data[writeIndex] = x[i];
            writeIndex = (writeIndex + 1) & mask;
        }
    }
    Float4Sse fourAt (int index) const noexcept
    {
        if (index + 3 <= mask)
            return Float4Sse::load (data + index);
        return _mm_setr_ps (data[index], data[(index + 1) & mask], data[(index + 2) & mask], data[(index + 3) & mask]);
    }
    void storeFour (int index, Float4Sse v) noexcept
    {
        if (index + 3 <= mask)
            return v.store (data + index);
        alignas (16) float lanes[4];
        v.store (lanes);
        for (int k = 0; k < 4; ++k)
            data[(index + k) & mask] = lanes[k];
    }

    // What processModulated reads at the `ahead`th sample of a run and the three after it (the
    // same steps lane by lane; the floor is exact), for modulations that keep every read before
    // the run's writes. Modulations past the run's end are read from the padding and never used.
    Float4Sse readModulatedFour (int ahead, const float* modulations) const noexcept
    {
        const auto written = _mm_add_epi32 (_mm_set1_epi32 (writeIndex + ahead), _mm_setr_epi32 (0, 1, 2, 3));
        return lanes::readRingFour (data, mask, written, Float4Sse ((float) delay) + Float4Sse::load (modulations));
    }
    // processModulated's allpass over a run in place, with the reads worked out beforehand.
    void allpassRead (float* x, const float* read, int count) noexcept
    {
        const Float4Sse c (coefficient);
        int i = 0;
        for (; i + 4 <= count; i += 4)
        {
            const auto e = Float4Sse::load (read + i);
            const auto v = Float4Sse::load (x + i) - c * e;
            storeFour (writeIndex, v);
            writeIndex = (writeIndex + 4) & mask;
            (v * c + e).store (x + i);
        }
        for (; i < count; ++i)
        {
            const auto v = x[i] - coefficient * read[i];
            data[writeIndex] = v;
            writeIndex = (writeIndex + 1) & mask;
            x[i] = v * coefficient + read[i];
        }
    }

    float processModulated (float x, float modulation) noexcept
    {
        const auto pos = (float) writeIndex - ((float) delay + modulation);
        const auto fl = std::floor (pos);
        const auto i = (int) fl & mask;
        const auto a = data[i];
        const auto b = data[(i + 1) & mask];
        const auto e = a + (b - a) * (pos - fl);
        const auto v = x - coefficient * e;
        data[writeIndex] = v;
        writeIndex = (writeIndex + 1) & mask;
        return v * coefficient + e;
    }
};
} // namespace

// The figure-eight's only way from one sample into the next tank is its output, read from the
// far end of each half's last line: over a run shorter than that line every output is already
// there, so each half runs the whole run on its own, and so does each stage before the tank.
void PlateReverb::processRun (float* left, float* right, int count) noexcept
{
    float d[maxRun], amount[maxRun], outputs[2][maxRun];
    alignas (16) float modulation[2][maxRun + 3];

    // predelay, bandwidth, the fade and the mix, their states in locals
    {
        auto* line = predelayLine.data();
        auto w = predelayWriteIndex;
        const auto back = predelaySamples, lineMask = predelayMask;
        auto state = bandwidthState;
        const auto c = bandwidthCoefficient;
        auto on = onGain;
        auto mixRamp = heardMix;
        for (int i = 0; i < count; ++i)
        {
            const auto fade = on.next();
            line[w] = (left[i] + right[i]) * 0.5f * fade;
            const auto a = line[(w - back) & lineMask];
            w = (w + 1) & lineMask;
            state += (a - state) * c;
            d[i] = state;
            amount[i] = mixRamp.getNextValue() * fade;
        }
        predelayWriteIndex = w;
        bandwidthState = state;
        onGain = on;
        heardMix = mixRamp;
    }

    for (auto& diffuser : inputDiffusers)
    {
        LineRun line (diffuser);
        line.allpassRun (d, count);
        line.end (diffuser);
    }

    const auto excursion = modulationExcursion * scale;
    const auto lfoStep = twoPi / (float) sampleRate;
    alignas (16) float turns[maxRun + 3];
    for (int i = 0; i < count; ++i)
    {
        lfoPhase += lfoStep; // 1 Hz
        if (lfoPhase >= twoPi)
            lfoPhase -= twoPi;
        turns[i] = lfoPhase * (1.0f / twoPi);
    }
    // the sines four samples at a time (the same steps lane by lane); the lanes past the run are
    // worked out and never read
    const int rounded = (count + 3) & ~3;
    std::fill (turns + count, turns + rounded, 0.0f);
    for (int i = 0; i < rounded; i += 4)
    {
        const auto t = Float4Sse::load (turns + i);
        (Float4Sse (excursion) * fastmath::sin2pi (t)).store (modulation[0] + i);
        (Float4Sse (excursion) * fastmath::sin2pi (t + Float4Sse (2.094f / twoPi))).store (modulation[1] + i);
    }

    // each half's outputs over the run, as its last line will give them
    for (size_t h = 0; h < tanks.size(); ++h)
    {
        const auto& line = tanks[h].delay2;
        for (int i = 0; i < count; ++i)
            outputs[h][i] = line.buffer[(size_t) ((line.writeIndex + i + 1 - line.delay) & line.mask)];
    }

    // Each half stage by stage over the run: every line but the last reaches further back than
    // the run, and the tank's outputs were read above, so only the damping runs sample by
    // sample, both halves in one loop beside the modulated allpasses.
    const auto g = decay, dampingNow = dampingCoefficient; // never reloaded after a line's store
    float through[2][maxRun];
    LineRun modulated[2] = { LineRun (tanks[0].modulatedAllpass), LineRun (tanks[1].modulatedAllpass) };
    for (size_t h = 0; h < 2; ++h)
    {
        auto& tank = tanks[h];
        auto* x = through[h];
        x[0] = d[0] + g * crossFeed[h];
        for (int i = 1; i < count; ++i)
            x[i] = d[i] + g * (outputs[1 - h][i - 1] * g);
        LineRun allpass (tank.allpass), delay1 (tank.delay1);
        allpass.allpassRun (x, count);
        delay1.delayRun (x, x, count);
        allpass.end (tank.allpass);
        delay1.end (tank.delay1);
    }
    float damped[2] = { tanks[0].dampingState, tanks[1].dampingState };
    const auto shortestReach = std::min (modulated[0].delay, modulated[1].delay) - excursion;
    if (shortestReach > (float) (count + 2))
    {
        // The modulated allpasses reach past the run as well: what they read comes first, four
        // samples at a time beside the damping, and what they write after it.
        float read[2][maxRun];
        int i = 0;
        for (; i + 4 <= count; i += 4)
        {
            for (size_t h = 0; h < 2; ++h)
                modulated[h].readModulatedFour (i, modulation[h] + i).store (read[h] + i);
            for (int k = i; k < i + 4; ++k)
                for (size_t h = 0; h < 2; ++h)
                {
                    damped[h] += (through[h][k] - damped[h]) * dampingNow;
                    through[h][k] = damped[h] * g;
                }
        }
        for (; i < count; ++i)
            for (size_t h = 0; h < 2; ++h)
            {
                read[h][i] = _mm_cvtss_f32 (modulated[h].readModulatedFour (i, modulation[h] + i).v);
                damped[h] += (through[h][i] - damped[h]) * dampingNow;
                through[h][i] = damped[h] * g;
            }
        for (size_t h = 0; h < 2; ++h)
            modulated[h].allpassRead (through[h], read[h], count);
    }
    else
    {
        for (int i = 0; i < count; ++i)
        {
            for (size_t h = 0; h < 2; ++h)
            {
                damped[h] += (through[h][i] - damped[h]) * dampingNow;
                through[h][i] = modulated[h].processModulated (damped[h] * g, modulation[h][i]);
            }
        }
    }
    for (size_t h = 0; h < 2; ++h)
    {
        auto& tank = tanks[h];
        tank.dampingState = damped[h];
        modulated[h].end (tank.modulatedAllpass);
        LineRun delay2 (tank.delay2);
        delay2.writeRun (through[h], count);
        delay2.end (tank.delay2);
    }
    crossFeed[1] = outputs[0][count - 1] * decay;
    crossFeed[0] = outputs[1][count - 1] * decay;

    // the taps as each sample read them, after its writes: where each tap's first read falls
    struct TapRun
    {
        const float* data;
        int mask, first;
        float sign;
    };
    const auto tapRuns = [this, count] (const std::array<Tap, 7>& taps)
    {
        std::array<TapRun, 7> runs;
        for (size_t k = 0; k < taps.size(); ++k)
        {
            const auto& t = taps[k];
            const auto& line = tanks[(size_t) t.tank].*(t.line);
            runs[k] = { line.buffer.data(), line.mask, line.writeIndex - count + 1 - t.offset, t.sign }; // the write index after sample 0
        }
        return runs;
    };
    const auto leftRuns = tapRuns (leftTaps), rightRuns = tapRuns (rightTaps);
    // four samples at a time, each lane summing its taps in the same order as one sample would
    const auto fourReads = [] (const TapRun& t, int i)
    {
        const auto index = (t.first + i) & t.mask;
        if (index + 3 <= t.mask)
            return Float4Sse::load (t.data + index);
        return Float4Sse (_mm_setr_ps (t.data[index], t.data[(index + 1) & t.mask], t.data[(index + 2) & t.mask],
                                       t.data[(index + 3) & t.mask]));
    };
    const auto wet = [&] (const std::array<TapRun, 7>& runs, int i, auto v)
    {
        using V = decltype (v);
        auto sum = V (0.0f);
        for (const auto& t : runs)
        {
            if constexpr (std::is_same_v<V, float>)
                sum += t.sign * t.data[(t.first + i) & t.mask];
            else
                sum += V (t.sign) * fourReads (t, i);
        }
        return sum;
    };
    const auto mixed = [&] (int i, auto v)
    {
        using V = decltype (v);
        const auto a = lanes::loadFrom<V> (amount + i);
        const auto wetLeft = wet (leftRuns, i, v);
        const auto wetRight = wet (rightRuns, i, v);
        lanes::storeTo (left + i, lanes::loadFrom<V> (left + i) * (V (1.0f) - a) + V (outputGain) * wetLeft * a);
        lanes::storeTo (right + i, lanes::loadFrom<V> (right + i) * (V (1.0f) - a) + V (outputGain) * wetRight * a);
    };
    lanes::inFours (count, mixed);
}

void PlateReverb::processSample (float& left, float& right) noexcept
{
    // The switch fades the input as well as the wet part, so a sound already playing enters
    // and leaves the tank without a step.
    const auto fade = onGain.next();
    predelayLine[(size_t) predelayWriteIndex] = (left + right) * 0.5f * fade;
    const auto a = predelayLine[(size_t) ((predelayWriteIndex - predelaySamples) & predelayMask)];
    predelayWriteIndex = (predelayWriteIndex + 1) & predelayMask;

    bandwidthState += (a - bandwidthState) * bandwidthCoefficient;
    auto d = bandwidthState;
    for (auto& diffuser : inputDiffusers)
        d = diffuser.allpass (d);

    lfoPhase += twoPi / (float) sampleRate; // 1 Hz
    if (lfoPhase >= twoPi)
        lfoPhase -= twoPi;
    const auto excursion = modulationExcursion * scale;
    const auto turns = lfoPhase * (1.0f / twoPi);
    const auto out0 = runTank (tanks[0], d + decay * crossFeed[0], excursion * fastmath::sin2pi (turns));
    const auto out1 = runTank (tanks[1], d + decay * crossFeed[1], excursion * fastmath::sin2pi (turns + 2.094f / twoPi));
    crossFeed[1] = out0 * decay;
    crossFeed[0] = out1 * decay;

    const auto wetLeft = sumTaps (leftTaps);
    const auto wetRight = sumTaps (rightTaps);
    const auto amount = heardMix.getNextValue() * fade;
    left = left * (1.0f - amount) + outputGain * wetLeft * amount;
    right = right * (1.0f - amount) + outputGain * wetRight * amount;

    if (! enabled && ! onGain.isFading())
    {
        // Faded out: clear the tank so that switching on again never replays an old tail.
        reset();
        running = false;
    }
}

float PlateReverb::runTank (ReverbTank& tank, float input, float modulation) noexcept
{
    const auto o = tank.delay1.delayStep (tank.allpass.allpass (input));
    tank.dampingState += (o - tank.dampingState) * dampingCoefficient;
    return tank.delay2.delayStep (tank.modulatedAllpass.processModulated (tank.dampingState * decay, modulation));
}

float PlateReverb::sumTaps (const std::array<Tap, 7>& taps) const noexcept
{
    auto sum = 0.0f;
    for (const auto& t : taps)
    {
        sum += t.sign * (tanks[(size_t) t.tank].*(t.line)).tap (t.offset);
    }
    return sum;
}
} // namespace veskand::dsp
