// The voice's envelopes: segment timing, parity with juce::ADSR where it is right, a release that
// survives new times, and settings that reach the envelopes only when they change.
#include "dsp/modulation/EnvelopeSettings.h"

#include <gtest/gtest.h>

namespace envelope_tests
{

using namespace veskand::dsp;

namespace
{
constexpr double rate = 48000.0;

Envelope prepared (Envelope::Parameters parameters)
{
    Envelope envelope;
    envelope.setSampleRate (rate);
    envelope.setParameters (parameters);
    return envelope;
}

// Samples until the envelope value satisfies the predicate (or the limit).
template <typename Predicate>
int samplesUntil (Envelope& envelope, Predicate&& predicate, int limit = 10 * (int) rate)
{
    for (int i = 1; i <= limit; ++i)
        if (predicate (envelope.getNextSample()))
            return i;
    return -1;
}
} // namespace

TEST (Envelope, StagesTakeTheirSetTimes)
{
    struct Case { float attack, decay, sustain, release; };
    const Case cases[] = { { 0.01f, 0.1f, 0.5f, 0.2f }, { 0.5f, 0.02f, 0.0f, 1.0f }, { 0.002f, 1.5f, 0.8f, 0.003f } };
    for (const auto& c : cases)
    {
        auto envelope = prepared ({ c.attack, c.decay, c.sustain, c.release });
        envelope.noteOn();
        const auto label = ::testing::Message() << c.attack << " " << c.decay << " " << c.sustain << " " << c.release;
        EXPECT_NEAR (samplesUntil (envelope, [] (float v) { return v >= 1.0f; }), c.attack * rate, 2.0) << label;
        // decay covers 1 - sustain in its time
        EXPECT_NEAR (samplesUntil (envelope, [&] (float v) { return v <= c.sustain; }), c.decay * rate, 2.0) << label;
        envelope.noteOff();
        EXPECT_EQ (envelope.isActive(), c.sustain > 0.0f) << label;
        if (c.sustain > 0.0f)
        {
            EXPECT_NEAR (samplesUntil (envelope, [] (float v) { return v <= 0.0f; }), c.release * rate, 2.0) << label;
            EXPECT_FALSE (envelope.isActive()) << label;
        }
    }
}

TEST (Envelope, MatchesJuceAdsrWhenTimesHoldStill)
{
    const Envelope::Parameters settings[] = { { 0.01f, 0.05f, 0.6f, 0.08f }, { 0.0f, 0.02f, 0.3f, 0.0f }, { 0.0f, 0.0f, 0.7f, 0.01f }, { 0.004f, 0.0f, 0.2f, 0.03f } };
    for (const auto& p : settings)
    {
        auto ours = prepared (p);
        juce::ADSR reference;
        reference.setSampleRate (rate);
        reference.setParameters (p);

        // note on, off in the middle of the decay, on again during the release, off in sustain
        const int events[] = { 0, 1200, 2000, 9000 };
        for (int i = 0; i < 14000; ++i)
        {
            if (i == events[0] || i == events[2])
            {
                ours.noteOn();
                reference.noteOn();
            }
            if (i == events[1] || i == events[3])
            {
                ours.noteOff();
                reference.noteOff();
            }
            const float expected = reference.getNextSample();
            ASSERT_NEAR (ours.getNextSample(), expected, 1.0e-4f) << "sample " << i << ", attack " << p.attack;
            if (expected > 1.0e-3f) // JUCE's float steps may end a segment a sample apart
            {
                ASSERT_EQ (ours.isActive(), reference.isActive()) << "sample " << i << ", attack " << p.attack;
            }
        }
    }
}

TEST (Envelope, NewTimesDuringTheReleaseKeepItGoing)
{
    // Sustain 0 is the case that used to fall silent: the release rate came from the sustain level.
    struct Case { float sustain; float newRelease; float newSustain; };
    const Case cases[] = { { 0.0f, 0.4f, 0.0f }, { 0.0f, 0.1f, 0.0f }, { 0.6f, 0.4f, 0.6f }, { 0.6f, 0.2f, 0.0f } };
    for (const auto& c : cases)
    {
        auto envelope = prepared ({ 0.001f, 0.05f, c.sustain, 0.2f });
        envelope.noteOn();
        for (int i = 0; i < 1000; ++i) // part of the way into the decay
            envelope.getNextSample();
        envelope.noteOff();
        const float startLevel = envelope.getNextSample();
        for (int i = 0; i < 2400; ++i) // 50 ms of release
            envelope.getNextSample();
        const float before = envelope.getNextSample();

        envelope.setParameters ({ 0.001f, 0.05f, c.newSustain, c.newRelease });
        const float after = envelope.getNextSample();
        const auto label = ::testing::Message() << "sustain " << c.sustain << " to " << c.newSustain << ", release 0.2 to " << c.newRelease;
        EXPECT_TRUE (envelope.isActive()) << label;
        EXPECT_GT (after, 0.0f) << label;
        EXPECT_NEAR (after, before, 2.0f * startLevel / (c.newRelease * (float) rate)) << label;

        // the rest of the release runs at the new slope: the full release from the release's
        // starting level would take the new time
        const int remaining = samplesUntil (envelope, [] (float v) { return v <= 0.0f; });
        EXPECT_NEAR (remaining, after / startLevel * c.newRelease * rate, 3.0) << label;
    }
}

// A note started over a sounding envelope: the plain envelope turns a corner (or jumps, with an
// instant attack) where the attack takes over; with a crossover the output goes on at its old slope
// and bends smoothly into the new note's envelope, which it then follows exactly. The new note's
// own corners (the top of its attack) stay; a note started from silence has them too.
TEST (Envelope, ARetriggerCrossesOverWithoutACorner)
{
    constexpr int blend = 144; // 3 ms
    struct Case { const char* what; Envelope::Parameters settings; int releaseAt; std::vector<int> noteOns; };
    const Case cases[] = {
        { "in the release", { 0.005f, 0.1f, 1.0f, 0.5f }, 2000, { 6800 } },
        { "in the release, instant attack", { 0.0f, 0.1f, 0.6f, 0.5f }, 2000, { 6800 } },
        { "in the decay", { 0.002f, 0.3f, 0.0f, 0.5f }, 100000, { 2000 } },
        { "in the attack", { 0.05f, 0.1f, 0.5f, 0.5f }, 100000, { 1000 } },
        { "again during a crossover", { 0.001f, 0.1f, 0.0f, 0.2f }, 2000, { 6800, 6860 } },
    };

    // Largest change of slope within the samples [from, to).
    const auto largestBend = [] (const std::vector<float>& y, int from, int to)
    {
        float worst = 0.0f;
        for (int i = std::max (from, 1); i < std::min (to, (int) y.size() - 1); ++i)
            worst = std::max (worst, std::abs (y[(size_t) i + 1] - 2.0f * y[(size_t) i] + y[(size_t) i - 1]));
        return worst;
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        auto crossing = prepared (c.settings);
        crossing.setRetriggerBlend (blend);
        auto plain = prepared (c.settings);

        std::vector<float> crossed, cornered;
        crossing.noteOn();
        plain.noteOn();
        for (int i = 0; i < 12000; ++i)
        {
            if (i == c.releaseAt)
            {
                crossing.noteOff();
                plain.noteOff();
            }
            if (std::find (c.noteOns.begin(), c.noteOns.end(), i) != c.noteOns.end())
            {
                crossing.noteOn();
                plain.noteOn();
            }
            crossed.push_back (crossing.getNextSample());
            cornered.push_back (plain.getNextSample());
        }

        // where each note starts: a plain envelope that runs straight on (an attack restarted
        // in its attack) has no corner to smooth, and the crossover must add none
        for (auto on : c.noteOns)
        {
            const auto corner = largestBend (cornered, on - 1, on + 2);
            EXPECT_LE (largestBend (crossed, on - 1, on + 2), std::max (0.05f * corner, 1.0e-6f)) << "note-on at " << on;
        }
        const auto end = c.noteOns.back() + blend;
        for (int i = end; i < (int) crossed.size(); ++i)
            ASSERT_EQ (crossed[(size_t) i], cornered[(size_t) i]) << "sample " << i;
    }
}

TEST (Envelope, BrokenSettingsBecomeInstantSegments)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    auto envelope = prepared ({ nan, -1.0f, nan, std::numeric_limits<float>::infinity() });
    envelope.noteOn();
    for (int i = 0; i < 10; ++i)
        EXPECT_TRUE (std::isfinite (envelope.getNextSample()));
    envelope.noteOff();
    EXPECT_FALSE (envelope.isActive());
}

