// The drive stage measured on rendered signals: its curves, its gain at rest, its aliasing and how
// it behaves while the drive or the mode moves under a playing note.
#include "dsp/shapers/DriveStage.h"
#include "support/AudioMeasure.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <limits>
#include <vector>

namespace drive_stage_tests
{

using namespace veskand::test;
using veskand::dsp::DriveStage;
using veskand::dsp::driveTransferCurve;

namespace
{
constexpr double rate = 96000.0; // the oversampled rate of a 48 kHz host
constexpr int soft = 0, diode = 1, fold = 2;
const char* const modeNames[] = { "soft", "diode", "fold" };

DriveStage makeStage (int mode, float driveDb)
{
    DriveStage stage;
    stage.prepare (rate);
    stage.requestMode (mode);
    stage.endModeFade();
    stage.setDriveDb (driveDb);
    return stage;
}

uint32_t bitsOf (float x)
{
    uint32_t bits;
    std::memcpy (&bits, &x, sizeof bits);
    return bits;
}

Samples run (DriveStage& stage, const Samples& x)
{
    Samples y (x.size());
    for (size_t i = 0; i < x.size(); ++i)
        y[i] = stage.process (x[i]);
    return y;
}

// The diode pair solved by bisection, independently of the stage's explicit solution.
double diodeReference (double a, double x)
{
    const double u = 0.5 * a * x;
    const auto f = [u] (double v)
    { return (v - u) + 0.1 * ((std::exp (38.461536 * v) - 1.0) - 0.7 * (std::exp (-38.461536 * v) - 1.0)); };
    double lo = -2.0, hi = 2.0;
    for (int i = 0; i < 200; ++i)
    {
        const double mid = 0.5 * (lo + hi);
        (f (mid) > 0.0 ? hi : lo) = mid;
    }
    const double restSlope = 1.0 / (1.0 + 0.1 * 38.461536 * 1.7);
    return 2.0 / a * (0.5 * (lo + hi) / restSlope) * 0.9;
}

double curveReference (int mode, double dB, double x)
{
    const double a = std::pow (10.0, dB / 20.0);
    switch (mode)
    {
        case soft: return std::tanh (a * x) / a;
        case diode: return diodeReference (a, x);
        default: return 0.7 * std::sin (((a - 1.0) * 6.0 + 1.0) * x);
    }
}
} // namespace

TEST (DriveStage, CleanAtZeroDriveInEveryMode)
{
    juce::Random random (7);
    Samples x (2000);
    for (auto& v : x)
        v = random.nextFloat() * 4.0f - 2.0f;

    for (int mode : { soft, diode, fold, 5 })
    {
        auto stage = makeStage (mode, 0.0f);
        EXPECT_EQ (run (stage, x), x) << "mode " << mode;
    }
}

TEST (DriveStage, SettlesOnItsTransferCurve)
{
    for (int mode : { soft, diode, fold })
        for (float dB : { 1.0f, 3.0f, 6.0f, 12.0f, 24.0f })
            for (float x = -2.0f; x <= 2.0f; x += 0.125f)
            {
                auto stage = makeStage (mode, dB);
                float y = 0.0f;
                for (int i = 0; i < 4; ++i) // a constant input: the antiderivative forms meet the curve
                    y = stage.process (x);
                const float curve = driveTransferCurve (mode, dB, x);
                EXPECT_NEAR (y, curve, 2.0e-5f) << modeNames[mode] << " at " << dB << " dB, x = " << x;
                EXPECT_NEAR (curve, curveReference (mode, dB, x), 2.0e-5) << modeNames[mode] << " at " << dB << " dB, x = " << x;
            }
}

TEST (DriveStage, DiodeJunctionsMatchTheImplicitEquationOverTheWholeRange)
{
    // From the linear region near zero through the knee (read from the fitted segments) to where
    // one diode alone conducts (the Wright omega series), on both sides: the junction voltage
    // within 3e-8 V of the bisected root, or a few float steps of it.
    std::vector<float> u;
    for (float magnitude = 1.0e-6f; magnitude < 1.0e4f; magnitude *= 1.07f)
        for (float sign : { -1.0f, 1.0f })
            u.push_back (sign * magnitude);
    u.push_back (0.0f);
    for (size_t start = 0; start < u.size(); start += DriveStage::maxSideBySide)
    {
        const int n = (int) std::min (u.size() - start, (size_t) DriveStage::maxSideBySide);
        float v[DriveStage::maxSideBySide];
        veskand::dsp::diodeJunctions (&u[start], v, n);
        for (int k = 0; k < n; ++k)
        {
            const double drive = u[start + (size_t) k];
            const auto f = [drive] (double x)
            { return (x - drive) + 0.1 * ((std::exp (38.461536 * x) - 1.0) - 0.7 * (std::exp (-38.461536 * x) - 1.0)); };
            double lo = -2.0, hi = 2.0;
            for (int i = 0; i < 200; ++i)
            {
                const double mid = 0.5 * (lo + hi);
                (f (mid) > 0.0 ? hi : lo) = mid;
            }
            const double root = 0.5 * (lo + hi);
            EXPECT_NEAR (v[k], root, std::max (3.0e-8, 4.0 * std::abs (root) * 1.2e-7)) << "u = " << drive;
        }
    }
}

TEST (DriveStage, SmallSignalGain)
{
    // soft keeps small signals at unity at any drive; diode at 0.9; fold at its fold gain
    struct Case
    {
        int mode;
        float dB;
        std::function<double (double a)> gain;
    };
    const std::vector<Case> cases {
        { soft, 6.0f, [] (double) { return 1.0; } },
        { soft, 24.0f, [] (double) { return 1.0; } },
        { diode, 6.0f, [] (double) { return 0.9; } },
        { diode, 24.0f, [] (double) { return 0.9; } },
        { fold, 3.0f, [] (double a) { return 0.7 * ((a - 1.0) * 6.0 + 1.0); } },
    };
    const auto x = makeSine (1000.0, rate, 9600, 1.0e-4f);
    for (const auto& c : cases)
    {
        auto stage = makeStage (c.mode, c.dB);
        const auto y = run (stage, x);
        const double expected = c.gain (std::pow (10.0, c.dB / 20.0));
        EXPECT_NEAR (toneAmplitude (y, rate, 1000.0) / toneAmplitude (x, rate, 1000.0), expected, 0.002 * expected)
            << modeNames[c.mode] << " at " << c.dB << " dB";
    }
}

TEST (DriveStage, DiodeClipsWithoutOffset)
{
    for (float dB : { 6.0f, 12.0f, 24.0f })
    {
        EXPECT_NEAR (driveTransferCurve (diode, dB, 0.0f), 0.0f, 1.0e-6f) << dB << " dB: silence stays silent";

        float previous = driveTransferCurve (diode, dB, -8.0f);
        for (float x = -7.9f; x <= 8.0f; x += 0.1f)
        {
            const float y = driveTransferCurve (diode, dB, x);
            ASSERT_GT (y, previous) << dB << " dB: the curve rises at x = " << x;
            previous = y;
        }

        // four times the input gives at most half as much more output, on both halves (a stage that
        // barely bends gives close to four times)
        for (float sign : { 1.0f, -1.0f })
        {
            const float ratio = driveTransferCurve (diode, dB, 4.0f * sign) / driveTransferCurve (diode, dB, sign);
            EXPECT_LT (ratio, 2.0f) << dB << " dB, sign " << sign;
        }
    }

    // a loud tone comes out clipped and the stage adds no offset to silence
    auto stage = makeStage (diode, 12.0f);
    const auto y = run (stage, makeSine (500.0, rate, 19200, 1.0f));
    EXPECT_GT (thdDb (y, rate, 500.0), -20.0f);
    EXPECT_LT (peak (run (stage, Samples (960, 0.0f))), 1.0e-6f);
}

TEST (DriveStage, LevelIsContinuousAsDriveLeavesZero)
{
    // drive swept up from 0 dB under a held tone, as a modulated drive does, updated per host
    // sample; the sweep leaves 0 dB at a crest of the tone, where a jump in gain would show most
    const auto x = makeSine (200.0, rate, 9600, 0.9f);
    const size_t sweepStart = 4800 + 120;
    for (int mode : { soft, diode, fold })
    {
        auto swept = makeStage (mode, 0.0f);
        Samples y (x.size());
        for (size_t i = 0; i < x.size(); ++i)
        {
            if (i % 2 == 0 && i > sweepStart)
                swept.setDriveDb (3.0f * (float) (i - sweepStart) / (float) (x.size() - sweepStart));
            y[i] = swept.process (x[i]);
        }
        auto atStart = makeStage (mode, 0.0f);
        auto atEnd = makeStage (mode, 3.0f);
        const float steady = std::max (clickMetric (run (atStart, x), rate), clickMetric (run (atEnd, x), rate));
        EXPECT_LT (toDb (clickMetric (y, rate)) - toDb (steady), 3.0f) << modeNames[mode];
    }
}

TEST (DriveStage, AntiderivativeFormsAliasLessThanTheCurve)
{
    // a high tone driven hard: the antiderivative forms must fold back less than the bare curve
    struct Case
    {
        int mode;
        float dB;
        double hz;
    };
    for (const auto& c : { Case { soft, 24.0f, 4700.0 }, Case { soft, 12.0f, 9100.0 }, Case { fold, 6.0f, 9100.0 } })
    {
        const auto [mode, dB, hz] = c;
        const auto x = makeSine (hz, rate, 1 << 15, 0.9f);
        auto stage = makeStage (mode, dB);
        const auto y = run (stage, x);
        Samples pointwise (x.size());
        for (size_t i = 0; i < x.size(); ++i)
            pointwise[i] = driveTransferCurve (mode, dB, x[i]);
        EXPECT_LT (nonHarmonicEnergyDb (y, rate, hz, 20000.0), nonHarmonicEnergyDb (pointwise, rate, hz, 20000.0) - 12.0f)
            << modeNames[mode] << " at " << dB << " dB, " << hz << " Hz";
    }
}

TEST (DriveStage, ModeChangeFadesOverFiveMilliseconds)
{
    const auto x = makeSine (150.0, rate, 9600, 0.8f);
    for (auto [from, to] : { std::pair { soft, fold }, std::pair { fold, diode }, std::pair { diode, soft } })
    {
        auto stage = makeStage (from, 12.0f);
        auto reference = makeStage (to, 12.0f);
        Samples y (x.size());
        int fadeSamples = 0;
        for (size_t i = 0; i < x.size(); ++i)
        {
            if (i == 3000)
                stage.requestMode (to);
            y[i] = stage.process (x[i]);
            const float r = reference.process (x[i]);
            fadeSamples += stage.isFading() ? 1 : 0;
            if (i >= 3000 + 480)
                ASSERT_EQ (y[i], r) << modeNames[from] << " to " << modeNames[to] << ": settled on the new mode";
        }
        EXPECT_EQ (fadeSamples, 479) << "480 samples at 96 kHz, the last one ending the fade";

        auto steadyFrom = makeStage (from, 12.0f);
        auto steadyTo = makeStage (to, 12.0f);
        const float steady = std::max (clickMetric (run (steadyFrom, x), rate), clickMetric (run (steadyTo, x), rate));
        EXPECT_LT (toDb (clickMetric (y, rate)) - toDb (steady), 3.0f) << modeNames[from] << " to " << modeNames[to];
    }
}

TEST (DriveStage, ModeRequestsDuringAFadeWaitForIt)
{
    struct Case
    {
        const char* what;
        std::vector<std::pair<int, int>> requests; // at sample, mode (-1: end the fades as a note-on does)
        std::vector<std::pair<int, int>> modeAt;   // after sample, expected mode
    };
    // fades last 480 samples; a request at sample n is made before processing sample n, so a fade
    // requested at 0 ends with sample 479 and a waiting change takes over right there
    const std::vector<Case> cases {
        { "second change waits for the first",
          { { 0, fold }, { 100, diode } },
          { { 478, fold }, { 479, diode }, { 960, diode } } },
        { "a third change replaces the waiting one",
          { { 0, fold }, { 100, diode }, { 200, soft } },
          { { 478, fold }, { 479, soft } } },
        { "asking for the current mode drops the waiting change",
          { { 0, fold }, { 100, diode }, { 200, fold } },
          { { 479, fold }, { 700, fold } } },
        { "a note-on snap ends the fade and forgets the waiting change",
          { { 0, fold }, { 100, diode }, { 200, -1 } },
          { { 200, fold }, { 700, fold } } },
    };
    for (const auto& c : cases)
    {
        auto stage = makeStage (soft, 12.0f);
        size_t nextRequest = 0, nextCheck = 0;
        for (int i = 0; i <= 1000 && nextCheck < c.modeAt.size(); ++i)
        {
            while (nextRequest < c.requests.size() && c.requests[nextRequest].first == i)
            {
                const int mode = c.requests[nextRequest++].second;
                if (mode < 0)
                    stage.endModeFade();
                else
                    stage.requestMode (mode);
            }
            stage.process (0.5f);
            if (c.modeAt[nextCheck].first == i)
                EXPECT_EQ (stage.getMode(), c.modeAt[nextCheck++].second) << c.what << ", after sample " << i;
        }
    }
}

// Stages run side by side (both sides of the section, the six band stages) must give what one
// call each gives, sample for sample: steady diodes solved together (two on their own, more as
// the lanes of a vector), any other stage on its own, including one that fades into or out of the
// diode mid-run; also for inputs past the table's end, infinite or not a number.
TEST (DriveStage, SideBySideMatchesOneCallEach)
{
    struct Lane { int mode; float driveDb; int switchTo; };
    struct Case
    {
        const char* name;
        std::vector<Lane> lanes;
    };
    const Case cases[] = {
        { "mixed", { { diode, 12.0f, -1 }, { diode, 0.0f, -1 }, { soft, 9.0f, -1 }, { diode, 24.0f, -1 }, { fold, 6.0f, diode }, { diode, 3.0f, soft } } },
        { "six diodes", { { diode, 6.0f, -1 }, { diode, 9.0f, -1 }, { diode, 0.5f, -1 }, { diode, 24.0f, -1 }, { diode, 12.0f, -1 }, { diode, 1.0f, -1 } } },
        { "five diodes", { { diode, 6.0f, -1 }, { diode, 9.0f, -1 }, { diode, 0.5f, -1 }, { diode, 24.0f, -1 }, { diode, 12.0f, -1 } } },
        { "three diodes", { { diode, 6.0f, -1 }, { diode, 18.0f, -1 }, { diode, 3.0f, -1 } } },
        { "two diodes", { { diode, 12.0f, -1 }, { diode, 24.0f, -1 } } },
        { "one diode", { { diode, 20.0f, -1 } } },
    };
    auto input = makeSine (110.0, rate, 4000, 1.5f);
    const float extremes[] = { 1.0e3f, -3.0e4f, 60.0f, -60.0f, std::numeric_limits<float>::infinity(),
                               -std::numeric_limits<float>::infinity(), std::numeric_limits<float>::quiet_NaN(), 0.0f, -0.0f };
    for (size_t k = 0; k < std::size (extremes); ++k)
        input[3000 + 7 * k] = extremes[k];

    for (const auto& c : cases)
    {
        const int count = (int) c.lanes.size();
        DriveStage alone[DriveStage::maxSideBySide], together[DriveStage::maxSideBySide];
        DriveStage* stages[DriveStage::maxSideBySide];
        for (int k = 0; k < count; ++k)
        {
            alone[k] = together[k] = makeStage (c.lanes[(size_t) k].mode, c.lanes[(size_t) k].driveDb);
            stages[k] = &together[k];
        }

        for (size_t i = 0; i < input.size(); ++i)
        {
            if (i == 1000)
                for (int k = 0; k < count; ++k)
                    if (c.lanes[(size_t) k].switchTo >= 0)
                    {
                        alone[k].requestMode (c.lanes[(size_t) k].switchTo);
                        together[k].requestMode (c.lanes[(size_t) k].switchTo);
                    }

            float x[DriveStage::maxSideBySide];
            for (int k = 0; k < count; ++k)
                x[k] = input[i] * (1.0f - 0.1f * (float) k);
            float expected[DriveStage::maxSideBySide];
            for (int k = 0; k < count; ++k)
                expected[k] = alone[k].process (x[k]);
            DriveStage::processSideBySide (stages, x, count);
            for (int k = 0; k < count; ++k)
                ASSERT_EQ (bitsOf (x[k]), bitsOf (expected[k])) << c.name << ", lane " << k << " at sample " << i << ": " << x[k] << " against " << expected[k];
        }
    }
}

} // namespace drive_stage_tests
