// The drive/filter section as the voice runs it: settings per host sample, switches latched per
// chunk, two oversampled samples per host sample. Measured on what comes out of it.
#include "dsp/shapers/DriveFilterSection.h"
#include "support/AudioMeasure.h"
#include "support/RealtimeGuard.h"
#include "support/WideVectors.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <limits>

namespace drive_filter_section_tests
{

using namespace veskand::test;
using veskand::dsp::DriveFilterSection;
using veskand::dsp::SwitchCrossfade;

namespace
{
constexpr double rate = 96000.0; // oversampled
constexpr int chunk = 128;       // oversampled samples per chunk of 64 host samples
constexpr int soft = 0, diode = 1, fold = 2;
constexpr int ladder = 0, phase = 3;
constexpr int preFilter = 0, postFilter = 1;

float dbToGain (float dB) { return std::pow (10.0f, dB / 20.0f); }

// A run's ports over the two blockers and the mix's added and bypassed parts from a run's start.
DriveFilterSection::Ports portsOver (veskand::dsp::DcBlocker (&blockers)[2], const float* added, const float* bypassed)
{
    DriveFilterSection::Ports ports;
    ports.blockers[0] = &blockers[0];
    ports.blockers[1] = &blockers[1];
    ports.added = added;
    ports.bypassed = bypassed;
    return ports;
}

// The section with the voice's calling pattern around it.
struct Rig
{
    DriveFilterSection section;
    DriveFilterSection::Settings settings;
    DriveFilterSection::MultibandSettings multiband;
    int driveMode = soft, filterModel = ladder, position = preFilter;
    SwitchCrossfade feedbackPosition; // e6 fades as the voice renders it

    Rig()
    {
        settings.driveDb = 12.0f;
        settings.filterAmount = 1.0f;
        settings.cutoffHz = 1200.0f;
        settings.resonance = 0.5f;
    }

    void start()
    {
        section.prepare (rate);
        section.snapAtNoteOn (driveMode, filterModel, position);
        feedbackPosition.prepare (rate);
    }

    // onSample runs before each oversampled sample, e.g. to change a setting at a given moment
    Samples run (const Samples& x, const std::function<void (size_t)>& onSample = {})
    {
        Samples y (x.size());
        runInto (x, y, onSample);
        return y;
    }

