// The voice's modulation effect on rendered audio: where its delay sweeps, how the two channels'
// LFOs relate, that the phaser's notches follow the LFO, and that switching never clicks.
#include "dsp/effects/ModFxLine.h"
#include "support/AudioMeasure.h"
#include "support/PairRuns.h"

#include <gtest/gtest.h>

#include <complex>
#include <cstring>
#include <functional>

namespace mod_fx_line_tests
{

using namespace veskand::test;
using veskand::dsp::ModFxLine;

namespace
{
constexpr double rate = 44100.0;
constexpr auto pi = juce::MathConstants<float>::pi;

ModFxLine makeLine (int mode, float depth, float lfoRate, float mix = 1.0f, float lfoOffset = 0.0f)
{
    ModFxLine line;
    line.prepare (rate);
    line.setLfoOffset (lfoOffset);
    line.setMode (mode);
    line.setRate (lfoRate);
    line.setDepth (depth);
    line.setFeedback (0.0f);
    line.setMix (mix);
    line.setEnabled (true);
    for (int i = 0; i < (int) (0.04 * rate); ++i) // fill and fade in
        line.process (0.0f);
    return line;
}

Samples run (ModFxLine& line, const Samples& in)
{
    Samples out (in.size());
    for (size_t i = 0; i < in.size(); ++i)
        out[i] = line.process (in[i]);
    return out;
}

// Feeds small impulses every `spacing` samples and returns the delay (ms) each one came back
// with, measured as the centroid of the output between it and the next impulse.
struct SweptDelays
{
    std::vector<double> timesSeconds;
    std::vector<double> delaysMs;
};

SweptDelays measureSweptDelays (ModFxLine& line, int spacing, int count)
{
    Samples in ((size_t) (spacing * count), 0.0f);
    for (int k = 0; k < count; ++k)
        in[(size_t) (k * spacing)] = 0.01f; // small: the chorus's soft clip stays linear
    const auto out = run (line, in);

    SweptDelays result;
    for (int k = 1; k < count; ++k) // the first impulse also lands while the wet part fades in
    {
        double weighted = 0.0, total = 0.0;
        for (int n = 1; n < spacing; ++n)
        {
            const auto v = std::abs ((double) out[(size_t) (k * spacing + n)]);
            weighted += v * n;
            total += v;
        }
        result.timesSeconds.push_back (k * spacing / rate);
        result.delaysMs.push_back (total > 0.0 ? 1000.0 * weighted / total / rate : -1.0);
    }
    return result;
}

// Phase (radians) of the component at hz of a sequence sampled at the given times.
double phaseAt (const SweptDelays& d, double hz)
{
    std::complex<double> sum;
    for (size_t k = 0; k < d.delaysMs.size(); ++k)
        sum += d.delaysMs[k] * std::exp (std::complex<double> (0.0, -2.0 * juce::MathConstants<double>::pi * hz * d.timesSeconds[k]));
    return std::arg (sum);
}
} // namespace

TEST (ModFxLine, ChorusAndFlangerSweepTheirDelayRanges)
{
    struct Case
    {
        int mode;
        float depth;
        double minMs, maxMs;
    };
    // The one-pole low-pass behind the chorus shifts its centroid by about 1.3 samples (0.03 ms).
    const Case cases[] = {
        { ModFxLine::chorus, 0.0f, 18.03, 18.03 },
        { ModFxLine::chorus, 1.0f, 10.03, 26.03 },
        { ModFxLine::chorus, 0.5f, 14.03, 22.03 },
        { ModFxLine::flanger, 0.0f, 4.0, 4.0 },
        { ModFxLine::flanger, 1.0f, 0.5, 7.5 },
    };

    for (const auto& c : cases)
    {
        auto line = makeLine (c.mode, c.depth, 1.0f);
        const auto spacing = c.mode == ModFxLine::chorus ? 1323 : 441; // 30 ms or 10 ms
        const auto measured = measureSweptDelays (line, spacing, (int) (2.0 * rate) / spacing);
        const auto [lo, hi] = std::minmax_element (measured.delaysMs.begin(), measured.delaysMs.end());
        EXPECT_NEAR (*lo, c.minMs, 0.06) << "mode " << c.mode << " depth " << c.depth;
        EXPECT_NEAR (*hi, c.maxMs, 0.06) << "mode " << c.mode << " depth " << c.depth;
    }
}

TEST (ModFxLine, RightChannelLfoLeadsByAQuarterCycle)
{
    for (float lfoRate : { 0.5f, 2.0f })
    {
        auto left = makeLine (ModFxLine::flanger, 1.0f, lfoRate, 1.0f, 0.0f);
        auto right = makeLine (ModFxLine::flanger, 1.0f, lfoRate, 1.0f, pi / 2.0f);
        const auto l = measureSweptDelays (left, 441, 400); // 4 s: whole cycles at both rates
        const auto r = measureSweptDelays (right, 441, 400);

        auto lead = phaseAt (r, lfoRate) - phaseAt (l, lfoRate);
        lead = std::remainder (lead, 2.0 * juce::MathConstants<double>::pi);
        EXPECT_NEAR (lead, juce::MathConstants<double>::halfPi, 0.05) << lfoRate << " Hz";
    }
}

TEST (ModFxLine, PhaserNotchesFollowTheLfo)
{
    // At the slowest rate the LFO stands still over one impulse response, so the response shows
    // the notches at one sweep position: the crest (offset +pi/2) and the trough (-pi/2).
    constexpr int order = 13;
    const auto lowestNotchHz = [] (float lfoOffset)
    {
        auto line = makeLine (ModFxLine::phaser, 1.0f, 0.05f, 1.0f, lfoOffset);
        Samples impulse (1 << order, 0.0f);
        impulse[0] = 1.0f;
        const auto response = frequencyResponseDb (run (line, impulse), order);

        // first local minimum above 40 Hz that is at least 20 dB deep
        const auto firstBin = (size_t) (40.0 * (1 << order) / rate);
        for (size_t k = firstBin; k + 1 < response.size(); ++k)
            if (response[k] < -20.0f && response[k] <= response[k - 1] && response[k] <= response[k + 1])
                return k * rate / (1 << order);
        return 0.0;
    };

    const auto atCrest = lowestNotchHz (pi / 2.0f);
    const auto atTrough = lowestNotchHz (-pi / 2.0f);
    ASSERT_GT (atTrough, 0.0) << "no notch at the trough";
    ASSERT_GT (atCrest, 0.0) << "no notch at the crest";
    // The sweep spans exp (2 x 1.245), about a factor of 12.
    EXPECT_NEAR (atCrest / atTrough, std::exp (2.0 * 1.245), 1.5);
}

// The LFO and the phaser's coefficients are worked out a few samples ahead. A line whose offset
// is set again before every sample works them out afresh each time: both must give the same bits
// while the rate and depth move between samples, the mode changes (with a change waiting behind
// a running crossfade) and the line is switched off and on again.
TEST (ModFxLine, WorkingTheLfoOutAheadGivesWhatEachSampleWouldGive)
{
    ModFxLine ahead = makeLine (ModFxLine::phaser, 0.7f, 2.0f, 0.8f, 0.3f);
    ModFxLine afresh = makeLine (ModFxLine::phaser, 0.7f, 2.0f, 0.8f, 0.3f);
    for (auto* line : { &ahead, &afresh })
        line->setFeedback (0.6f);

    for (int i = 0; i < 6000; ++i)
    {
        for (auto* line : { &ahead, &afresh })
        {
            if (i % 37 == 5)
                line->setRate (0.5f + 0.001f * (float) i);
            if (i % 23 == 11)
                line->setDepth (0.2f + 0.0001f * (float) i);
            if (i == 2000)
                line->setMode (ModFxLine::chorus);
            if (i == 2100)
                line->setMode (ModFxLine::phaser);
            if (i == 2103)
                line->setMode (ModFxLine::flanger);
            if (i == 3500)
                line->setMode (ModFxLine::phaser);
            if (i == 4000 || i == 4700)
                line->setEnabled (i > 4000);
        }
        afresh.setLfoOffset (0.3f);
        const float x = std::sin (0.05f * (float) i) + 0.3f * std::sin (0.31f * (float) i);
        const float a = ahead.process (x), b = afresh.process (x);
        ASSERT_EQ (std::memcmp (&a, &b, sizeof a), 0) << "sample " << i;
    }
}

// The voice runs its two lines over a whole chunk at a time. However the chunks fall and whatever
// is handed in between them (rate, depth, feedback, mix, a mode on one side or both, the switch),
// the pair must give what one call of process per sample gives, to the bit.
TEST (ModFxLine, APairRunOverChunksGivesWhatEachSampleWouldGive)
{
    const std::function<void (ModFxLine&, int)> none = [] (ModFxLine&, int) {};
    const std::vector<PairChunk<ModFxLine>> chunks = {
        { 1500, none }, // filling the line, fading in, then at rest
        { 513, [] (ModFxLine& l, int) { l.setRate (2.5f); } },
        { 64, [] (ModFxLine& l, int) { l.setDepth (0.3f); } },
        { 1, [] (ModFxLine& l, int) { l.setFeedback (0.9f); } },
        { 130, [] (ModFxLine& l, int) { l.setMix (0.4f); } },
        { 700, [] (ModFxLine& l, int) { l.setMode (ModFxLine::chorus); } },
        { 400, [] (ModFxLine& l, int) { l.setMode (ModFxLine::phaser); } },
        { 300, [] (ModFxLine& l, int side) { if (side == 1) l.setMode (ModFxLine::flanger); } },
        { 500, [] (ModFxLine& l, int side) { if (side == 1) l.setMode (ModFxLine::phaser); } },
        { 97, [] (ModFxLine& l, int side) { if (side == 0) l.setEnabled (false); } },
        { 900, [] (ModFxLine& l, int) { l.setEnabled (false); } },
        { 2000, [] (ModFxLine& l, int) { l.setEnabled (true); } },
    };

    ModFxLine stepped[2], chunked[2];
    for (auto* pair : { stepped, chunked })
    {
        for (int side = 0; side < 2; ++side)
        {
            auto& line = pair[side];
            line.prepare (rate);
            line.setLfoOffset (0.5f * pi * (float) side);
            line.setMode (ModFxLine::phaser);
            line.setRate (1.3f);
            line.setDepth (0.8f);
            line.setFeedback (0.6f);
            line.setMix (0.7f);
            line.setEnabled (true);
        }
    }

    expectPairRunsGiveSteps (stepped, chunked, chunks, ModFxLine::processPair,
                             [] (ModFxLine& chunkedLine, ModFxLine& steppedLine, int side, int position)
                             { ASSERT_EQ (chunkedLine.getTailLevel(), steppedLine.getTailLevel()) << "side " << side << " after sample " << position; });
}

TEST (ModFxLine, DisabledLinePassesItsInputUnchanged)
{
    ModFxLine line;
    line.prepare (rate);
    line.setMix (1.0f);
    const auto in = makeNoise (4096);
    EXPECT_EQ (run (line, in), in);
}

TEST (ModFxLine, AnIdleLineSkipsAStretchAsItWouldProcessIt)
{
    // The voice skips an idle line's samples a chunk at a time: once switched off and faded out
    // it gives its input back, and skipping n samples leaves the tail where n calls would.
    for (int mode : { (int) ModFxLine::chorus, (int) ModFxLine::phaser })
    {
        auto line = makeLine (mode, 0.7f, 3.0f, 0.8f);
        run (line, makeNoise (2048, 0.8f));
        EXPECT_FALSE (line.isIdle());
        line.setEnabled (false);
        int fading = 0;
        while (! line.isIdle() && fading < (int) rate)
        {
            line.process (0.1f);
            ++fading;
        }
        ASSERT_TRUE (line.isIdle()) << "mode " << mode;
        EXPECT_GT (fading, 0);

        auto skipped = line, stepped = line;
        skipped.skipIdle (300);
        const auto in = makeNoise (300);
        EXPECT_EQ (run (stepped, in), in);
        EXPECT_EQ (skipped.getTailLevel(), stepped.getTailLevel()) << "mode " << mode;

        line.setEnabled (true);
        EXPECT_FALSE (line.isIdle());
    }
}

TEST (ModFxLine, TailLevelCoversEverythingStillSounding)
{
    // The voice stops rendering once the tail level falls to 1e-5: nothing audible may follow.
    for (int mode : { (int) ModFxLine::chorus, (int) ModFxLine::flanger, (int) ModFxLine::phaser })
    {
        auto line = makeLine (mode, 0.7f, 3.0f, 0.8f);
        line.setFeedback (0.95f);
        run (line, makeNoise (8192, 0.8f));

        bool fellSilent = false;
        for (int i = 0; i < 10 * (int) rate && ! fellSilent; ++i)
        {
            const auto out = line.process (0.0f);
            ASSERT_LE (std::abs (out), line.getTailLevel()) << "mode " << mode << " sample " << i;
            fellSilent = line.getTailLevel() <= 1.0e-5f;
        }
        EXPECT_TRUE (fellSilent) << "mode " << mode << " never decays";
    }
}

TEST (ModFxLine, SwitchingInTheMiddleOfANoteDoesNotClick)
{
    // A low sine through the line while it is switched on, across all modes and off again; the
    // worst click around any switch must stay at the level of the steady sound around it.
    const auto in = makeSine (97.0, rate, (int) rate * 2, 0.5f);
    ModFxLine line;
    line.prepare (rate);
    line.setRate (0.6f);
    line.setDepth (0.5f);
    line.setFeedback (0.5f);
    line.setMix (0.7f);

    struct Switch
    {
        int at;
        bool enabled;
        int mode;
    };
    const Switch switches[] = { { 11025, true, ModFxLine::chorus },
                                { 22050, true, ModFxLine::flanger },
                                { 33075, true, ModFxLine::phaser },
                                { 44100, true, ModFxLine::chorus },
                                { 55125, false, ModFxLine::chorus } };

    Samples out (in.size());
    size_t next = 0;
    for (size_t i = 0; i < in.size(); ++i)
    {
        if (next < std::size (switches) && (int) i == switches[next].at)
        {
            line.setMode (switches[next].mode);
            line.setEnabled (switches[next].enabled);
            ++next;
        }
        out[i] = line.process (in[i]);
    }

    const auto window = [&out] (int from, int length) { return Samples (out.begin() + from, out.begin() + from + length); };
    for (const auto& s : switches)
    {
        const auto around = clickMetric (window (s.at - 1000, 2000), rate);
        const auto steadyBefore = clickMetric (window (s.at - 5000, 3000), rate);
        const auto steadyAfter = clickMetric (window (s.at + 2000, 3000), rate);
        EXPECT_LT (around, 2.0f * std::max (steadyBefore, steadyAfter)) << "switch at " << s.at;
    }
}

TEST (ModFxLine, NonFiniteSettingsAreIgnored)
{
    auto line = makeLine (ModFxLine::flanger, 0.5f, 1.0f, 0.5f);
    const auto nan = std::numeric_limits<float>::quiet_NaN();
    const auto inf = std::numeric_limits<float>::infinity();
    line.setRate (nan);
    line.setDepth (inf);
    line.setFeedback (nan);
    line.setMix (-inf);
    line.setLfoOffset (nan);
    EXPECT_TRUE (allFinite (run (line, makeNoise (8192))));
}

TEST (ModFxLine, ALineUsedBeforePrepareStaysSafe)
{
    ModFxLine line;
    line.setMix (1.0f);
    line.setEnabled (true);
    for (int mode : { (int) ModFxLine::chorus, (int) ModFxLine::flanger, (int) ModFxLine::phaser })
    {
        line.setMode (mode);
        EXPECT_TRUE (allFinite (run (line, makeNoise (2048)))) << mode;
    }
}

} // namespace mod_fx_line_tests
