/*
 * Plays a preset through the instrument offline and reduces the result to numbers for level,
 * loudness, envelope, spectrum and pitch. renderPreset feeds the timed events of a Phrase to a
 * processor of its own, block by block, and collects a stereo Take; the measuring functions then
 * read that buffer, several of them through monoOf. They expect two channels at the fixed
 * sampleRate. measureEnvelope has to run before measurePitch, which picks its stretch of the note
 * from the EnvelopeShape. compareTakes runs several of these measurements on two takes and returns
 * the differences.
 */
#include "Listening.h"

#include "processor/VeskandAudioProcessor.h"
#include "support/AudioMeasure.h"

#include <juce_dsp/juce_dsp.h>

#include <algorithm>
#include <cmath>
#include <numeric>

namespace veskand::render
{
namespace
{
// An id the processor does not have is skipped silently. The value is given in the parameter's own
// units and converted, because setValueNotifyingHost takes the normalised range from 0 to 1.
void setParameter (VeskandAudioProcessor& p, const char* id, float plainValue)
{
    if (auto* parameter = p.apvts.getParameter (id))
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (plainValue));
}

// Summed in double so that a long take of small squares keeps its precision. An empty stretch
// gives 0, which dbOfPower turns into its floor.
double meanSquare (const float* x, int n)
{
    double sum = 0.0;
    for (int i = 0; i < n; ++i)
        sum += (double) x[i] * x[i];
    return n > 0 ? sum / n : 0.0;
}

// Silence has no logarithm, so it reads -300, the same value the formula reaches at 1.0e-30; there
// is no jump at the floor. The factor is 10 because the input is a power: 0.25 gives about -6 dB.
float dbOfPower (double power) { return power > 1.0e-30 ? (float) (10.0 * std::log10 (power)) : -300.0f; }

// The two stages of the K weighting at 48 kHz: a high shelf for the head, a high pass for the
// ear's loss of the lowest octave. Direct form I biquads.
struct Biquad
{
    // The coefficients come first so that a brace list can fill them in this order and leave the
    // history at zero. They are normalised to a leading denominator coefficient of 1.
    double b0, b1, b2, a1, a2, x1 = 0, x2 = 0, y1 = 0, y2 = 0;
    float process (float x)
    {
        const auto y = b0 * x + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2;
        // The older value moves on before the newer one overwrites it; in the other order x1 and
        // y1 would be lost. The history stays in double and only the returned sample is rounded to
        // float.
        x2 = x1;
        x1 = x;
        y2 = y1;
        y1 = y;
        return (float) y;
    }
};

// The filters are built anew on each call, so left and right do not share history and each starts
// from silence. The coefficients are tied to 48 kHz and would have to change together with
// sampleRate.
std::vector<float> kWeighted (const float* x, int n)
{
    Biquad shelf { 1.53512485958697, -2.69169618940638, 1.19839281085285, -1.69065929318241, 0.73248077421585 };
    Biquad highPass { 1.0, -2.0, 1.0, -1.99004745483398, 0.99007225036621 };
    std::vector<float> y ((size_t) n);
    for (int i = 0; i < n; ++i)
        y[(size_t) i] = highPass.process (shelf.process (x[i]));
    return y;
}

// Power spectrum averaged over half-overlapping windows of 2^order samples.
std::vector<double> averagedPower (const std::vector<float>& x, int order)
{
    const size_t size = (size_t) 1 << order;
    std::vector<double> power (size / 2, 0.0);
    int segments = 0;
    // Only whole windows are used. At order 13, one second of audio gives starts from 0 to 36864
    // in steps of 4096, ten windows in all, and its last 2944 samples are left out.
    for (size_t start = 0; start + size <= x.size(); start += size / 2)
    {
        const auto spectrum = veskand::test::magnitudeSpectrum (std::vector<float> (x.begin() + (long) start, x.begin() + (long) (start + size)), order);
        for (size_t k = 0; k < power.size(); ++k)
            power[k] += (double) spectrum[k] * spectrum[k];
        ++segments;
    }
    // Input shorter than one window would otherwise leave the spectrum at zero, so it is passed on
    // in one piece.
    if (segments == 0 && ! x.empty())
    {
        const auto spectrum = veskand::test::magnitudeSpectrum (x, order);
        for (size_t k = 0; k < power.size(); ++k)
            power[k] = (double) spectrum[k] * spectrum[k];
    }
    // These are sums over the windows, so they grow with the length of the input. measureSpectrum
    // uses them only as ratios, where that scale cancels out.
    return power;
}

double bandPower (const std::vector<double>& power, int order, double lowHz, double highHz)
{
    const auto binHz = sampleRate / (double) (1 << order);
    double sum = 0.0;
    // Bin 0 is left out to ignore DC. The upper edge is exclusive so that neighbouring bands do
    // not count a bin twice: at order 13 a bin is 5.86 Hz wide, and an edge at 80 Hz puts bin 13
    // (76.2 Hz) in the lower band and bin 14 (82.0 Hz) in the upper one.
    for (size_t k = 1; k < power.size(); ++k)
    {
        const auto hz = (double) k * binHz;
        if (hz >= lowHz && hz < highHz)
            sum += power[k];
    }
    return sum;
}
} // namespace