    void runInto (const Samples& x, Samples& y, const std::function<void (size_t)>& onSample)
    {
        for (size_t i = 0; i < x.size(); ++i)
        {
            if (onSample)
                onSample (i);
            if (i % chunk == 0)
                section.latch (driveMode, filterModel, position);
            if (i % 2 == 0)
            {
                section.setParameters (settings);
                section.setMultibandParameters (multiband);
            }
            const float w = feedbackPosition.incomingWeight();
            const float e6 = (float) feedbackPosition.previous() * (1.0f - w) + (float) feedbackPosition.current() * w;
            feedbackPosition.advance();
            float left = x[i], right = x[i];
            section.process (left, right, e6);
            y[i] = left;
        }
    }
};

Samples bassTone (int n)
{
    auto x = makeSine (110.0, rate, n, 0.4f);
    const auto fifth = makeSine (165.0, rate, n, 0.3f);
    for (size_t i = 0; i < x.size(); ++i)
        x[i] += fifth[i];
    return x;
}
} // namespace

TEST (DriveFilterSection, FeedbackEntersBeforeTheDriveOrAfterTheFilter)
{
    // a clean drive with a gain of 2 and no filter: y = 2 (x + 0.35 y) before the drive, y = 2 x + 0.35 y after
    Rig rig;
    rig.settings.driveDb = 0.0f;
    rig.settings.driveGain = 2.0f;
    rig.settings.filterAmount = 0.0f;
    rig.settings.feedbackAmount = 1.0f;
    rig.settings.feedbackToneHz = 12000.0f;
    const Samples x (9600, 0.02f);

    for (auto [where, expected] : { std::pair { 0, 0.04 / (1.0 - 0.7) }, std::pair { 1, 0.04 / (1.0 - 0.35) } })
    {
        rig.feedbackPosition.snap (where);
        rig.start();
        const auto y = rig.run (x);
        EXPECT_NEAR (y.back(), expected, 0.01 * expected) << (where == 0 ? "pre drive" : "post filter");
    }

    // without feedback the position makes no difference at all
    Rig a, b;
    a.feedbackPosition.snap (0);
    b.feedbackPosition.snap (1);
    a.start();
    b.start();
    EXPECT_EQ (a.run (bassTone (9600)), b.run (bassTone (9600)));
}

TEST (DriveFilterSection, FeedbackLoopStaysBoundedAtEverySetting)
{
    // loop gains above one: a clean or driven stage with its output gain and makeup turned up, a
    // resonant filter inside the loop, at both feedback positions
    struct Case
    {
        const char* what;
        int mode, model;
        float driveDb, driveGainDb;
        bool makeup;
        float resonance, filterAmount;
    };
    const Case cases[] {
        { "soft, clean, +12 dB out", soft, ladder, 0.0f, 12.0f, false, 0.0f, 0.0f },
        { "diode 24 dB, makeup, +12 dB out", diode, ladder, 24.0f, 12.0f, true, 0.0f, 0.0f },
        { "fold 24 dB, makeup, +12 dB out", fold, ladder, 24.0f, 12.0f, true, 0.3f, 1.0f },
        { "soft 6 dB into a screaming ladder", soft, ladder, 6.0f, 12.0f, true, 1.0f, 1.0f },
        { "clean into the phase loop", soft, phase, 0.0f, 12.0f, false, 1.0f, 1.0f },
    };
    for (const auto& c : cases)
        for (int where : { 0, 1 })
        {
            Rig rig;
            rig.driveMode = c.mode;
            rig.filterModel = c.model;
            rig.settings.driveDb = c.driveDb;
            rig.settings.driveGain = dbToGain (c.driveGainDb);
            rig.settings.autoMakeup = c.makeup;
            rig.settings.resonance = c.resonance;
            rig.settings.filterAmount = c.filterAmount;
            rig.settings.feedbackAmount = 1.0f;
            rig.settings.feedbackToneHz = 12000.0f;
            rig.feedbackPosition.snap (where);
            rig.start();
            auto x = bassTone ((int) rate);
            x.resize (x.size() * 3 / 2, 0.0f); // and a stretch of silence after it
            const auto y = rig.run (x);
            ASSERT_TRUE (allFinite (y)) << c.what << (where == 0 ? ", pre drive" : ", post filter");
            EXPECT_LT (peak (y), 40.0f) << c.what << (where == 0 ? ", pre drive" : ", post filter");
        }
}

TEST (DriveFilterSection, AutoMakeupFollowsTheDriveTheStagesGet)
{
    // small signals: soft keeps unity and diode 0.9, so what is left is the makeup of 0.5 and
    // 0.55 dB per dB of drive
    struct Case
    {
        int mode;
        float driveDb, expectedDb;
    };
    for (const auto& c : { Case { soft, 12.0f, 6.0f }, Case { diode, 12.0f, 6.6f + toDb (0.9f) },
                           Case { soft, 24.0f, 12.0f }, Case { soft, 40.0f, 12.0f } })
    {
        Rig rig;
        rig.driveMode = c.mode;
        rig.settings.driveDb = c.driveDb;
        rig.settings.autoMakeup = true;
        rig.settings.filterAmount = 0.0f;
        rig.start();
        const auto x = makeSine (500.0, rate, 19200, 1.0e-4f);
        const auto y = rig.run (x);
        EXPECT_NEAR (toDb (toneAmplitude (y, rate, 500.0) / toneAmplitude (x, rate, 500.0)), c.expectedDb, 0.05)
            << "mode " << c.mode << " at " << c.driveDb << " dB";
    }
}

TEST (DriveFilterSection, DrivePositionChangeEndsOnTheOtherOrder)
{
    // both orders run for the 480 samples (5 ms) of the fade, the new one from the running chain's
    // memory; a switch back halfway turns the fade round. Afterwards the section sounds as if it
    // had been in the newest order all along, and the mix never rises above the two orders.
    struct Case
    {
        const char* what;
        std::vector<std::pair<size_t, int>> switches; // at sample (a chunk start), new position
    };
    const Case cases[] {
        { "pre to post", { { 9600, postFilter } } },
        { "post to pre", { { 9600, preFilter } } },
        { "pre to post and back halfway", { { 9600, postFilter }, { 9600 + 256, preFilter } } },
    };
    const auto x = bassTone (24000);
    for (const auto& c : cases)
    {
        const int first = c.switches.front().second == postFilter ? preFilter : postFilter;
        const int last = c.switches.back().second;
        Rig rig;
        rig.position = first;
        rig.start();
        const auto y = rig.run (x, [&] (size_t i)
                                {
                                    for (auto [at, position] : c.switches)
                                        if (i == at)
                                            rig.position = position;
                                });
        Rig before, other, after;
        before.position = first;
        other.position = 1 - first;
        after.position = last;
        before.start();
        other.start();
        after.start();
        const auto a = before.run (x), o = other.run (x), b = after.run (x);

        const size_t lastSwitch = c.switches.back().first;
        EXPECT_NE (y[lastSwitch + 100], b[lastSwitch + 100]) << c.what << ": still fading";
        const auto around = [&] (const Samples& v) { return Samples (v.begin() + 8000, v.begin() + 12000); };
        EXPECT_LT (levelBumpDb (around (y), around (a), around (o), 240), 0.5f) << c.what;
        float worst = 0.0f;
        for (size_t i = lastSwitch + 480 + 4800; i < x.size(); ++i)
            worst = std::max (worst, std::abs (y[i] - b[i]));
        EXPECT_LT (worst, 1.0e-3f * peak (b)) << c.what << ": after the fade";
    }
}

TEST (DriveFilterSection, SwitchesMidNoteDoNotClick)
{
    struct Case
    {
        const char* what;
        std::function<void (Rig&)> before, after;
    };
    const auto feedback = [] (Rig& r)
    {
        r.settings.feedbackAmount = 0.6f;
        r.settings.feedbackToneHz = 3000.0f;
    };
    const Case cases[] {
        { "drive soft to fold", [] (Rig& r) { r.driveMode = soft; }, [] (Rig& r) { r.driveMode = fold; } },
        { "drive fold to diode", [] (Rig& r) { r.driveMode = fold; }, [] (Rig& r) { r.driveMode = diode; } },
        { "filter ladder to phase", [] (Rig& r) { r.filterModel = ladder; }, [] (Rig& r) { r.filterModel = phase; } },
        { "filter phase to diode", [] (Rig& r) { r.filterModel = phase; }, [] (Rig& r) { r.filterModel = 1; } },
        { "drive before the filter to after it", [] (Rig& r) { r.position = preFilter; }, [] (Rig& r) { r.position = postFilter; } },
        { "feedback before the drive to after the filter",
          [&] (Rig& r) { feedback (r); r.feedbackPosition.snap (0); },
          [&] (Rig& r) { feedback (r); r.feedbackPosition.latch (1); } },
    };
    const auto x = bassTone (19200);
    const size_t switchAt = 9600 + 128 * 3; // a chunk start away from a zero crossing
    for (const auto& c : cases)
    {
        Rig switched;
        c.before (switched);
        switched.settings.autoMakeup = true;
        switched.start();
        const auto y = switched.run (x, [&] (size_t i)
                                     {
                                         if (i == switchAt)
                                             c.after (switched);
                                     });

        float steady = 0.0f;
        for (int state = 0; state < 2; ++state)
        {
            Rig fixed;
            c.before (fixed);
            if (state == 1)
            {
                c.after (fixed);
                fixed.feedbackPosition.finish();
            }
            fixed.settings.autoMakeup = true;
            fixed.start();
            steady = std::max (steady, clickMetric (fixed.run (x), rate));
        }
        EXPECT_LT (toDb (clickMetric (y, rate)) - toDb (steady), 3.0f) << c.what;
    }
}

TEST (DriveFilterSection, MultibandFollowsTheMainDriveMode)
{
    const auto x = bassTone (19200);
    const auto makeRig = [] (int bandChoice)
    {
        Rig rig;
        rig.multiband.enabled = true;
        rig.multiband.lowDb = rig.multiband.midDb = rig.multiband.highDb = 18.0f;
        rig.multiband.lowModeChoice = rig.multiband.midModeChoice = rig.multiband.highModeChoice = bandChoice;
        rig.start();
        return rig;
    };
    auto following = makeRig (0);
    auto foldBands = makeRig (3);
    const auto switchToFold = [] (Rig& rig) { return [&rig] (size_t i) { if (i == 9600) rig.driveMode = fold; }; };
    const auto y = following.run (x, switchToFold (following));
    const auto expected = foldBands.run (x, switchToFold (foldBands));
    EXPECT_NE (y[9000], expected[9000]) << "soft bands before the switch";
    for (size_t i = 9600 + 2 * 480; i < x.size(); ++i)
        ASSERT_EQ (y[i], expected[i]) << "fold bands after the switch, sample " << i;
}

TEST (DriveFilterSection, RecoversFromANonFiniteInput)
{
    Rig rig;
    rig.settings.feedbackAmount = 0.8f;
    rig.start();
    auto x = bassTone (9600);
    x[4000] = std::numeric_limits<float>::quiet_NaN();
    x[4001] = std::numeric_limits<float>::infinity();
    const auto y = rig.run (x);
    EXPECT_TRUE (allFinite (Samples (y.begin() + 4002, y.end())));
    EXPECT_GT (rms (Samples (y.begin() + 6000, y.end())), 0.05f);
}

TEST (DriveFilterSection, FuzzedSettingsStayFinite)
{
    juce::Random random (2024);
    const auto wild = [&] (float lo, float hi)
    {
        switch (random.nextInt (40))
        {
            case 0: return std::numeric_limits<float>::quiet_NaN();
            case 1: return std::numeric_limits<float>::infinity();
            case 2: return -1.0e9f;
            case 3: return 1.0e9f;
            default: return lo + (hi - lo) * random.nextFloat();
        }
    };
    Rig rig;
    rig.start();
    Samples x ((size_t) rate * 4);
    for (auto& v : x)
        v = (random.nextFloat() * 2.0f - 1.0f) * (random.nextInt (100) == 0 ? 8.0f : 1.5f);

    Samples y (x.size());
    const std::function<void (size_t)> fuzz = [&] (size_t i)
    {
        if (i % 4800 != 0)
            return;
        auto& s = rig.settings;
        s.driveDb = wild (-10.0f, 40.0f);
        s.autoMakeup = random.nextBool();
        s.driveGain = dbToGain (wild (-24.0f, 12.0f));
        s.driveMix = wild (0.0f, 1.0f);
        s.filterAmount = wild (0.0f, 1.0f);
        s.cutoffHz = wild (5.0f, 60000.0f);
        s.resonance = wild (-0.5f, 1.5f);
        s.phaseMix = wild (0.0f, 1.0f);
        s.phaseNotch = wild (0.0f, 1.0f);
        s.phaseStereo = wild (-1.0f, 2.0f);
        s.feedbackAmount = wild (0.0f, 1.0f);
        s.feedbackToneHz = wild (10.0f, 50000.0f);
        auto& m = rig.multiband;
        m.enabled = random.nextInt (3) != 0;
        m.mix = wild (0.0f, 1.0f);
        m.lowCrossHz = wild (1.0f, 5000.0f);
        m.highCrossHz = wild (100.0f, 60000.0f);
        m.lowDb = wild (-5.0f, 30.0f);
        m.midDb = wild (-5.0f, 30.0f);
        m.highDb = wild (-5.0f, 30.0f);
        m.lowModeChoice = random.nextInt (6) - 1;
        m.midModeChoice = random.nextInt (6) - 1;
        m.highModeChoice = random.nextInt (6) - 1;
        rig.driveMode = random.nextInt (5) - 1;
        rig.filterModel = random.nextInt (6) - 1;
        rig.position = random.nextInt (2);
        rig.feedbackPosition.latch (random.nextInt (2));
    };
    RealtimeGuard guard;
    rig.runInto (x, y, fuzz);
    const auto counts = guard.counts();
    EXPECT_TRUE (allFinite (y));
    EXPECT_EQ (counts.allocations, 0);
    EXPECT_EQ (counts.locks, 0);
}

TEST (DriveFilterSection, RunsGiveTheSamplesOfOneAtATime)
{
    // The voice hands the section runs of samples over which the settings hold; the run paths
    // (a steady ladder's memory in registers, the plainest runs without drive or feedback) must
    // give what the one-sample calls give, to the bit, on one side and on two. The same runs
    // between ports (the mix's DC blockers and the sub's parts stepped in the section's loop)
    // must give what blocking and adding before the section and adding after it give; and one
    // side with the downsampler in the loop as well, what downsampling after the section gives.
    struct Case
    {
        const char* name;
        int driveMode, filterModel, position;
        float driveDb, resonance, feedback, stereo;
        bool multiband;
        // samples the bands overflow on, that they take without overflowing (after which the
        // two sides' diode bands no longer take two samples at once) and that are not finite
        bool extremes = false;
    };
    const Case cases[] = {
        { "plain open ladder", soft, 0, preFilter, 0.0f, 0.0f, 0.0f, 0.0f, false },
        { "plain resonant ladder", soft, 0, preFilter, 0.0f, 0.5f, 0.0f, 0.0f, false },
        { "plain diode after", soft, 1, postFilter, 0.0f, 0.6f, 0.0f, 0.0f, false },
        { "plain state", soft, 2, preFilter, 0.0f, 0.4f, 0.0f, 0.0f, false },
        { "driven ladder", diode, 0, preFilter, 12.0f, 0.5f, 0.0f, 0.0f, false },
        { "feedback", soft, 1, postFilter, 6.0f, 0.3f, 0.4f, 0.0f, false },
        { "bands", fold, 2, preFilter, 9.0f, 0.3f, 0.2f, 0.0f, true },
        { "diode bands", diode, 0, preFilter, 12.0f, 0.5f, 0.4f, 0.0f, true },
        { "diode bands, huge and non-finite samples", diode, 0, preFilter, 6.0f, 0.1f, 0.0f, 0.0f, true, true },
        { "phase spread", soft, phase, preFilter, 3.0f, 0.5f, 0.0f, 0.3f, false },
    };
    // what enters the ports: the tone with an offset for the blockers to take out, and the sub's
    // parts added after them
    auto mixed = bassTone (1200);
    Samples added (mixed.size()), bypassed (mixed.size());
    for (size_t i = 0; i < mixed.size(); ++i)
    {
        mixed[i] += 0.25f;
        added[i] = 0.2f * std::sin (0.01f * (float) i);
        bypassed[i] = 0.3f * std::cos (0.013f * (float) i);
    }
    veskand::dsp::DcBlocker blocker;
    blocker.prepare (rate, 15.0f);
    Samples blocked (mixed.size());
    for (size_t i = 0; i < blocked.size(); ++i)
        blocked[i] = blocker.process (mixed[i]);
    const int runLengths[] = { 2, 74, 160, 6, 330, 48 }; // oversampled samples, two per host sample

    for (const auto& c : cases)
    {
        for (const bool bothSides : { true, false })
        {
            if (! bothSides && c.stereo != 0.0f)
                continue; // one side only while the sides are treated alike
            DriveFilterSection one, runs, ported, downsampling;
            for (auto* s : { &one, &runs, &ported, &downsampling })
            {
                s->prepare (rate);
                s->snapAtNoteOn (c.driveMode, c.filterModel, c.position);
            }
            DriveFilterSection::Settings settings;
            settings.driveDb = c.driveDb;
            settings.filterAmount = 1.0f;
            settings.resonance = c.resonance;
            settings.feedbackAmount = c.feedback;
            settings.phaseStereo = c.stereo;
            DriveFilterSection::MultibandSettings bands;
            bands.enabled = c.multiband;
            bands.lowDb = bands.midDb = bands.highDb = 9.0f;

            // the extremes enter with the sub's part, after the blockers
            Samples caseAdded = added;
            if (c.extremes)
                for (const auto& [at, value] : { std::pair (301, 1.0e37f), std::pair (402, -2.0e36f), std::pair (517, std::numeric_limits<float>::quiet_NaN()),
                                                 std::pair (640, std::numeric_limits<float>::infinity()), std::pair (1001, 5.0e21f) })
                    caseAdded[(size_t) at] = value;
            Samples x (mixed.size());
            for (size_t i = 0; i < x.size(); ++i)
                x[i] = blocked[i] + caseAdded[i];
            Samples left (x.size()), right (x.size()), runLeft (x), runRight (x);
            Samples portedLeft (mixed), portedRight (mixed);
            Samples downsamplingLeft (mixed), downsamplingRight (mixed), downsampled (x.size() / 2);
            const Samples feedbackPost (x.size(), 0.0f);
            veskand::dsp::DcBlocker blockers[2], downsamplingBlockers[2];
            for (auto* b : { &blockers[0], &blockers[1], &downsamplingBlockers[0], &downsamplingBlockers[1] })
                b->prepare (rate, 15.0f);
            veskand::dsp::HalfBandDownsampler inLoop, after;
            size_t start = 0;
            for (int r = 0; start < x.size(); ++r)
            {
                const auto n = std::min ((size_t) runLengths[r % 6], x.size() - start);
                settings.cutoffHz = 300.0f + 250.0f * (float) r;
                for (auto* s : { &one, &runs, &ported, &downsampling })
                {
                    s->latch (c.driveMode, c.filterModel, c.position);
                    s->setParameters (settings);
                    s->setMultibandParameters (bands);
                }
                for (size_t i = start; i < start + n; ++i)
                {
                    left[i] = right[i] = x[i];
                    if (bothSides)
                        one.process (left[i], right[i], 0.0f);
                    else
                        one.processMono (left[i], 0.0f);
                }
                auto ports = portsOver (blockers, caseAdded.data() + start, bypassed.data() + start);
                if (bothSides)
                {
                    runs.process (runLeft.data() + start, runRight.data() + start, feedbackPost.data(), (int) n);
                    ported.process (portedLeft.data() + start, portedRight.data() + start, feedbackPost.data(), (int) n, ports);
                }
                else
                {
                    runs.processMono (runLeft.data() + start, feedbackPost.data(), (int) n);
                    ports.mirror = portedRight.data() + start;
                    ported.processMono (portedLeft.data() + start, feedbackPost.data(), (int) n, ports);

                    veskand::dsp::HalfBandDownsampler::Run<false> run (inLoop);
                    ports.blockers[0] = &downsamplingBlockers[0];
                    ports.blockers[1] = &downsamplingBlockers[1];
                    ports.mirror = downsamplingRight.data() + start;
                    ports.downsampling = &run;
                    ports.downsampled = downsampled.data() + start / 2;
                    downsampling.processMono (downsamplingLeft.data() + start, feedbackPost.data(), (int) n, ports);
                    run.finish();
                }
                start += n;
            }
            if (! bothSides)
            {
                EXPECT_EQ (downsamplingLeft, portedLeft) << c.name << ", downsampling in the loop";
                EXPECT_EQ (downsamplingRight, portedRight) << c.name << ", downsampling in the loop";
                Samples expected (downsampled.size());
                after.process (0, portedLeft.data(), expected.data(), (int) expected.size());
                EXPECT_EQ (downsampled, expected) << c.name << ", downsampling in the loop";
            }
            EXPECT_EQ (runLeft, left) << c.name << (bothSides ? ", both sides" : ", one side");
            if (bothSides)
                EXPECT_EQ (runRight, right) << c.name;

            for (size_t i = 0; i < x.size(); ++i)
            {
                runLeft[i] += bypassed[i];
                runRight[i] = bothSides ? runRight[i] + bypassed[i] : runLeft[i];
            }
            EXPECT_EQ (portedLeft, runLeft) << c.name << (bothSides ? ", both sides" : ", one side") << ", between ports";
            EXPECT_EQ (portedRight, runRight) << c.name << (bothSides ? ", both sides" : ", one side") << ", between ports";
        }
    }
}


// The section in a voice's chunk: settings recorded per host sample, a sound that starts mono
// (both sides equal until the settings part them) and the mix's ports around the section.
// Rendered the way the voice hands in moving settings (runs over which the section takes each
// host sample's), or one host sample at a time with the settings handed in before each.
struct VoiceChunks
{
    int driveMode = soft, filterModel = ladder, position = preFilter;
    int hostSamples = 1600;
    int chunkLength = 160;                 // host samples between latches
    std::function<void (int)> beforeChunk; // may change the switches at a chunk's start
    std::function<void (int, DriveFilterSection::Settings&, DriveFilterSection::MultibandSettings&)> settingsAt;
    std::function<float (int)> input;      // per oversampled sample
    // settings that hold marked as not moved, as the cutoff pass marks them (otherwise as a
    // step in a fading section marks them, moved)
    bool holdsUnmoved = false;

