// The four filter models measured on rendered tones against their linearised transfer functions,
// and their behaviour at full resonance, under cutoff sweeps and while the model changes.
#include "dsp/filters/MultiModeFilter.h"
#include "dsp/maths/DspHelpers.h"
#include "support/AudioMeasure.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <limits>
#include <string>
#include <type_traits>
#include <vector>

namespace multi_mode_filter_tests
{

using namespace veskand::test;
using veskand::dsp::MultiModeFilter;

namespace
{
constexpr double rate = 96000.0;
constexpr double pi = 3.14159265358979323846;
constexpr int ladder = 0, diode = 1, state = 2, phase = 3;
const char* const modelNames[] = { "ladder", "diode", "state", "phase" };

using Complex = std::complex<double>;

struct FilterSettings
{
    int model = ladder;
    float cutoff = 1000.0f;
    float resonance = 0.0f;
    float mix = 0.5f;
    float notch = 1.0f;
    float stereo = 0.0f; // octaves
};

MultiModeFilter makeFilter (const FilterSettings& s)
{
    MultiModeFilter filter;
    filter.setCutoff (s.cutoff);
    filter.setResonance (s.resonance);
    filter.setPhaseMix (s.mix);
    filter.setPhaseNotch (s.notch);
    filter.setPhaseStereoOffset (s.stereo);
    filter.requestModel (s.model);
    filter.prepare (rate);
    return filter;
}

Samples run (MultiModeFilter& filter, const Samples& x)
{
    Samples y (x.size());
    for (size_t i = 0; i < x.size(); ++i)
        y[i] = filter.process (x[i]);
    return y;
}

// Small-signal response of each model at hz (tanh taken as linear), derived from the difference
// equations: trapezoidal one-poles H1, integrator states s = 2 y / (z + 1).
Complex linearResponse (const FilterSettings& s, double hz)
{
    const Complex z = std::polar (1.0, 2.0 * pi * hz / rate);
    const Complex zInv = 1.0 / z;
    const double fc = std::clamp ((double) s.cutoff, 20.0, 0.45 * rate);
    const double g = std::tan (pi * fc / rate);
    const double G = g / (1.0 + g);
    const Complex H1 = g * (1.0 + zInv) / ((1.0 + g) - (1.0 - g) * zInv);
    const Complex H4 = std::pow (H1, 4);
    const Complex toState = 2.0 / (z + 1.0);
    // the ladders feed back the stages' zero-input response: a function of the states alone
    const Complex Q = toState / (1.0 + g) * (G * G * G * H1 + G * G * H1 * H1 + G * std::pow (H1, 3) + H4);

    switch (s.model)
    {
        case ladder:
        {
            const double k = 3.95 * s.resonance;
            return H4 * (1.0 + k / 2.0) / (1.0 + k * Q);
        }
        case diode:
        {
            const double k = 4.2 * s.resonance;
            const Complex y4 = H4 / (1.0 + k * Q);
            const double c = 2.0 * pi * 30.0 / rate;
            const Complex lowCut = c / (1.0 - (1.0 - c) * zInv);
            return 0.95 * (y4 - 0.6 * lowCut * y4);
        }
        case state:
        {
            const double k = 0.95 * s.resonance;
            return 0.85 * H4 / (1.0 + k * toState * H4);
        }
        default:
        {
            const double centre = s.cutoff * std::pow (2.0, (double) s.stereo);
            const double c0 = 0.5 * centre;
            const double ratio = std::pow (2.0 * centre / std::max (1.0, c0), 0.2);
            Complex chain = 1.0;
            for (int i = 0; i < 6; ++i)
            {
                const double t = std::tan (pi * std::clamp (c0 * std::pow (ratio, i), 20.0, 0.45 * rate) / rate);
                const double a = (1.0 - t) / (1.0 + t);
                chain *= (zInv - a) / (1.0 - a * zInv);
            }
            const Complex y = chain / (1.0 + 0.95 * s.resonance * zInv * chain);
            return 1.0 + (y - 1.0) * (double) (s.notch * s.mix);
        }
    }
}

double measuredGainDb (const FilterSettings& s, double hz)
{
    auto filter = makeFilter (s);
    const auto x = makeSine (hz, rate, (int) rate, 1.0e-3f);
    const auto y = run (filter, x);
    const auto tail = [] (const Samples& v) { return Samples (v.begin() + (long) v.size() / 2, v.end()); };
    return toDb (toneAmplitude (tail (y), rate, hz) / toneAmplitude (tail (x), rate, hz));
}
} // namespace

TEST (MultiModeFilter, ResponseFollowsEachModelsEquations)
{
    struct Case
    {
        FilterSettings settings;
        double hz;
    };
    std::vector<Case> cases;
    for (int model : { ladder, diode, state })
        for (float cutoff : { 300.0f, 2000.0f, 8000.0f })
            for (float resonance : { 0.0f, 0.5f, 0.8f })
            {
                cases.push_back ({ { model, cutoff, resonance }, cutoff });
                cases.push_back ({ { model, cutoff, resonance }, cutoff * 0.25 });
            }
    // the phase model: all-pass chain (mix 1) is flat, the classic mix notches, the stereo offset
    // moves the corners
    for (double hz : { 250.0, 1000.0, 4000.0 })
    {
        cases.push_back ({ { phase, 1000.0f, 0.0f, 1.0f, 1.0f }, hz });
        cases.push_back ({ { phase, 1000.0f, 0.6f, 0.5f, 1.0f }, hz });
        cases.push_back ({ { phase, 1000.0f, 0.6f, 0.5f, 0.4f, 0.5f }, hz });
        cases.push_back ({ { phase, 1000.0f, 0.0f, 0.5f, 1.0f, -1.0f }, hz });
    }

    for (const auto& c : cases)
    {
        const auto& s = c.settings;
        const double expected = toDb ((float) std::abs (linearResponse (s, c.hz)));
        EXPECT_NEAR (measuredGainDb (s, c.hz), expected, 0.05)
            << modelNames[s.model] << " cutoff " << s.cutoff << " resonance " << s.resonance << " mix " << s.mix
            << " notch " << s.notch << " stereo " << s.stereo << " at " << c.hz << " Hz";
    }

    // the response shapes the models are meant to have, at the cutoff
    EXPECT_NEAR (toDb ((float) std::abs (linearResponse ({ ladder, 2000.0f, 0.0f }, 2000.0))), -12.0, 0.1);
    EXPECT_GT (measuredGainDb ({ ladder, 2000.0f, 0.8f }, 2000.0), 0.0);
    EXPECT_NEAR (measuredGainDb ({ phase, 1000.0f, 0.0f, 1.0f, 1.0f }, 1000.0), 0.0, 0.05);
    EXPECT_LT (measuredGainDb ({ phase, 1000.0f, 0.0f, 0.5f, 1.0f }, 1000.0), -20.0); // a notch on the cutoff
}

// The three ladders as their difference equations read, four trapezoidal one-poles one after the
// other: in float as the filter computed them before its cascade was unrolled, in double as the
// exact figure both are held against.
template <typename Real>
class DirectLadders
{
public:
    DirectLadders (int modelToRun, float resonance) : model (modelToRun), r (resonance) {}