// The events of the phrase must be sorted by time, and options.blockSize must be above zero or the
// block loop would not advance.
Take renderPreset (const juce::XmlElement& preset, const Phrase& phrase, const RenderOptions& options)
{
    VeskandAudioProcessor p;
    p.applyPresetTree (preset);
    // Done after the preset is applied, so that the preset's own limiter setting does not win.
    // With options.limiter true nothing is forced and the preset decides.
    if (! options.limiter)
        setParameter (p, "limiterEnable", 0.0f);
    p.prepareToPlay (sampleRate, options.blockSize);
    // A macro of 0 is not sent at all, so it stays where the preset left it.
    for (int k = 0; k < 4; ++k)
        if (options.macros[(size_t) k] > 0.0f)
            p.setMacroValue (k, options.macros[(size_t) k], 1);

    const auto total = (int) std::ceil (phrase.lengthSeconds * sampleRate);
    Take take;
    take.audio.setSize (2, total);
    take.audio.clear();
    juce::AudioBuffer<float> block (2, options.blockSize);
    size_t next = 0;
    int lastStep = -1, lastNote = -1;
    for (int start = 0; start < total; start += options.blockSize)
    {
        const auto n = std::min (options.blockSize, total - start);
        juce::MidiBuffer midi;
        while (next < phrase.events.size())
        {
            // Events are placed to the sample inside their block. At 0.25 s the sample is 12000;
            // with blocks of 128 it belongs to the block starting at 11904, at offset 96. The
            // first event past the block ends the search, and next keeps its place for the
            // following block.
            const auto at = (int) std::llround (phrase.events[next].seconds * sampleRate);
            if (at >= start + n)
                break;
            midi.addEvent (phrase.events[next].message, std::max (0, at - start));
            ++next;
        }
        // The last block may be shorter than the others. The final argument keeps the memory
        // already allocated instead of asking for a new buffer.
        block.setSize (2, n, false, false, true);
        p.processBlock (block, midi);
        for (int ch = 0; ch < 2; ++ch)
            take.audio.copyFrom (ch, start, block, ch, 0, n);
        // the sequencer's step clock, and for the arpeggiator (which has no step position) every
        // new note it starts: a released gate or a change of note between two blocks
        const auto step = p.getCurrentStep();
        const auto note = p.getSequencedNote();
        if (step >= 0 && step != lastStep)
            ++take.stepsAdvanced;
        if (note >= 0 && note != lastNote)
            ++take.notesSequenced;
        // Remembered even when negative, so a gap separates two equal notes: readings of 48, 48,
        // -1, 48 over four blocks count as two notes, while 48 held without a gap counts as one.
        lastStep = step;
        lastNote = note;
    }
    p.releaseResources();
    return take;
}