    struct Output
    {
        Samples left, right;
    };

    // How a moving run's filters come by their cascade gains: worked out within the run, or
    // handed in, worked out beforehand as the voice's cutoff pass does (in stretches that end
    // in a part of a block).
    enum class Gains { inRun, handedIn };

    Output render (bool movingRuns, Gains gainsOfRuns = Gains::inRun) const
    {
        const int n = 2 * hostSamples;
        std::vector<DriveFilterSection::Settings> settings ((size_t) hostSamples);
        std::vector<DriveFilterSection::MultibandSettings> bands ((size_t) hostSamples);
        std::vector<uint8_t> moved ((size_t) hostSamples, 1), settingsMoved ((size_t) hostSamples, 1);
        for (int h = 0; h < hostSamples; ++h)
        {
            settings[(size_t) h].filterAmount = 1.0f;
            settingsAt (h, settings[(size_t) h], bands[(size_t) h]);
            // marked as the voice marks a cutoff that moved alone, and bands that hold
            if (h > 0 && onlyTheCutoffMoved (settings[(size_t) h - 1], settings[(size_t) h]))
                settingsMoved[(size_t) h] = DriveFilterSection::MovingSettings::cutoffAlone;
            if (h > 0 && holdsUnmoved && sameSettings (settings[(size_t) h - 1], settings[(size_t) h]))
                settingsMoved[(size_t) h] = 0;
            if (h > 0 && sameBands (bands[(size_t) h - 1], bands[(size_t) h]))
                moved[(size_t) h] = 0;
        }
        Samples mixed ((size_t) n), added ((size_t) n), bypassed ((size_t) n);
        for (int i = 0; i < n; ++i)
        {
            mixed[(size_t) i] = input (i) + 0.1f;
            added[(size_t) i] = 0.1f * std::sin (0.011f * (float) i);
            bypassed[(size_t) i] = 0.05f * std::cos (0.007f * (float) i);
        }

        if (beforeChunk)
            beforeChunk (0);
        DriveFilterSection section;
        section.prepare (rate);
        section.snapAtNoteOn (driveMode, filterModel, position);
        std::vector<float> cutoffs ((size_t) hostSamples), gains ((size_t) hostSamples + 64);
        for (int h = 0; h < hostSamples; ++h)
            cutoffs[(size_t) h] = settings[(size_t) h].cutoffHz;
        constexpr int stretch = 63;
        for (int h = 0; h < hostSamples; h += stretch)
            section.cutoffGains (cutoffs.data() + h, std::min (stretch, hostSamples - h), gains.data() + h);
        veskand::dsp::DcBlocker blockers[2];
        for (auto& b : blockers)
            b.prepare (rate, 15.0f);
        Output out { Samples ((size_t) n), Samples ((size_t) n) };
        bool mirrored = true;

        for (int c = 0; c < hostSamples; c += chunkLength)
        {
            if (beforeChunk)
                beforeChunk (c);
            section.latch (driveMode, filterModel, position);
            const int chunkEnd = std::min (hostSamples, c + chunkLength);
            int taken = -1;
            for (int h = c; h < chunkEnd;)
            {
                const bool modeFades = section.isDriveModeFading();
                if (h != taken)
                {
                    section.setParameters (settings[(size_t) h]);
                    section.setMultibandParameters (bands[(size_t) h]);
                }
                if (mirrored && ! section.sidesShareSettings())
                {
                    blockers[1] = blockers[0];
                    section.mirrorLeftToRight();
                    mirrored = false;
                }
                const int end = movingRuns && ! modeFades ? chunkEnd : h + 1;
                const int first = 2 * h, count = 2 * (end - h);
                std::copy (mixed.begin() + first, mixed.begin() + first + count, out.left.begin() + first);
                std::copy (mixed.begin() + first, mixed.begin() + first + count, out.right.begin() + first);
                auto ports = portsOver (blockers, added.data() + first, bypassed.data() + first);
                if (mirrored)
                    ports.mirror = out.right.data() + first;
                const float* position0 = zeros.data();
                int done = end - h;
                if (movingRuns)
                {
                    const DriveFilterSection::MovingSettings m { settings.data() + h, settingsMoved.data() + h, bands.data() + h,
                                                                 moved.data() + h,
                                                                 gainsOfRuns == Gains::handedIn ? gains.data() + h : nullptr };
                    done = mirrored ? section.processMono (out.left.data() + first, position0, end - h, ports, m)
                                    : section.process (out.left.data() + first, out.right.data() + first, position0, end - h, ports, m);
                    if (h + done < end)
                        taken = h + done;
                }
                else if (mirrored)
                {
                    section.processMono (out.left.data() + first, position0, count, ports);
                }
                else
                {
                    section.process (out.left.data() + first, out.right.data() + first, position0, count, ports);
                }
                h += done;
            }
        }
        return out;
    }