    void setCutoff (float hz)
    {
        const Real g = veskand::dsp::prewarpedGain (hz, rate);
        onePlusG = (Real) 1 + g;
        G = g / onePlusG;
    }

    Real process (Real x)
    {
        const Real S = (G * G * G * s[0] + G * G * s[1] + G * s[2] + s[3]) / onePlusG;
        switch (model)
        {
            case ladder:
            {
                const Real k = (Real) 3.95f * r;
                return cascade (((Real) 1 + (Real) 0.5 * k) * x - k * saturate (S));
            }
            case diode:
            {
                const Real c = S >= 0 ? saturateByHorner (S) : (Real) 0.85f * saturateByHorner (S / (Real) 0.85f);
                const Real y4 = cascade (x - (Real) 4.2f * r * c);
                low += (y4 - low) * (Real) (float) (2.0 * pi * 30.0 / rate);
                return (y4 - (Real) 0.6f * low) * (Real) 0.95f;
            }
            default:
                return (Real) 0.85f * cascade (x - (Real) 0.95f * r * saturate (s[3]));
        }
    }

private:
    static Real saturate (Real v)
    {
        if constexpr (std::is_same_v<Real, float>)
            return veskand::dsp::fastmath::fastTanh (v);
        else
            return std::tanh (v);
    }