std::vector<float> monoOf (const juce::AudioBuffer<float>& audio, double fromSeconds, double toSeconds)
{
    // The limits are applied in double, before the cast: the default end of 1.0e9 seconds is
    // 4.8e13 samples, far beyond an int. A start past the end of the take, or an end before the
    // start, gives an empty vector.
    const auto length = (double) audio.getNumSamples();
    const auto from = (int) juce::jlimit (0.0, length, fromSeconds * sampleRate);
    const auto to = (int) juce::jlimit ((double) from, length, toSeconds * sampleRate);
    std::vector<float> mono ((size_t) (to - from));
    for (int i = from; i < to; ++i)
        mono[(size_t) (i - from)] = 0.5f * (audio.getSample (0, i) + audio.getSample (1, i));
    return mono;
}

Levels measureLevels (const juce::AudioBuffer<float>& audio, double playingSeconds)
{
    Levels l;
    const auto n = audio.getNumSamples();
    float peak = 0.0f;
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < n; ++i)
        {
            const auto v = audio.getSample (ch, i);
            // One NaN or infinity anywhere makes this false for good. The flag is needed beside
            // the peak, because std::max keeps the old peak when the new value is a NaN.
            l.finite = l.finite && std::isfinite (v);
            peak = std::max (peak, std::abs (v));
        }
    l.peakDb = veskand::test::toDb (peak);
    l.dcLeft = veskand::test::dc (veskand::test::channel (audio, 0));
    l.dcRight = veskand::test::dc (veskand::test::channel (audio, 1));

    // the playing part and the first half second of its tail: what a listener hears as the phrase
    const auto playing = std::min (n, (int) ((playingSeconds + 0.5) * sampleRate));
    const auto* left = audio.getReadPointer (0);
    const auto* right = audio.getReadPointer (1);
    // Peak and DC cover the whole take, but from here on only the playing stretch counts, so a
    // long tail does not lower the level. The two channels are averaged as powers.
    l.rmsDb = dbOfPower (0.5 * (meanSquare (left, playing) + meanSquare (right, playing)));

    double mid = 0.0, side = 0.0;
    for (int i = 0; i < playing; ++i)
    {
        // Mid is half the sum and side half the difference of the channels, hence 0.25 on the
        // squares. A signal in one channel only gives equal mid and side, which reads 0 dB.
        mid += 0.25 * (double) (left[i] + right[i]) * (left[i] + right[i]);
        side += 0.25 * (double) (left[i] - right[i]) * (left[i] - right[i]);
    }
    // Identical channels have no side and reach the -300 floor of dbOfPower; with no mid the value
    // is -200, which avoids a division by zero.
    l.sideToMidDb = mid > 0.0 ? dbOfPower (side / mid) : -200.0f;

    // Gated loudness over 400 ms blocks every 100 ms: an absolute gate at -70 and a relative one
    // 10 LU under the ungated mean, so pauses and tails do not pull a phrase down.
    const auto kLeft = kWeighted (left, playing);
    const auto kRight = kWeighted (right, playing);
    const auto blockLength = (int) (0.4 * sampleRate), hop = (int) (0.1 * sampleRate);
    std::vector<double> blocks;
    // The weighted powers of both channels are added, not averaged. Audio shorter than 400 ms
    // yields no block, and the loudness then stays at its default of -200.
    for (int start = 0; start + blockLength <= playing; start += hop)
        blocks.push_back (meanSquare (kLeft.data() + start, blockLength) + meanSquare (kRight.data() + start, blockLength));
    const auto loudnessOf = [] (double power) { return -0.691 + 10.0 * std::log10 (std::max (power, 1.0e-30)); };
    double sum = 0.0;
    int count = 0;
    for (auto b : blocks)
        if (loudnessOf (b) > -70.0)
        {
            sum += b;
            ++count;
        }
    if (count > 0)
    {
        // The mean is taken over powers and only then turned into a level. With as many blocks at
        // -20 as at -40, the first mean is about -23 and the gate about -33, so the quiet half
        // drops out and the result is -20.
        const auto relativeGate = loudnessOf (sum / count) - 10.0;
        sum = 0.0;
        count = 0;
        for (auto b : blocks)
            if (loudnessOf (b) > -70.0 && loudnessOf (b) > relativeGate)
            {
                sum += b;
                ++count;
            }
        l.loudness = count > 0 ? (float) loudnessOf (sum / count) : -200.0f;
    }
    return l;
}