    static bool onlyTheCutoffMoved (const DriveFilterSection::Settings& a, const DriveFilterSection::Settings& b)
    {
        const auto same = [] (float x, float y) { return std::memcmp (&x, &y, sizeof (float)) == 0; };
        return ! same (a.cutoffHz, b.cutoffHz) && allButTheCutoffHold (a, b);
    }

    static bool sameSettings (const DriveFilterSection::Settings& a, const DriveFilterSection::Settings& b)
    {
        return std::memcmp (&a.cutoffHz, &b.cutoffHz, sizeof (float)) == 0 && allButTheCutoffHold (a, b);
    }

    static bool allButTheCutoffHold (const DriveFilterSection::Settings& a, const DriveFilterSection::Settings& b)
    {
        const auto same = [] (float x, float y) { return std::memcmp (&x, &y, sizeof (float)) == 0; };
        return a.autoMakeup == b.autoMakeup && same (a.driveDb, b.driveDb)
            && same (a.driveGain, b.driveGain) && same (a.driveMix, b.driveMix) && same (a.filterAmount, b.filterAmount)
            && same (a.resonance, b.resonance) && same (a.phaseMix, b.phaseMix) && same (a.phaseNotch, b.phaseNotch)
            && same (a.phaseStereo, b.phaseStereo) && same (a.feedbackAmount, b.feedbackAmount)
            && same (a.feedbackToneHz, b.feedbackToneHz);
    }

