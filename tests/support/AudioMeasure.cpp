/*
 * Turns blocks of float samples into single figures a test can hold against a limit, and makes the
 * sine and noise to feed them. The functions are free and share no state, so a result depends on
 * the arguments alone. The spectral ones go through magnitudeSpectrum, whose result must be read
 * with the sample rate and order it was made with, because binOf maps hertz to bins from those
 * two. Spectrum magnitudes are not scaled for transform length or window: band levels compare
 * between spectra of the same order, while ratios such as thdDb's cancel the scale.
 */
#include "support/AudioMeasure.h"

#include <juce_dsp/juce_dsp.h>

#include <cmath>
#include <numeric>

namespace veskand::test
{
Samples channel (const juce::AudioBuffer<float>& buffer, int ch, int start, int count)
{
    // A negative count means up to the end: with 1000 samples and start 200, 800 are copied. The
    // caller keeps start + count inside the buffer.
    if (count < 0)
        count = buffer.getNumSamples() - start;
    const auto* data = buffer.getReadPointer (ch);
    return Samples (data + start, data + start + count);
}

float peak (const Samples& x)
{
    float p = 0.0f;
    for (auto v : x)
        p = std::max (p, std::abs (v));
    return p;
}

float rms (const Samples& x)
{
    if (x.empty())
        return 0.0f;
    // Summed in double, so the small squares of a long block are not lost against a large running
    // total.
    double sum = 0.0;
    for (auto v : x)
        sum += (double) v * v;
    return (float) std::sqrt (sum / (double) x.size());
}

float dc (const Samples& x)
{
    if (x.empty())
        return 0.0f;
    return (float) (std::accumulate (x.begin(), x.end(), 0.0) / (double) x.size());
}

// The floor of -200 keeps silence finite, so levels can still be subtracted and compared. A gain
// of 0.5 gives about -6.02.
float toDb (float gain) { return gain > 0.0f ? 20.0f * std::log10 (gain) : -200.0f; }

bool allFinite (const Samples& x)
{
    for (auto v : x)
        if (! std::isfinite (v))
            return false;
    return true;
}

double estimatePitchHz (const Samples& x, double sampleRate, double minHz, double maxHz)
{
    // The search range as periods in samples: at 48000 Hz, 20 to 5000 Hz becomes lags 9 to 2400.
    // The longest lag is also held to half the block, so a short block cannot find low pitches.
    const int minLag = std::max (2, (int) std::floor (sampleRate / maxHz));
    const int maxLag = std::min ((int) x.size() / 2, (int) std::ceil (sampleRate / minHz));
    if (maxLag <= minLag + 2)
        return 0.0;
    const auto mean = dc (x);
    // Every lag sums the same n products, so the sums compare without being normalised. The
    // furthest sample read is n - 1 + maxLag + 1, the last of the block.
    const int n = (int) x.size() - maxLag - 1; // the lags run up to maxLag + 1
    std::vector<double> r ((size_t) maxLag + 2, 0.0);
    double r0 = 0.0;
    for (int i = 0; i < n; ++i)
        r0 += (double) (x[(size_t) i] - mean) * (x[(size_t) i] - mean);
    for (int lag = minLag; lag <= maxLag + 1 && lag < (int) r.size(); ++lag)
    {
        double sum = 0.0;
        for (int i = 0; i < n; ++i)
            sum += (double) (x[(size_t) i] - mean) * (x[(size_t) (i + lag)] - mean);
        r[(size_t) lag] = sum;
    }
    // the first lag whose correlation comes close to the best one: the fundamental, not a multiple
    double best = 0.0;
    for (int lag = minLag; lag <= maxLag; ++lag)
        best = std::max (best, r[(size_t) lag]);
    if (best <= 0.0 || r0 <= 0.0)
        return 0.0;
    int chosen = -1;
    // A tone correlates about as well at two or three periods as at one: 440 Hz at 48000 Hz peaks
    // near lags 109, 218 and 327. Taking the first within 90% of the best gives 109. The
    // comparison with both neighbours keeps the search from stopping on the slope before the peak.
    for (int lag = minLag + 1; lag < maxLag; ++lag)
        if (r[(size_t) lag] >= 0.9 * best && r[(size_t) lag] >= r[(size_t) lag - 1] && r[(size_t) lag] >= r[(size_t) lag + 1])
        {
            chosen = lag;
            break;
        }
    if (chosen < 0)
        return 0.0;
    const double a = r[(size_t) chosen - 1], b = r[(size_t) chosen], c = r[(size_t) chosen + 1];
    const double denominator = a - 2.0 * b + c;
    // The top of the parabola through the three points, as a shift from the chosen lag. With a =
    // 8, b = 10, c = 9 the denominator is -3 and the shift 0.17, towards the higher neighbour.
    // Three equal points leave the lag as it is.
    const double offset = denominator != 0.0 ? 0.5 * (a - c) / denominator : 0.0;
    return sampleRate / ((double) chosen + offset);
}

double zeroCrossingHz (const Samples& x, double sampleRate)
{
    const auto mean = dc (x);
    double first = -1.0, last = -1.0;
    int crossings = 0;
    for (size_t i = 1; i < x.size(); ++i)
    {
        const double a = x[i - 1] - mean, b = x[i] - mean;
        // Upward crossings only, one per period of a clean tone. The strict test on a and the
        // loose one on b count a sample lying exactly on the mean once, and keep a - b from being
        // zero.
        if (a < 0.0 && b >= 0.0)
        {
            const double t = (double) (i - 1) + a / (a - b); // linear interpolation of the crossing
            // The first crossing only opens the span, so crossings counts whole periods: 11
            // crossings make 10 periods between first and last.
            if (first < 0.0)
                first = t;
            else
                ++crossings;
            last = t;
        }
    }
    if (crossings < 1 || last <= first)
        return 0.0;
    return sampleRate * crossings / (last - first);
}

// An octave up is 1200 and a pitch below the reference is negative. Both frequencies must be above
// zero.
double centsBetween (double hz, double referenceHz) { return 1200.0 * std::log2 (hz / referenceHz); }

Samples magnitudeSpectrum (const Samples& x, int order)
{
    const int size = 1 << order;
    // JUCE's frequency-only transform works in place and needs room for twice the transform size.
    std::vector<float> data ((size_t) size * 2, 0.0f);
    // A shorter block is padded with zeros, but the window still spans the full size: the block
    // needs 2^order samples to be faded out at its end as well.
    const int n = std::min (size, (int) x.size());
    for (int i = 0; i < n; ++i)
    {
        const double t = (double) i / (double) (size - 1);
        const double w = 0.35875 - 0.48829 * std::cos (2 * juce::MathConstants<double>::pi * t)
                       + 0.14128 * std::cos (4 * juce::MathConstants<double>::pi * t)
                       - 0.01168 * std::cos (6 * juce::MathConstants<double>::pi * t);
        data[(size_t) i] = (float) (x[(size_t) i] * w);
    }
    juce::dsp::FFT fft (order);
    fft.performFrequencyOnlyForwardTransform (data.data());
    return Samples (data.begin(), data.begin() + size / 2);
}

namespace
{
// Sums the squared magnitudes from one bin to another, both included, clipped to the spectrum. A
// range wholly outside gives 0, which the callers must catch before taking a logarithm.
double binEnergy (const Samples& spectrum, int from, int to)
{
    double e = 0.0;
    for (int k = std::max (0, from); k <= std::min ((int) spectrum.size() - 1, to); ++k)
        e += (double) spectrum[(size_t) k] * spectrum[(size_t) k];
    return e;
}

// The bin as a fraction, for the caller to round or cut: 1000 Hz at 48000 Hz and order 10 is
// 21.33.
double binOf (double hz, double sampleRate, int order) { return hz * (double) (1 << order) / sampleRate; }
} // namespace

float bandEnergyDb (const Samples& spectrum, double sampleRate, int order, double hz, int halfWidthBins)
{
    const auto centre = (int) std::lround (binOf (hz, sampleRate, order));
    const auto e = binEnergy (spectrum, centre - halfWidthBins, centre + halfWidthBins);
    return e > 0.0 ? (float) (10.0 * std::log10 (e)) : -300.0f;
}

float thdDb (const Samples& x, double sampleRate, double f0, int maxHarmonic)
{
    int order = 10;
    // Picks the largest power of two that fits the block, up to 2^18: 48000 samples give order 15,
    // which is 32768. Below 2048 samples it stays at 10.
    while ((1 << (order + 1)) <= (int) x.size() && order < 18)
        ++order;
    const auto spectrum = magnitudeSpectrum (x, order);
    const auto fundamental = binEnergy (spectrum, (int) binOf (f0, sampleRate, order) - 4, (int) binOf (f0, sampleRate, order) + 4);
    double harmonics = 0.0;
    // Harmonics at or above half the sample rate are left out, as they would fold back: for 5000
    // Hz at 48000 Hz the sum ends at the fourth.
    for (int h = 2; h <= maxHarmonic && h * f0 < sampleRate * 0.5; ++h)
    {
        const auto centre = (int) std::lround (binOf (h * f0, sampleRate, order));
        harmonics += binEnergy (spectrum, centre - 4, centre + 4);
    }
    if (fundamental <= 0.0)
        return 0.0f;
    // The lower bound keeps the logarithm finite when no harmonic is found. Harmonics of 1%
    // amplitude hold 0.0001 of the energy and read -40 dB.
    return (float) (10.0 * std::log10 (std::max (harmonics, 1.0e-30) / fundamental));
}

float nonHarmonicEnergyDb (const Samples& x, double sampleRate, double f0, double limitHz)
{
    int order = 10;
    while ((1 << (order + 1)) <= (int) x.size() && order < 18)
        ++order;
    const auto spectrum = magnitudeSpectrum (x, order);
    const double binHz = sampleRate / (double) (1 << order);
    const int guard = 4; // the window's main lobe
    double wanted = 0.0, unwanted = 0.0;
    const int lastBin = std::min ((int) spectrum.size() - 1, (int) (limitHz / binHz));
    // Starts above the lowest bins, where a DC offset spreads through the window.
    for (int k = guard; k <= lastBin; ++k)
    {
        const double hz = k * binHz;
        const double harmonic = std::round (hz / f0);
        // At order 15 and 48000 Hz a bin is 1.46 Hz, so the guard is 5.9 Hz: with f0 at 440, 1322
        // Hz belongs to the third harmonic and 1400 Hz is unwanted. If f0 is 8 bins or less, the
        // guards of neighbouring harmonics meet and hardly anything counts as unwanted.
        const bool nearHarmonic = harmonic >= 1.0 && std::abs (hz - harmonic * f0) <= guard * binHz;
        const double e = (double) spectrum[(size_t) k] * spectrum[(size_t) k];
        (nearHarmonic ? wanted : unwanted) += e;
    }
    if (wanted <= 0.0)
        return 0.0f;
    return (float) (10.0 * std::log10 (std::max (unwanted, 1.0e-30) / wanted));
}

float clickMetric (const Samples& x, double sampleRate, double highPassHz)
{
    // one-pole high pass of the first difference
    const double a = std::exp (-2.0 * juce::MathConstants<double>::pi * highPassHz / sampleRate);
    // Starting from the first sample keeps a constant offset from looking like a step at the
    // start.
    double previousInput = 0.0, previousOutput = 0.0, previousSample = x.empty() ? 0.0 : x[0];
    float worst = 0.0f;
    for (size_t i = 1; i < x.size(); ++i)
    {
        const double difference = x[i] - previousSample;
        previousSample = x[i];
        const double y = a * (previousOutput + difference - previousInput);
        previousInput = difference;
        previousOutput = y;
        if (i > 16) // skip the filter's own start
            worst = std::max (worst, (float) std::abs (y));
    }
    return worst;
}

float octaveBandLevelDb (const Samples& x, double sampleRate, double hz)
{
    int order = 10;
    while ((1 << (order + 1)) <= (int) x.size() && order < 18)
        ++order;
    const auto spectrum = magnitudeSpectrum (x, order);
    const int lo = (int) binOf (hz / std::sqrt (2.0), sampleRate, order);
    const int hi = (int) binOf (hz * std::sqrt (2.0), sampleRate, order);
    // Dividing by the number of bins gives the mean power per bin, so white noise reads the same
    // in every octave although higher octaves hold more bins.
    const auto e = binEnergy (spectrum, lo, hi) / std::max (1, hi - lo + 1);
    return e > 0.0 ? (float) (10.0 * std::log10 (e)) : -300.0f;
}

namespace
{
// Welch average of the squared magnitude spectra of half-overlapping segments.
std::vector<double> averagedPowerSpectrum (const Samples& x, int order)
{
    const size_t size = (size_t) 1 << order;
    std::vector<double> power (size / 2, 0.0);
    int segments = 0;
    // For order 16, a block of 2^17 samples gives three segments, starting at 0, 32768 and 65536.
    // A tail too short for a segment is left out, and a block shorter than one leaves every bin at
    // zero.
    for (size_t start = 0; start + size <= x.size(); start += size / 2)
    {
        const auto spectrum = magnitudeSpectrum (Samples (x.begin() + (long) start, x.begin() + (long) (start + size)), order);
        for (size_t k = 0; k < power.size(); ++k)
            power[k] += (double) spectrum[k] * spectrum[k];
        ++segments;
    }
    for (auto& p : power)
        p /= std::max (1, segments);
    return power;
}

float bandLevelDb (const std::vector<double>& power, double sampleRate, int order, double hz)
{
    // Clipped before the bins are counted, so a band reaching past the spectrum is averaged over
    // the part inside it.
    const int lo = std::max (0, (int) binOf (hz / std::sqrt (2.0), sampleRate, order));
    const int hi = std::min ((int) power.size() - 1, (int) binOf (hz * std::sqrt (2.0), sampleRate, order));
    double e = 0.0;
    for (int k = lo; k <= hi; ++k)
        e += power[(size_t) k];
    e /= std::max (1, hi - lo + 1);
    return e > 0.0 ? (float) (10.0 * std::log10 (e)) : -300.0f;
}
} // namespace

float averagedOctaveBandLevelDb (const Samples& x, double sampleRate, double hz, int segmentOrder)
{
    return bandLevelDb (averagedPowerSpectrum (x, segmentOrder), sampleRate, segmentOrder, hz);
}

float spectralSlopeDbPerOctave (const Samples& x, double sampleRate, double lowHz, double highHz, int segmentOrder)
{
    const auto power = averagedPowerSpectrum (x, segmentOrder);
    double n = 0.0, sx = 0.0, sy = 0.0, sxx = 0.0, sxy = 0.0;
    // The small margin on highHz lets the last octave in despite rounding. From 100 to 800 Hz the
    // fit has four points, at octaves 0 to 3.
    for (double hz = lowHz, octave = 0.0; hz <= highHz * 1.0001; hz *= 2.0, octave += 1.0)
    {
        const double level = bandLevelDb (power, sampleRate, segmentOrder, hz);
        n += 1.0;
        sx += octave;
        sy += level;
        sxx += octave * octave;
        sxy += octave * level;
    }
    const double denominator = n * sxx - sx * sx;
    // A single band leaves the denominator at zero, as no line can be fitted, and the slope is
    // given as 0.
    return denominator > 0.0 ? (float) ((n * sxy - sx * sy) / denominator) : 0.0f;
}

float toneAmplitude (const Samples& x, double sampleRate, double hz)
{
    if (x.size() < 2)
        return 0.0f;
    const double w = 2.0 * juce::MathConstants<double>::pi * hz / sampleRate;
    const double n = (double) x.size();
    double re = 0.0, im = 0.0, windowSum = 0.0;
    for (size_t i = 0; i < x.size(); ++i)
    {
        const double hann = 0.5 - 0.5 * std::cos (2.0 * juce::MathConstants<double>::pi * (double) i / (n - 1.0));
        re += hann * x[i] * std::cos (w * (double) i);
        im -= hann * x[i] * std::sin (w * (double) i);
        windowSum += hann;
    }
    // Taking both the cosine and the sine part makes the result independent of phase. The factor 2
    // restores the half of a real tone that lies at the negative frequency, and the window's sum
    // undoes its gain: a steady sine of amplitude 0.5 reads about 0.5.
    return (float) (2.0 * std::sqrt (re * re + im * im) / windowSum);
}

Samples frequencyResponseDb (const Samples& impulseResponse, int order)
{
    const int size = 1 << order;
    std::vector<float> data ((size_t) size * 2, 0.0f);
    std::copy_n (impulseResponse.begin(), std::min (size, (int) impulseResponse.size()), data.begin());
    juce::dsp::FFT fft (order);
    fft.performFrequencyOnlyForwardTransform (data.data());
    // One more value than magnitudeSpectrum returns, so that half the sample rate itself is
    // included.
    Samples db ((size_t) size / 2 + 1);
    for (size_t k = 0; k < db.size(); ++k)
        db[k] = toDb (data[k]);
    return db;
}

float responseDbAt (const Samples& responseDb, double sampleRate, int order, double hz)
{
    const auto bin = juce::jlimit (0.0, (double) responseDb.size() - 1.0, binOf (hz, sampleRate, order));
    // Stops one short of the last value so that k + 1 exists: with 513 values, bin 512 becomes k =
    // 511 and t = 1.
    const auto k = std::min ((size_t) bin, responseDb.size() - 2);
    const auto t = (float) (bin - (double) k);
    return responseDb[k] + (responseDb[k + 1] - responseDb[k]) * t;
}

float levelBumpDb (const Samples& y, const Samples& from, const Samples& to, int window)
{
    const auto n = std::min ({ y.size(), from.size(), to.size() });
    const auto length = (size_t) std::max (1, window);
    const auto hop = std::max<size_t> (1, length / 4);
    const auto windowRms = [length] (const Samples& x, size_t start)
    {
        double sum = 0.0;
        for (size_t i = start; i < start + length; ++i)
            sum += (double) x[i] * x[i];
        return std::sqrt (sum / (double) length);
    };
    double worst = -1000.0;
    for (size_t start = 0; start + length <= n; start += hop)
    {
        const auto louder = std::max (windowRms (from, start), windowRms (to, start));
        // Windows where both references are silent have no meaningful ratio and are skipped. If
        // that leaves none, the result stays at -1000.
        if (louder > 1.0e-9)
            worst = std::max (worst, 20.0 * std::log10 (std::max (windowRms (y, start), 1.0e-12) / louder));
    }
    return (float) worst;
}

float levelBumpAcrossDb (const Samples& y, size_t fadeStart, size_t fadeLength, int window)
{
    const auto length = (size_t) std::max (1, window);
    const auto hop = std::max<size_t> (1, length / 4);
    // With a fade at 1000 lasting 500 and a window of 100, the later reference window covers 1700
    // to 1799, so y needs 1800 samples. A block that cannot hold both reference windows gives 0.
    const auto afterStart = fadeStart + fadeLength + 2 * length;
    if (fadeStart < length || afterStart + length > y.size())
        return 0.0f;
    const auto windowRms = [&] (size_t start)
    {
        double sum = 0.0;
        for (size_t i = start; i < start + length; ++i)
            sum += (double) y[i] * y[i];
        return std::sqrt (sum / (double) length);
    };
    const auto louder = std::max (windowRms (fadeStart - length), windowRms (afterStart));
    if (louder <= 1.0e-9)
        return 0.0f;
    double worst = -1000.0;
    // Begins one hop after the earlier reference window, so the first window already reaches into
    // the fade: 925 in that example, with hops of 25.
    for (size_t start = fadeStart - length + hop; start < afterStart; start += hop)
        worst = std::max (worst, 20.0 * std::log10 (std::max (windowRms (start), 1.0e-12) / louder));
    return (float) worst;
}

float largestStep (const Samples& x)
{
    float worst = 0.0f;
    for (size_t i = 1; i < x.size(); ++i)
        worst = std::max (worst, std::abs (x[i] - x[i - 1]));
    return worst;
}

Samples makeSine (double hz, double sampleRate, int n, float amplitude)
{
    Samples x ((size_t) std::max (0, n));
    for (size_t i = 0; i < x.size(); ++i)
        x[i] = amplitude * (float) std::sin (2.0 * juce::MathConstants<double>::pi * hz * (double) i / sampleRate);
    return x;
}

Samples makeNoise (int n, float amplitude, uint32_t seed)
{
    Samples x ((size_t) std::max (0, n));
    // A xorshift state of zero would stay zero for ever, so seed 0 is taken as 1.
    auto state = seed != 0 ? seed : 1u;
    for (auto& v : x)
    {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        // Uses the low 24 bits, which a float holds exactly: 0 maps to -amplitude and the largest
        // value to just under +amplitude.
        v = amplitude * ((float) (state & 0xFFFFFFu) * (2.0f / 16777216.0f) - 1.0f);
    }
    return x;
}
} // namespace veskand::test