// Expects a take rendered with the limiter off, since the share is about peaks the limiter would
// otherwise have reduced. Near-silent windows, with a peak of 1.0e-4 (-80 dB) or less, are left
// out of both counts: 400 windows with 100 silent and 30 over the ceiling give 30 / 300 = 0.1.
float shareOverCeiling (const juce::AudioBuffer<float>& unlimited, float ceilingDb)
{
    const auto ceiling = std::pow (10.0f, ceilingDb / 20.0f);
    const auto window = (int) (0.01 * sampleRate);
    int over = 0, windows = 0;
    for (int start = 0; start + window <= unlimited.getNumSamples(); start += window)
    {
        const auto peak = std::max (unlimited.getMagnitude (0, start, window), unlimited.getMagnitude (1, start, window));
        if (peak > 1.0e-4f)
        {
            ++windows;
            over += peak > ceiling ? 1 : 0;
        }
    }
    return windows > 0 ? (float) over / (float) windows : 0.0f;
}

std::vector<float> levelEnvelopeDb (const std::vector<float>& mono, double windowSeconds)
{
    // At least one sample, because a window of zero would keep the loop below from advancing.
    // Windows do not overlap, so entry i starts at i times the window length, and an incomplete
    // last window is dropped.
    const auto window = std::max (1, (int) (windowSeconds * sampleRate));
    std::vector<float> env;
    for (size_t start = 0; start + (size_t) window <= mono.size(); start += (size_t) window)
        env.push_back (dbOfPower (meanSquare (mono.data() + start, window)));
    return env;
}

int countOnsets (const std::vector<float>& mono)
{
    // 30 ms windows every 5 ms: long enough for a whole period of the lowest notes, so a bass
    // reads as one level per note and not as the ripple of its own waveform
    const auto window = (int) (0.03 * sampleRate), hop = (int) (0.005 * sampleRate);
    std::vector<float> env;
    for (size_t start = 0; start + (size_t) window <= mono.size(); start += (size_t) hop)
        env.push_back (dbOfPower (meanSquare (mono.data() + start, window)));
    // Starts high enough that the first rise can count without waiting for the minimum gap.
    int onsets = 0, sinceLast = 100;
    for (size_t i = 10; i < env.size(); ++i)
    {
        ++sinceLast;
        // The quietest of the windows 30 to 50 ms back. The nearest of them ends where window i
        // starts, so the new note does not leak into the level it is compared with.
        const auto before = *std::min_element (env.begin() + (long) i - 10, env.begin() + (long) i - 5);
        // A start must be above -50 dB, have risen by more than 6 dB and come at least 13 hops (65
        // ms) after the last one. That gap keeps one attack, which stays above its past for
        // several windows, from counting repeatedly.
        if (env[i] > -50.0f && env[i] - before > 6.0f && sinceLast > 12)
        {
            ++onsets;
            sinceLast = 0;
        }
    }
    return onsets;
}

// Times are counted from the start of the buffer, so the note must start at 0 s. releaseSeconds
// has to be at least one 5 ms window, since the last reading is taken one window before it.
EnvelopeShape measureEnvelope (const juce::AudioBuffer<float>& audio, double releaseSeconds)
{
    EnvelopeShape e;
    const auto window = 0.005;
    const auto env = levelEnvelopeDb (monoOf (audio), window);
    if (env.empty())
        return e;
    const auto held = std::min (env.size(), (size_t) (releaseSeconds / window));
    // Only the held part is searched, so a swell in the tail cannot become the reference. At least
    // one window is searched, even for a very short hold.
    const auto loudest = (size_t) (std::max_element (env.begin(), env.begin() + (long) std::max<size_t> (held, 1)) - env.begin());
    const auto top = env[loudest];
    e.peakAtMs = (float) (loudest * window * 1000.0);
    // The loudest window itself passes the test, so the search ends there at the latest.
    for (size_t i = 0; i <= loudest; ++i)
        if (env[i] >= top - 3.0f)
        {
            e.attackMs = (float) (i * window * 1000.0);
            break;
        }
    const double times[] = { 0.1, 0.3, 1.0, releaseSeconds - window };
    for (size_t k = 0; k < 4; ++k)
    {
        // Times past the end read the last window. If the release comes before 1.0 s, the third
        // reading already lies in the tail.
        const auto i = std::min (env.size() - 1, (size_t) (times[k] / window));
        e.levelsDb[k] = env[i] - top;
    }
    const auto releaseIndex = std::min (env.size() - 1, (size_t) (releaseSeconds / window));
    // The target is not set below -90 dB, so a quiet note is not asked to fall into numerical
    // silence: a release at -20 aims for -50, one at -70 aims for -90 instead of -100.
    const auto target = std::max (env[releaseIndex] - 30.0f, -90.0f);
    for (size_t i = releaseIndex; i < env.size(); ++i)
        if (env[i] < target)
        {
            e.releaseMs = (float) ((double) (i - releaseIndex) * window * 1000.0);
            break;
        }
    return e;
}