TEST (EnvelopeSettings, ModulationScalesTimesInOctavesAndClampsSustain)
{
    const Envelope::Parameters base { 0.1f, 0.2f, 0.5f, 0.4f };
    struct Case { EnvelopeOffsets offsets; Envelope::Parameters expected; };
    const Case cases[] = {
        { {}, base },
        { { 1.0f, -1.0f, 0.25f, 2.0f }, { 0.2f, 0.1f, 0.75f, 1.6f } },
        { { 0.0f, 0.0f, 0.8f, 0.0f }, { 0.1f, 0.2f, 1.0f, 0.4f } },
        { { 0.0f, 0.0f, -0.9f, 0.0f }, { 0.1f, 0.2f, 0.0f, 0.4f } },
        { { std::numeric_limits<float>::quiet_NaN(), 0.0f, std::numeric_limits<float>::quiet_NaN(), 0.0f }, { 0.1f, 0.2f, 0.0f, 0.4f } },
    };
    for (const auto& c : cases)
    {
        const auto p = modulatedEnvelopeSettings (base, c.offsets);
        EXPECT_FLOAT_EQ (p.attack, c.expected.attack);
        EXPECT_FLOAT_EQ (p.decay, c.expected.decay);
        EXPECT_FLOAT_EQ (p.sustain, c.expected.sustain);
        EXPECT_FLOAT_EQ (p.release, c.expected.release);
    }
}

