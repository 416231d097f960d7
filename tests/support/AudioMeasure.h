#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <cstdint>
#include <vector>

// Measurements of rendered audio shared by every test that listens to the instrument: level,
// DC, pitch, spectrum, distortion, aliasing and clicks. Each takes a plain block of samples.
namespace veskand::test
{
using Samples = std::vector<float>;

Samples channel (const juce::AudioBuffer<float>& buffer, int channel, int start = 0, int count = -1);

float peak (const Samples& x);
float rms (const Samples& x);
float dc (const Samples& x);
float toDb (float gain);
bool allFinite (const Samples& x);

// Fundamental frequency by autocorrelation with parabolic refinement, searched in [minHz, maxHz].
double estimatePitchHz (const Samples& x, double sampleRate, double minHz = 20.0, double maxHz = 5000.0);
// Frequency of a clean tone from its zero crossings over the whole block (precise for long blocks).
double zeroCrossingHz (const Samples& x, double sampleRate);
double centsBetween (double hz, double referenceHz);

// Magnitude spectrum (Blackman-Harris window, power-of-two FFT of the first 2^order samples);
// bin k is k * sampleRate / 2^order Hz.
Samples magnitudeSpectrum (const Samples& x, int order);
// Energy in dB of the bins within +-halfWidthBins of frequency hz.
float bandEnergyDb (const Samples& spectrum, double sampleRate, int order, double hz, int halfWidthBins = 3);

// Total harmonic distortion of a tone at f0 in dB (harmonics 2..maxHarmonic against the fundamental).
float thdDb (const Samples& x, double sampleRate, double f0, int maxHarmonic = 10);
// Energy below limitHz that is not within a few bins of a harmonic of f0, relative to the harmonic
// energy, in dB: how far aliasing sits under the wanted signal.
float nonHarmonicEnergyDb (const Samples& x, double sampleRate, double f0, double limitHz = 20000.0);

// Largest magnitude of the high-passed first difference: a click stands out above a steady signal's.
float clickMetric (const Samples& x, double sampleRate, double highPassHz = 2000.0);

// Level in dB of a 12 dB/octave band around hz (for spectral slopes of noise).
float octaveBandLevelDb (const Samples& x, double sampleRate, double hz);
// The same band level averaged over half-overlapping segments of 2^segmentOrder samples: steadier
// for noise, and able to use signals longer than one transform.
float averagedOctaveBandLevelDb (const Samples& x, double sampleRate, double hz, int segmentOrder = 16);
// Least-squares slope in dB per octave of the averaged band levels at hz, 2 hz, 4 hz ... up to highHz.
float spectralSlopeDbPerOctave (const Samples& x, double sampleRate, double lowHz, double highHz, int segmentOrder = 16);

// Amplitude of the component at exactly hz (Hann-windowed single-bin transform over the block):
// the gain of a filter at hz is toneAmplitude(output) / toneAmplitude(input) of a steady tone.
float toneAmplitude (const Samples& x, double sampleRate, double hz);

// Magnitude response in dB of a system from its impulse response (no window, zero-padded to
// 2^order samples); bin k is k * sampleRate / 2^order Hz, bins 0 .. 2^(order-1).
Samples frequencyResponseDb (const Samples& impulseResponse, int order);
// The response in dB at hz, interpolated between bins.
float responseDbAt (const Samples& responseDb, double sampleRate, int order, double hz);

// How far a switch lifts the level above both of the sounds it switches between: over windows of
// `window` samples (a quarter window apart) the largest ratio in dB of y's RMS to the louder of
// `from`'s and `to`'s RMS in the same window, the two rendered without the switch. A fade whose mix
// stays between the two gives 0 or less; an equal-power fade of two paths in phase gives +3 dB.
float levelBumpDb (const Samples& y, const Samples& from, const Samples& to, int window);

// The same bump read from the switched render alone, for sounds whose two sides cannot be rendered
// again with the same history (beating, free-running modulation): the largest RMS over windows of
// `window` samples that touch the fade (it starts at `fadeStart` and lasts at most `fadeLength`),
// in dB above the louder of the window just before it and a window two windows after it (where a
// path that started from rest has settled). A fade whose mix stays between its two ends gives 0
// or less.
float levelBumpAcrossDb (const Samples& y, size_t fadeStart, size_t fadeLength, int window);

// Largest jump between neighbouring samples: a step in gain shows here on a constant signal.
float largestStep (const Samples& x);

// Test signals: a sine from phase 0, and white noise in [-amplitude, amplitude] from a fixed seed.
Samples makeSine (double hz, double sampleRate, int n, float amplitude = 0.5f);
Samples makeNoise (int n, float amplitude = 0.5f, uint32_t seed = 1);
} // namespace veskand::test