SpectrumShape measureSpectrum (const std::vector<float>& mono)
{
    SpectrumShape s;
    constexpr int order = 13;
    const auto power = averagedPower (mono, order);
    const auto total = bandPower (power, order, 20.0, 20000.0);
    // Silence returns the defaults with an empty octavesDb, so compareTakes finds no octave bands
    // to compare.
    if (total <= 0.0)
        return s;
    // centroid of the magnitude spectrum: closer to heard brightness than the power centroid,
    // which a strong fundamental pins to the note
    const auto binHz = sampleRate / (double) (1 << order);
    double weighted = 0.0, magnitude = 0.0;
    for (size_t k = 1; k < power.size(); ++k)
        if ((double) k * binHz >= 20.0 && (double) k * binHz < 20000.0)
        {
            weighted += (double) k * binHz * std::sqrt (power[k]);
            magnitude += std::sqrt (power[k]);
        }
    s.centroidHz = magnitude > 0.0 ? (float) (weighted / magnitude) : 0.0f;
    // The outer edges match the range of total, so the powers of the four bands add up to it.
    const double edges[] = { 20.0, 80.0, 300.0, 3000.0, 20000.0 };
    for (size_t b = 0; b < 4; ++b)
        s.bandsDb[b] = dbOfPower (bandPower (power, order, edges[b], edges[b + 1]) / total);
    // Nine bands, centred from 31.25 Hz to 8 kHz, each reaching half an octave to both sides. The
    // last ends near 11.3 kHz; what lies above counts in total only.
    for (double hz = 31.25; hz < 16000.0; hz *= 2.0)
        s.octavesDb.push_back (dbOfPower (bandPower (power, order, hz / std::sqrt (2.0), hz * std::sqrt (2.0)) / total));
    return s;
}

namespace
{
// Magnitude spectrum of a Hann-windowed stretch zero-padded to 2^16 points: fine enough to read
// a partial's frequency to a cent or two after a parabolic refinement.
std::vector<float> paddedSpectrum (const std::vector<float>& x, int order)
{
    const auto size = (size_t) 1 << order;
    // The transform works in place and needs a buffer of twice its size, though only the first
    // half holds input.
    std::vector<float> data (size * 2, 0.0f);
    // The window spans the samples there are and not the padded length, so both ends fade to zero
    // before the padding begins. Input beyond the transform size is ignored.
    const auto n = std::min (x.size(), size);
    for (size_t i = 0; i < n; ++i)
        data[i] = x[i] * (float) (0.5 - 0.5 * std::cos (juce::MathConstants<double>::twoPi * (double) i / (double) (n - 1)));
    juce::dsp::FFT fft (order);
    fft.performFrequencyOnlyForwardTransform (data.data());
    data.resize (size / 2);
    return data;
}

// The loudest partial between lowHz and highHz, refined by a parabola through the log magnitudes
// around its bin; its magnitude goes to level.
double partialHz (const std::vector<float>& spectrum, int order, double lowHz, double highHz, float& level)
{
    const auto binHz = sampleRate / (double) (1 << order);
    // These limits keep a bin on either side of best inside the spectrum for the refinement below.
    const auto lo = std::max<size_t> (2, (size_t) (lowHz / binHz)), hi = std::min (spectrum.size() - 2, (size_t) (highHz / binHz) + 1);
    size_t best = lo;
    for (size_t k = lo; k <= hi; ++k)
        if (spectrum[k] > spectrum[best])
            best = k;
    level = spectrum[best];
    if (level <= 0.0f)
        return 0.0;
    const auto a = std::log (std::max (spectrum[best - 1], 1.0e-12f)), b = std::log (spectrum[best]),
               c = std::log (std::max (spectrum[best + 1], 1.0e-12f));
    // The offset of the parabola's top from the middle bin: logs of 0, 1 and 0.5 give 0.5 * -0.5 /
    // -1.5, or 0.17 of a bin upwards. Three equal values divide zero by zero, and the bin itself
    // is used.
    const auto shift = 0.5 * (a - c) / (a - 2.0 * b + c);
    return ((double) best + (std::isfinite (shift) ? shift : 0.0)) * binHz;
}
} // namespace