TEST (EnvelopeSettings, BindingReadsParametersAndZeroForMissingOnes)
{
    std::atomic<float> attack { 0.02f }, sustain { 0.7f };
    EnvelopeBinding binding;
    binding.bind ([&] (const juce::String& id) -> std::atomic<float>*
                  {
                      if (id == "ampAttack")
                          return &attack;
                      if (id == "ampSustain")
                          return &sustain;
                      return nullptr;
                  },
                  "amp");
    const auto p = binding.read();
    EXPECT_FLOAT_EQ (p.attack, 0.02f);
    EXPECT_FLOAT_EQ (p.decay, 0.0f);
    EXPECT_FLOAT_EQ (p.sustain, 0.7f);
    EXPECT_FLOAT_EQ (p.release, 0.0f);
}

TEST (EnvelopeSettings, EnvelopesAreSetOnlyWhenAValueMoves)
{
    struct CountingEnvelope
    {
        int calls = 0;
        Envelope::Parameters last;
        void setParameters (const Envelope::Parameters& p) { ++calls; last = p; }
    };
    CountingEnvelope a, b;
    EnvelopeSettings settings;
    const Envelope::Parameters first { 0.1f, 0.2f, 0.5f, 0.3f };

    EXPECT_TRUE (settings.update (first, a, b)); // nothing applied yet
    EXPECT_FALSE (settings.update (first, a, b));
    EXPECT_EQ (a.calls, 1);
    EXPECT_EQ (b.calls, 1);

    auto moved = first;
    moved.release = std::nextafter (0.3f, 1.0f);
    EXPECT_TRUE (settings.update (moved, a, b));
    EXPECT_EQ (b.last.release, moved.release);

    settings.apply (moved, a); // note-on: always
    EXPECT_EQ (a.calls, 3);

    settings.markNotApplied(); // after a reset
    EXPECT_TRUE (settings.update (moved, a, b));
    EXPECT_EQ (b.calls, 3);
}