    // the diode's saturation, as the filter evaluates it
    static Real saturateByHorner (Real v)
    {
        if constexpr (std::is_same_v<Real, float>)
            return veskand::dsp::fastmath::fastTanhByHorner (v);
        else
            return std::tanh (v);
    }

    Real cascade (Real input)
    {
        for (auto& state : s)
        {
            const Real v = (input - state) * G;
            input = v + state;
            state = input + v;
        }
        return input;
    }

    int model;
    Real r;
    Real G = 0, onePlusG = 1;
    Real s[4] {};
    Real low = 0;
};

// The filter steps the cascade's four states side by side from one matrix per cutoff. That is the
// same model as the stages one by one; only float rounding may tell them apart. Both are held
// against the stages in double, over cutoffs from 30 Hz to near the top and resonances up to
// self-oscillation, on a loud saw with the cutoff retuned every other sample: the filter's
// difference from the exact figure stays within 3 dB of what the float stages one by one gave
// (mostly 2 to 8 dB under it; -106 dB at worst where the loop is not chaotic, the lowest cutoff at
// full resonance). Where the resonant loop is chaotic, at the top of the range with resonance,
// both lose the exact figure alike (to -20 dB).
TEST (MultiModeFilter, UnrolledCascadeIsTheStagesOneByOneToFloatRounding)
{
    for (int model : { ladder, diode, state })
        for (float cutoff : { 30.0f, 300.0f, 2000.0f, 12000.0f, 40000.0f })
            for (float resonance : { 0.0f, 0.4f, 0.8f, 1.0f })
            {
                SCOPED_TRACE (std::string (modelNames[model]) + " at " + std::to_string (cutoff) + " Hz, resonance "
                              + std::to_string (resonance));
                auto filter = makeFilter ({ model, cutoff, resonance });
                DirectLadders<float> stages (model, resonance);
                DirectLadders<double> exact (model, resonance);
                stages.setCutoff (cutoff);
                exact.setCutoff (cutoff);
                double signal = 0.0, filterError = 0.0, stagesError = 0.0;
                float phase = 0.0f;
                for (int i = 0; i < 20000; ++i)
                {
                    // a slow sweep over an octave either side, one step every other sample
                    if (i % 2 == 0)
                    {
                        // (the filter skips steps under its tolerance: so do the stages)
                        const float hz = cutoff * std::exp2 (std::sin ((float) i * 3.0e-4f));
                        if (filter.setCutoff (hz))
                        {
                            stages.setCutoff (hz);
                            exact.setCutoff (hz);
                        }
                    }
                    phase += 110.0f / (float) rate;
                    phase -= std::floor (phase);
                    const float x = 1.5f * (2.0f * phase - 1.0f);
                    const double y = exact.process (x);
                    signal += y * y;
                    filterError += std::pow (filter.process (x) - y, 2.0);
                    stagesError += std::pow (stages.process (x) - y, 2.0);
                }
                ASSERT_GT (signal, 0.0);
                const auto dB = [signal] (double e) { return 10.0 * std::log10 (std::max (e / signal, 1.0e-30)); };
                EXPECT_LT (dB (filterError), std::max (dB (stagesError) + 3.0, -110.0)) << "stages one by one: " << dB (stagesError);
            }
}

TEST (MultiModeFilter, FullResonanceStaysBounded)
{
    juce::Random random (3);
    for (int model : { ladder, diode, state, phase })
        for (float cutoff : { 40.0f, 1000.0f, 30000.0f })
        {
            auto filter = makeFilter ({ model, cutoff, 1.0f });
            Samples x ((size_t) rate);
            x[0] = 1.0f;
            for (size_t i = x.size() / 2; i < x.size(); ++i) // then a loud, rough input
                x[i] = random.nextFloat() * 8.0f - 4.0f;
            const auto y = run (filter, x);
            ASSERT_TRUE (allFinite (y)) << modelNames[model] << " at " << cutoff << " Hz";
            // the ladders saturate their feedback; the phase loop is linear with a gain of at most 1 / 0.05
            const float bound = model == phase ? 4.0f * (1.0f + 1.0f / 0.05f) : 12.0f;
            EXPECT_LT (peak (y), bound) << modelNames[model] << " at " << cutoff << " Hz";
            const auto ringing = Samples (y.begin() + (long) rate / 4, y.begin() + (long) rate / 2);
            EXPECT_LT (peak (ringing), 3.0f) << modelNames[model] << " at " << cutoff << " Hz: self-oscillation";
        }
}

TEST (MultiModeFilter, CutoffSweepsAreSmooth)
{
    // a resonant sweep over a tone, the cutoff handed in per host sample as the voice does
    const auto x = makeSine (220.0, rate, (int) rate, 0.5f);
    const auto cutoffAt = [&] (size_t i) { return 80.0f * std::pow (150.0f, (float) i / (float) x.size()); };
    for (int model : { ladder, diode, state, phase })
    {
        FilterSettings settings { model, cutoffAt (0), 0.7f };
        auto swept = makeFilter (settings);
        Samples y (x.size());
        for (size_t i = 0; i < x.size(); ++i)
        {
            if (i % 2 == 0)
                swept.setCutoff (cutoffAt (i));
            y[i] = swept.process (x[i]);
        }
        float steady = 0.0f;
        for (size_t at = 0; at < x.size(); at += x.size() / 16)
        {
            settings.cutoff = cutoffAt (at);
            auto fixed = makeFilter (settings);
            steady = std::max (steady, clickMetric (run (fixed, x), rate));
        }
        EXPECT_LT (toDb (clickMetric (y, rate)) - toDb (steady), 3.0f) << modelNames[model];
    }
}

TEST (MultiModeFilter, ModelChangeFadesWithoutTickOrBump)
{
    // every change between the four models on a held bass tone: the mix moves from one model to the
    // other along a smoothstep, so it neither ticks (the click measure stays at the level of the two
    // models' steady outputs) nor rises above the louder of them, and after the fade the new model
    // sounds as if it had run all along
    auto x = makeSine (110.0, rate, 24000, 0.4f);
    const auto harmonic = makeSine (330.0, rate, 24000, 0.2f);
    for (size_t i = 0; i < x.size(); ++i)
        x[i] += harmonic[i];
    const size_t switchAt = 9600 + 37, fadeLength = 480;
    for (int from : { ladder, diode, state, phase })
        for (int to : { ladder, diode, state, phase })
        {
            if (to == from)
                continue;
            const FilterSettings settings { from, 700.0f, 0.6f };
            auto filter = makeFilter (settings);
            Samples y (x.size());
            for (size_t i = 0; i < x.size(); ++i)
            {
                if (i == switchAt)
                    filter.requestModel (to);
                y[i] = filter.process (x[i]);
            }
            auto steadyFrom = makeFilter (settings);
            auto steadyTo = makeFilter ({ to, 700.0f, 0.6f });
            const auto a = run (steadyFrom, x), b = run (steadyTo, x);
            const auto what = std::string (modelNames[from]) + " to " + modelNames[to];

            const auto around = [&] (const Samples& v) { return Samples (v.begin() + (long) switchAt - 2000, v.begin() + (long) (switchAt + fadeLength) + 2000); };
            EXPECT_LT (toDb (clickMetric (around (y), rate)) - toDb (std::max (clickMetric (around (a), rate), clickMetric (around (b), rate))), 3.0f) << what;
            // the level is read over whole periods of the tone (873 samples)
            EXPECT_LT (levelBumpDb (around (y), around (a), around (b), 873), 0.5f) << what;

            float worst = 0.0f;
            for (size_t i = switchAt + fadeLength + 4800; i < x.size(); ++i)
                worst = std::max (worst, std::abs (y[i] - b[i]));
            EXPECT_LT (worst, 1.0e-3f * peak (b)) << what << ": after the fade";
        }
}

TEST (MultiModeFilter, ModelRequestsDuringAFadeWaitForIt)
{
    auto filter = makeFilter ({ ladder, 1000.0f, 0.3f });
    filter.requestModel (state);
    for (int i = 0; i < 100; ++i)
        filter.process (0.1f);
    filter.requestModel (phase);
    filter.requestModel (diode); // replaces the waiting change
    for (int i = 100; i < 479; ++i)
        filter.process (0.1f);
    EXPECT_EQ (filter.getModel(), state);
    filter.process (0.1f);
    EXPECT_EQ (filter.getModel(), diode);
    EXPECT_TRUE (filter.isFading());

    filter.requestModel (ladder);
    filter.endModelFade(); // a note-on snaps and forgets the waiting change
    for (int i = 0; i < 1000; ++i)
        filter.process (0.1f);
    EXPECT_EQ (filter.getModel(), diode);
    EXPECT_FALSE (filter.isFading());
}

// The drawing model the editor's response strip shows: a low-pass with its resonance peak, and
// the phase model's notches; inputs it should never get still give a finite gain.
TEST (FilterResponseGain, DrawsALowPassWithItsPeakAndThePhaseModelsNotches)
{
    using veskand::dsp::filterResponseGain;
    const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
    // one notch's depth at its own centre, with the other two an octave and two away
    const auto notchAtCutoff = [] (float r, float mix, float notch)
    {
        const float depth = (0.65f * r + 0.25f) * mix * notch;
        const float sharp = 6.5f * r + 3.5f;
        const float octave = std::log (2.0f);
        return (1.0f - depth) * std::pow (1.0f - depth * std::exp (-octave * octave * sharp), 2.0f);
    };
    struct Case
    {
        const char* what;
        int model;
        float cutoff, reso, mix, notch, frequency, expectedDb, tolerance;
    };
    const Case cases[] = {
        { "ladder, no resonance: flat well below the cutoff", ladder, 1000, 0, 0.5f, 1, 100, 0.0f, 0.01f },
        { "ladder, no resonance: -3 dB at the cutoff", ladder, 1000, 0, 0.5f, 1, 1000, -3.0103f, 0.001f },
        { "an octave above the cutoff: 4th order", ladder, 1000, 0, 0.5f, 1, 2000, -24.0993f, 0.001f },
        { "ladder peak at full resonance", ladder, 1000, 1, 0.5f, 1, 1000, 20 * std::log10 (4.0f + 0.70711f), 0.001f },
        { "diode peaks highest", diode, 1000, 1, 0.5f, 1, 1000, 20 * std::log10 (5.0f + 0.70711f), 0.001f },
        { "state peaks lowest", state, 1000, 1, 0.5f, 1, 1000, 20 * std::log10 (3.25f + 0.70711f), 0.001f },
        { "any other model draws as the ladder", 7, 1000, 1, 0.5f, 1, 1000, 20 * std::log10 (4.0f + 0.70711f), 0.001f },
        { "phase without mix: flat", phase, 1000, 0.5f, 0, 1, 1000, 0.0f, 1e-6f },
        { "phase without notch: flat", phase, 1000, 0.5f, 1, 0, 500, 0.0f, 1e-6f },
        { "phase notch at the cutoff", phase, 1000, 0, 1, 1, 1000, 20 * std::log10 (notchAtCutoff (0, 1, 1)), 0.001f },
        { "deeper with resonance", phase, 1000, 1, 1, 1, 1000, 20 * std::log10 (notchAtCutoff (1, 1, 1)), 0.001f },
        { "a resonance past 1 is 1", ladder, 1000, 9, 0.5f, 1, 1000, 20 * std::log10 (4.0f + 0.70711f), 0.001f },
        { "a cutoff below 1 Hz is 1 Hz", ladder, 0, 0, 0.5f, 1, 1, -3.0103f, 0.001f },
    };
    for (const auto& c : cases)
    {
        const auto gain = filterResponseGain (c.model, c.cutoff, c.reso, c.mix, c.notch, c.frequency);
        EXPECT_NEAR (20.0f * std::log10 (gain), c.expectedDb, c.tolerance) << c.what;
    }
    for (const auto bad : { nan, inf, -inf })
        for (int model = 0; model < 4; ++model)
        {
            EXPECT_TRUE (std::isfinite (filterResponseGain (model, bad, 0.5f, 0.5f, 1, 1000))) << model;
            EXPECT_TRUE (std::isfinite (filterResponseGain (model, 1000, bad, bad, bad, 1000))) << model;
            EXPECT_TRUE (std::isfinite (filterResponseGain (model, 1000, 0.5f, 0.5f, 1, bad))) << model;
        }
}

} // namespace multi_mode_filter_tests