PitchReading measurePitch (const juce::AudioBuffer<float>& audio, int note, const EnvelopeShape& envelope, double releaseSeconds)
{
    // the steadiest stretch the note offers: past its attack (and any pitch drop in it) for a held
    // sound, right at its peak for a decaying one
    const auto sustained = envelope.levelsDb[1] > -12.0f;
    // A fast attack on a held note gives the stretch from 0.2 to 1.0 s; an attack of 400 ms moves
    // it to 0.42 to 1.22 s. The end is cut at the release, so the tail is not read.
    const auto from = std::max (sustained ? 0.2 : 0.02, envelope.attackMs / 1000.0 + 0.02);
    const auto to = std::min (releaseSeconds, from + (sustained ? 0.8 : 0.25));
    const auto mono = monoOf (audio, from, to);
    PitchReading r;
    const auto expected = 440.0 * std::pow (2.0, (note - 69) / 12.0);
    const auto centsFromNote = [expected] (double hz, int& octaves)
    {
        // Rounding to the nearest octave first keeps the cents within 600 either way. For note 69
        // (440 Hz), a reading of 225 Hz gives -1 octave and about +39 cents.
        const auto semitones = 12.0 * std::log2 (hz / expected);
        octaves = (int) std::lround (semitones / 12.0);
        return (semitones - 12.0 * octaves) * 100.0;
    };
    r.hz = veskand::test::estimatePitchHz (mono, sampleRate, 20.0, 2500.0);
    if (r.hz > 0.0)
        r.cents = centsFromNote (r.hz, r.octaves);

    // the tuning of the strongest partial within 60 cents of the note, of its octave below or of its
    // octave above: precise where the period of a rich, sub-heavy or sweeping wave fools the correlation
    constexpr int order = 16;
    const auto spectrum = paddedSpectrum (mono, order);
    float loudest = 0.0f;
    for (const auto harmonic : { 0.5, 1.0, 2.0 })
    {
        const auto centre = harmonic * expected, width = std::exp2 (60.0 / 1200.0);
        float level = 0.0f;
        const auto hz = partialHz (spectrum, order, centre / width, centre * width, level);
        if (hz > 0.0 && level > loudest)
        {
            loudest = level;
            r.partialHz = hz;
            // Measured against its own harmonic, so the tuning compares directly with the note's
            // whichever of the three wins.
            r.partialCents = 1200.0 * std::log2 (hz / centre);
        }
    }
    return r;
}

float MacroEffect::largest() const
{
    // The divisors bring the units to a common scale: 10 percent of centroid, 2 dB of width or 5
    // cents of pitch weigh as much as 1 dB. timeShapeDb and spectrumDb need no abs, as
    // compareTakes builds them from absolute values.
    return std::max ({ std::abs (levelDb), timeShapeDb, spectrumDb, std::abs (centroidPercent) / 10.0f, std::abs (widthDb) / 2.0f,
                       std::abs (pitchMovementCents) / 5.0f });
}