    static bool sameBands (const DriveFilterSection::MultibandSettings& a, const DriveFilterSection::MultibandSettings& b)
    {
        const auto same = [] (float x, float y) { return std::memcmp (&x, &y, sizeof (float)) == 0; };
        return a.enabled == b.enabled && same (a.mix, b.mix) && same (a.lowCrossHz, b.lowCrossHz) && same (a.highCrossHz, b.highCrossHz)
            && same (a.lowDb, b.lowDb) && same (a.midDb, b.midDb) && same (a.highDb, b.highDb) && a.lowModeChoice == b.lowModeChoice
            && a.midModeChoice == b.midModeChoice && a.highModeChoice == b.highModeChoice;
    }

    Samples zeros = Samples (4096, 0.0f);
};

// Where two renders first differ to the bit (-1 where they do not).
long firstDifference (const Samples& a, const Samples& b)
{
    for (size_t i = 0; i < a.size(); ++i)
        if (std::memcmp (&a[i], &b[i], sizeof (float)) != 0)
            return (long) i;
    return a.size() == b.size() ? -1 : (long) a.size();
}

TEST (DriveFilterSection, MovingSettingsGiveTheSamplesOfOneHostSampleAtATime)
{
    // The voice hands the section a whole run while the cutoff, resonance, drive and band drives
    // move at every host sample; the section takes each host sample's settings in its loop (the
    // ladders' tunings worked out ahead, the bands after the chain's loop). Every sample must be
    // the one the host-sample-at-a-time calls give, whichever way the run takes through the
    // section and wherever it has to leave it.
    const auto tone = [] (int i) { return 0.5f * std::sin (0.0072f * (float) i) + 0.3f * std::sin (0.0107f * (float) i); };
    const auto sweep = [] (int h) { return 0.5f + 0.5f * std::sin (0.013f * (float) h); };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case
    {
        const char* name;
        std::function<void (VoiceChunks&)> set;
    };
    const Case cases[] = {
        { "plain resonant ladder, cutoff and resonance moving",
          [&] (VoiceChunks& v)
          {
              v.settingsAt = [&] (int h, auto& s, auto&)
              {
                  s.cutoffHz = 200.0f + 3000.0f * sweep (h);
                  s.resonance = 0.3f + 0.4f * sweep (h + 50);
              };
          } },
        { "plain resonant ladder, the cutoff sweeping from below 20 Hz to past 0.45 of the rate",
          [&] (VoiceChunks& v)
          {
              v.settingsAt = [&] (int h, auto& s, auto&)
              {
                  s.cutoffHz = 5.0f * std::exp2 (14.0f * sweep (h));
                  s.resonance = 0.4f;
              };
          } },
        { "plain diode ladder after the drive, the cutoff moving alone (also by less than its tolerance and to NaN)",
          [&] (VoiceChunks& v)
          {
              v.filterModel = 1;
              v.position = postFilter;
              v.settingsAt = [&] (int h, auto& s, auto&)
              {
                  s.cutoffHz = h % 97 == 5 ? nan : h % 13 == 7 ? 300.0f : h % 13 == 8 ? 300.0004f : 300.0f + 2500.0f * sweep (h);
                  s.resonance = 0.6f;
                  s.filterAmount = 0.8f;
              };
          } },
        { "plain ladder whose cutoff holds within its tolerance from each run's last host samples on, one side then both",
          [&] (VoiceChunks& v)
          {
              v.settingsAt = [&] (int h, auto& s, auto&)
              {
                  const int held = (h + 11) % v.chunkLength;
                  s.cutoffHz = held < 14 ? 700.0f + 0.0002f * (float) (held % 3) : 300.0f + 2500.0f * sweep (h);
                  s.resonance = 0.5f;
                  s.phaseStereo = h >= 800 ? 0.3f : 0.0f;
              };
          } },
        { "plain ladder whose cutoff holds within its tolerance for longer than its tunings are worked out ahead, across "
          "each run's end, one side then both",
          [&] (VoiceChunks& v)
          {
              v.settingsAt = [&] (int h, auto& s, auto&)
              {
                  // each hold somewhere else, so that a filter left on an earlier one's tuning is heard
                  const int held = (h + 31) % v.chunkLength, hold = (h + 31) / v.chunkLength;
                  s.cutoffHz = held < 34 ? 700.0f + 40.0f * (float) (hold % 5) + 0.0002f * (float) (held % 3)
                                         : 300.0f + 2500.0f * sweep (h);
                  s.resonance = 0.5f;
                  s.phaseStereo = h >= 800 ? 0.3f : 0.0f;
              };
          } },
        { "driven diode ladder with feedback, everything moving",
          [&] (VoiceChunks& v)
          {
              v.driveMode = diode;
              v.filterModel = 1;
              v.settingsAt = [&] (int h, auto& s, auto&)
              {
                  s.cutoffHz = 300.0f + 2000.0f * sweep (h);
                  s.resonance = 0.5f * sweep (h + 30);
                  s.driveDb = 6.0f + 10.0f * sweep (h + 70);
                  s.autoMakeup = true;
                  s.feedbackAmount = 0.5f;
                  s.feedbackToneHz = 1500.0f + 1000.0f * sweep (h);
              };
          } },
        { "bands moving every host sample with feedback",
          [&] (VoiceChunks& v)
          {
              v.driveMode = diode;
              v.settingsAt = [&] (int h, auto& s, auto& b)
              {
                  s.cutoffHz = 500.0f + 1500.0f * sweep (h);
                  s.resonance = 0.5f;
                  s.driveDb = 12.0f;
                  s.feedbackAmount = 0.4f;
                  b.enabled = true;
                  b.lowDb = 6.0f + 3.0f * sweep (h);
                  b.midDb = 9.0f;
                  b.highDb = 3.0f * sweep (h + 90); // through the clean stage's 0 dB
                  b.midModeChoice = h > 900 ? 3 : 0;
              };
          } },
        { "the feedback and the bands come on mid-run",
          [&] (VoiceChunks& v)
          {
              v.settingsAt = [&] (int h, auto& s, auto& b)
              {
                  s.cutoffHz = 800.0f + 500.0f * sweep (h);
                  s.resonance = 0.4f;
                  s.feedbackAmount = h >= 401 && h < 700 ? 0.3f : 0.0f;
                  s.driveDb = h >= 1001 && h < 1100 ? 5.0f : 0.0f;
                  b.enabled = h >= 1203;
                  b.lowDb = b.midDb = b.highDb = 6.0f;
              };
          } },
        { "a cutoff that rests at its bound for stretches between sweeps",
          [&] (VoiceChunks& v)
          {
              v.chunkLength = 400;
              v.holdsUnmoved = true;
              v.settingsAt = [&] (int h, auto& s, auto&)
              {
                  // the sweep clipped as the voice clips a cutoff: it holds, then moves on
                  s.cutoffHz = std::min (300.0f + 3000.0f * sweep (3 * h), 2500.0f);
                  s.resonance = 0.5f;
              };
          } },
        { "a drive mode fading under moving settings",
          [&] (VoiceChunks& v)
          {
              v.beforeChunk = [&v] (int c) { v.driveMode = (c / v.chunkLength) % 3; };
              v.chunkLength = 400;
              v.settingsAt = [&] (int h, auto& s, auto& b)
              {
                  s.cutoffHz = 400.0f + 2500.0f * sweep (h);
                  s.resonance = 0.3f;
                  s.driveDb = 9.0f + 6.0f * sweep (h + 20);
                  s.autoMakeup = true;
                  s.feedbackAmount = 0.2f;
                  b.enabled = true;
                  b.lowDb = 4.0f * sweep (h);
              };
          } },
        { "a filter model fade and a position fade",
          [&] (VoiceChunks& v)
          {
              v.beforeChunk = [&v] (int c)
              {
                  v.filterModel = (c / v.chunkLength) % 4;
                  v.position = (c / v.chunkLength / 2) % 2;
              };
              v.settingsAt = [&] (int h, auto& s, auto&)
              {
                  s.cutoffHz = 300.0f + 2500.0f * sweep (h);
                  s.resonance = 0.6f * sweep (h + 10);
                  s.driveDb = 3.0f;
                  s.feedbackAmount = 0.25f;
              };
          } },
        { "the sides part mid-run and come together again",
          [&] (VoiceChunks& v)
          {
              v.filterModel = phase;
              v.settingsAt = [&] (int h, auto& s, auto&)
              {
                  s.cutoffHz = 600.0f + 1000.0f * sweep (h);
                  s.resonance = 0.4f;
                  s.phaseStereo = (h >= 333 && h < 555) || h >= 1201 ? 0.3f : 0.0f;
              };
          } },
        { "the sides part while a steady ladder runs",
          [&] (VoiceChunks& v)
          {
              v.settingsAt = [&] (int h, auto& s, auto& b)
              {
                  s.cutoffHz = 600.0f + 1000.0f * sweep (h);
                  s.resonance = 0.4f;
                  s.feedbackAmount = 0.3f;
                  s.phaseStereo = h >= 777 ? 0.2f : 0.0f;
                  b.enabled = true;
              };
          } },
        { "non-finite input on every path",
          [&] (VoiceChunks& v)
          {
              v.driveMode = diode;
              v.input = [&] (int i) { return i == 301 || i == 1500 || i == 2602 ? nan : tone (i); };
              v.settingsAt = [&] (int h, auto& s, auto& b)
              {
                  s.cutoffHz = 300.0f + 2000.0f * sweep (h);
                  s.resonance = 0.5f;
                  s.driveDb = h < 600 ? 0.0f : 8.0f;
                  s.feedbackAmount = h < 1000 ? 0.0f : 0.5f;
                  b.enabled = h >= 1200;
                  b.lowDb = b.midDb = b.highDb = 6.0f + sweep (h);
              };
          } },
        { "bands that overflow a finite sample",
          [&] (VoiceChunks& v)
          {
              // a clean drive and an open filter pass 1e37, which the band drives cannot take
              v.input = [&] (int i) { return i % 500 == 77 ? 1.0e37f : tone (i); };
              v.settingsAt = [&] (int h, auto& s, auto& b)
              {
                  s.cutoffHz = 15000.0f + 100.0f * sweep (h);
                  s.resonance = 0.1f;
                  b.enabled = true;
                  b.lowDb = b.midDb = b.highDb = 6.0f + sweep (h);
              };
          } },
    };

    // every form of the tunings worked out ahead: eight lanes where the CPU has them, and four
    for (const bool fourLanes : { false, true })
    {
        const FourLanesOnly lanes (fourLanes);
        SCOPED_TRACE (fourLanes ? "four lanes" : "the widest lanes this CPU has");
        for (const auto& c : cases)
        {
            VoiceChunks v;
            v.input = tone;
            c.set (v);
            const auto expected = v.render (false);
            for (const auto gains : { VoiceChunks::Gains::inRun, VoiceChunks::Gains::handedIn })
            {
                const auto moving = v.render (true, gains);
                const auto* const how = gains == VoiceChunks::Gains::inRun ? ", gains in the run" : ", gains handed in";
                EXPECT_EQ (firstDifference (moving.left, expected.left), -1) << c.name << how << ", left";
                EXPECT_EQ (firstDifference (moving.right, expected.right), -1) << c.name << how << ", right";
            }
            EXPECT_GT (rms (expected.left), 0.01f) << c.name;
        }
    }
}

TEST (DriveFilterSection, EqualSidesSoundAsOneSideWhileTheBandsMove)
{
    // Both sides fed the same sound must each give what one side alone gives, to the bit, while
    // every band's drive moves at every host sample (the right side's bands take the drives the
    // left side's worked out) and the bands run as diodes, following the main drive, or apart.
    for (const int bandChoice : { 0, 1, 3 })
    {
        DriveFilterSection both, one;
        for (auto* s : { &both, &one })
        {
            s->prepare (rate);
            s->snapAtNoteOn (diode, ladder, preFilter);
        }
        DriveFilterSection::Settings settings;
        settings.driveDb = 9.0f;
        settings.filterAmount = 1.0f;
        settings.cutoffHz = 900.0f;
        settings.resonance = 0.5f;
        settings.feedbackAmount = 0.4f;
        DriveFilterSection::MultibandSettings bands;
        bands.enabled = true;
        bands.lowModeChoice = bandChoice;
        bands.midModeChoice = bandChoice == 3 ? 2 : bandChoice;
        const auto x = bassTone (4800);
        const Samples feedbackPost (2, 0.0f);
        for (size_t i = 0; i < x.size(); i += 2)
        {
            const float moving = std::sin (0.004f * (float) i);
            bands.lowDb = 6.0f + 4.0f * moving;
            bands.midDb = 9.0f - 3.0f * moving;
            bands.highDb = 3.0f + 0.0004f * (float) (i % 8); // steps under and over the stages' tolerance
            for (auto* s : { &both, &one })
            {
                s->latch (diode, ladder, preFilter);
                s->setParameters (settings);
                s->setMultibandParameters (bands);
            }
            float left[2] { x[i], x[i + 1] }, right[2] { x[i], x[i + 1] }, mono[2] { x[i], x[i + 1] };
            both.process (left, right, feedbackPost.data(), 2);
            one.processMono (mono, feedbackPost.data(), 2);
            for (int k = 0; k < 2; ++k)
            {
                ASSERT_EQ (left[k], mono[k]) << "band choice " << bandChoice << ", sample " << i + (size_t) k;
                ASSERT_EQ (right[k], mono[k]) << "band choice " << bandChoice << ", sample " << i + (size_t) k;
            }
        }
    }
}

TEST (DriveFilterSection, RestingFiltersTakeTheTuningTheyMissed)
{
    // The right sides rest while the sound is mono and the second chain rests while no position
    // fade runs; the cutoff moves every host sample meanwhile. A right side that wakes must sound
    // as one that ran all along (the phase model, whose corners a filter works out only when it
    // runs), and a chain that takes over must have the running one's tuning: with a clean drive
    // the two orders are one sound, so a position fade changes nothing beyond rounding.
    const auto x = bassTone (9600);
    const auto cutoffAt = [] (size_t i) { return 400.0f + 300.0f * std::sin (0.002f * (float) i); };

    {
        // both sides, then one (the right side's memory mirrors the left's), then both again
        DriveFilterSection resting, running;
        for (auto* s : { &resting, &running })
        {
            s->prepare (rate);
            s->snapAtNoteOn (soft, phase, preFilter);
        }
        DriveFilterSection::Settings settings;
        settings.filterAmount = 1.0f;
        settings.resonance = 0.5f;
        Samples restingOut (x.size()), runningOut (x.size()), restingRight (x.size()), runningRight (x.size());
        for (size_t i = 0; i < x.size(); ++i)
        {
            if (i % 2 == 0)
            {
                settings.cutoffHz = cutoffAt (i);
                resting.setParameters (settings);
                running.setParameters (settings);
            }
            const bool mono = i >= 2000 && i < 6000;
            if (i == 6000)
                resting.mirrorLeftToRight();
            float l = x[i], r = x[i];
            if (mono)
                resting.processMono (l, 0.0f);
            else
                resting.process (l, r, 0.0f);
            restingOut[i] = l;
            restingRight[i] = mono ? l : r;
            l = x[i];
            r = x[i];
            running.process (l, r, 0.0f);
            runningOut[i] = l;
            runningRight[i] = r;
        }
        EXPECT_EQ (restingOut, runningOut);
        EXPECT_EQ (restingRight, runningRight);
    }

    {
        // the settings are handed in when they move (as the voice does): the cutoff moves, then
        // holds while the position changes
        DriveFilterSection still, switching;
        for (auto* s : { &still, &switching })
        {
            s->prepare (rate);
            s->snapAtNoteOn (soft, ladder, preFilter);
        }
        DriveFilterSection::Settings settings;
        settings.filterAmount = 1.0f;
        settings.resonance = 0.3f;
        Samples a (x.size()), b (x.size());
        for (size_t i = 0; i < x.size(); ++i)
        {
            if (i % chunk == 0)
            {
                still.latch (soft, ladder, preFilter);
                switching.latch (soft, ladder, i >= 3840 && i < 7680 ? postFilter : preFilter);
            }
            if (i % 2 == 0 && i < 3000)
            {
                settings.cutoffHz = cutoffAt (i);
                still.setParameters (settings);
                switching.setParameters (settings);
            }
            float l = x[i], r = x[i];
            still.process (l, r, 0.0f);
            a[i] = l;
            l = r = x[i];
            switching.process (l, r, 0.0f);
            b[i] = l;
        }
        float worst = 0.0f;
        for (size_t i = 0; i < x.size(); ++i)
            worst = std::max (worst, std::abs (a[i] - b[i]));
        EXPECT_LT (worst, 1.0e-5f * peak (a));
    }
}

} // namespace drive_filter_section_tests