// A run rendered a segment at a time gives the same values as sample by sample, through every
// segment, a retrigger blend and the end of the release, in runs that end anywhere.
TEST (Envelope, RenderingARunMatchesSampleBySample)
{
    auto byRuns = prepared ({ 0.001f, 0.002f, 0.3f, 0.003f });
    auto bySamples = prepared ({ 0.001f, 0.002f, 0.3f, 0.003f });
    byRuns.setRetriggerBlend (17);
    bySamples.setRetriggerBlend (17);

    std::vector<float> runs, samples;
    int runLength = 1;
    const auto play = [&] (int numSamples)
    {
        while (numSamples > 0)
        {
            const auto n = std::min (numSamples, runLength);
            const auto start = runs.size();
            runs.resize (start + (size_t) n);
            byRuns.render (runs.data() + start, n);
            for (int i = 0; i < n; ++i)
                samples.push_back (bySamples.getNextSample());
            numSamples -= n;
            runLength = runLength % 61 + 7;
        }
    };

    for (auto* e : { &byRuns, &bySamples })
        e->noteOn();
    play (300);
    for (auto* e : { &byRuns, &bySamples })
        e->noteOn();
    play (100);
    for (auto* e : { &byRuns, &bySamples })
        e->noteOff();
    play (300);
    ASSERT_FALSE (byRuns.isActive());

    ASSERT_EQ (runs.size(), samples.size());
    for (size_t i = 0; i < runs.size(); ++i)
        ASSERT_EQ (runs[i], samples[i]) << "sample " << i;

    // skipping is rendering without the values
    for (auto* e : { &byRuns, &bySamples })
        e->noteOn();
    byRuns.skip (123);
    for (int i = 0; i < 123; ++i)
        bySamples.getNextSample();
    EXPECT_EQ (byRuns.getNextSample(), bySamples.getNextSample());
}

// Seconds-long segments at the oversampled rate, rendered and skipped in long runs, give the same
// values as sample by sample: the runs step most of their way a binade at a time.
TEST (Envelope, LongSegmentsInLongRunsMatchSampleBySample)
{
    const Envelope::Parameters settings[] = {
        { 0.003f, 1.7f, 0.0f, 2.5f },  // a DCW sweep falling to nothing
        { 0.5f, 0.8f, 0.62f, 4.0f },   // a slow pad
        { 0.0f, 0.37f, 0.001f, 0.0f }, // instant attack, falls almost to silence, cut at release
        { 1.3f, 0.0f, 0.4f, 0.9f },    // no decay: the attack ends in the sustain
    };
    for (const auto& p : settings)
    {
        Envelope byRuns, bySamples;
        for (auto* e : { &byRuns, &bySamples })
        {
            e->setSampleRate (96000.0);
            e->setParameters (p);
            e->noteOn();
        }
        std::vector<float> run;
        int runLength = 5;
        for (int i = 0; i < 80; ++i)
        {
            if (i == 50)
                for (auto* e : { &byRuns, &bySamples })
                    e->noteOff();
            run.resize ((size_t) runLength);
            if (i % 3 == 2)
            {
                byRuns.skip (runLength);
                for (int j = 0; j < runLength; ++j)
                    bySamples.getNextSample();
            }
            else
            {
                byRuns.render (run.data(), runLength);
                for (int j = 0; j < runLength; ++j)
                    ASSERT_EQ (run[(size_t) j], bySamples.getNextSample()) << "attack " << p.attack << ", run " << i << ", sample " << j;
            }
            ASSERT_EQ (byRuns.isActive(), bySamples.isActive());
            runLength = runLength * 7 % 9001 + 1;
        }
        EXPECT_EQ (byRuns.getNextSample(), bySamples.getNextSample());
    }
}

} // namespace envelope_tests