namespace
{
// How much the pitch wanders over a take: the spread in cents of the pitch of 50 ms windows
// around their median (vibrato, drift, glides).
float pitchSpreadCents (const std::vector<float>& mono)
{
    const auto window = (size_t) (0.05 * sampleRate);
    std::vector<double> cents;
    for (size_t start = 0; start + window <= mono.size(); start += window)
    {
        const std::vector<float> part (mono.begin() + (long) start, mono.begin() + (long) (start + window));
        if (veskand::test::rms (part) < 1.0e-3f)
            continue;
        const auto hz = veskand::test::estimatePitchHz (part, sampleRate, 60.0, 2000.0);
        // Cents relative to 1 Hz; the reference cancels out because only distances from the median
        // are used.
        if (hz > 0.0)
            cents.push_back (1200.0 * std::log2 (hz));
    }
    // Fewer than three pitched windows say nothing about movement and count as steady.
    if (cents.size() < 3)
        return 0.0f;
    auto sorted = cents;
    std::sort (sorted.begin(), sorted.end());
    const auto median = sorted[sorted.size() / 2];
    double spread = 0.0;
    for (auto c : cents)
        spread += std::min (100.0, std::abs (c - median)); // octave slips of the estimator count as one semitone
    return (float) (spread / (double) cents.size());
}
} // namespace

MacroEffect compareTakes (const juce::AudioBuffer<float>& rest, const juce::AudioBuffer<float>& moved, double toSeconds)
{
    MacroEffect m;
    const auto a = monoOf (rest, 0.0, toSeconds), b = monoOf (moved, 0.0, toSeconds);
    const auto envA = levelEnvelopeDb (a, 0.05), envB = levelEnvelopeDb (b, 0.05);
    double shift = 0.0, shape = 0.0;
    int counted = 0;
    for (size_t i = 0; i < std::min (envA.size(), envB.size()); ++i)
        if (std::max (envA[i], envB[i]) > -80.0f)
        {
            // The floor of -100 limits what silence can add: a window going from -300 to -20
            // counts as 80 dB. Opposite changes cancel in shift but not in shape, so +6 and -6
            // give a level change of 0 and a time shape of 6.
            const auto d = std::max (envB[i], -100.0f) - std::max (envA[i], -100.0f);
            shift += d;
            shape += std::abs (d);
            ++counted;
        }
    if (counted > 0)
    {
        m.levelDb = (float) (shift / counted);
        m.timeShapeDb = (float) (shape / counted);
    }
    const auto sa = measureSpectrum (a), sb = measureSpectrum (b);
    // A band counts if it is above -40 dB in either take, so one that appears or vanishes is seen.
    // The -60 floor bounds the change: from -200 to -30 reads as 30 dB.
    for (size_t k = 0; k < std::min (sa.octavesDb.size(), sb.octavesDb.size()); ++k)
        if (std::max (sa.octavesDb[k], sb.octavesDb[k]) > -40.0f)
            m.spectrumDb = std::max (m.spectrumDb, std::abs (std::max (sb.octavesDb[k], -60.0f) - std::max (sa.octavesDb[k], -60.0f)));
    if (sa.centroidHz > 0.0f)
        m.centroidPercent = (sb.centroidHz / sa.centroidHz - 1.0f) * 100.0f;
    // Both takes should play the same phrase: the steps of its melody add to the spread too, and
    // the subtraction is there to take them out.
    m.pitchMovementCents = pitchSpreadCents (b) - pitchSpreadCents (a);
    // Below -40 dB a take is treated as mono. Without this floor, a trace of side signal in a mono
    // sound would read as a change of hundreds of dB.
    const auto widthA = std::max (-40.0f, measureLevels (rest, toSeconds).sideToMidDb);
    const auto widthB = std::max (-40.0f, measureLevels (moved, toSeconds).sideToMidDb);
    m.widthDb = widthB - widthA;
    return m;
}

juce::String noteName (int note)
{
    static const char* names[] = { "C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B" };
    // Note 60 gives C4 and 61 gives C#4. The second remainder keeps the index in range for
    // negative notes.
    return juce::String (names[((note % 12) + 12) % 12]) + juce::String (note / 12 - 1);
}
} // namespace veskand::render
