// The three-band drive: its splits sum flat, each band's stage shapes only its band, and switching
// it off forgets everything it held.
#include "dsp/shapers/MultibandDrive.h"
#include "support/AudioMeasure.h"

#include <gtest/gtest.h>

namespace multiband_drive_tests
{

using namespace veskand::test;
using veskand::dsp::MultibandDrive;

namespace
{
constexpr double rate = 96000.0;

MultibandDrive makeMultiband (const MultibandDrive::Settings& settings)
{
    MultibandDrive multiband;
    multiband.prepare (rate);
    multiband.setParameters (settings);
    return multiband;
}

Samples run (MultibandDrive& multiband, const Samples& x)
{
    Samples y (x.size());
    for (size_t i = 0; i < x.size(); ++i)
        y[i] = multiband.process (x[i]);
    return y;
}

double gainDb (const MultibandDrive::Settings& settings, double hz)
{
    auto multiband = makeMultiband (settings);
    const auto x = makeSine (hz, rate, (int) rate, 0.25f);
    const auto y = run (multiband, x);
    const Samples tail (y.begin() + (long) rate / 2, y.end()), tailIn (x.begin() + (long) rate / 2, x.end());
    return toDb (toneAmplitude (tail, rate, hz) / toneAmplitude (tailIn, rate, hz));
}
} // namespace

TEST (MultibandDrive, BandsSumFlatAtZeroDrive)
{
    // including splits close together and splits given in the wrong order
    for (auto [low, high] : { std::pair { 200.0f, 2200.0f }, std::pair { 600.0f, 800.0f }, std::pair { 60.0f, 8000.0f },
                              std::pair { 2000.0f, 200.0f }, std::pair { 5.0f, 90000.0f } })
        for (double hz : { 25.0, 60.0, 150.0, 400.0, 700.0, 1000.0, 2200.0, 5000.0, 12000.0, 20000.0 })
        {
            MultibandDrive::Settings settings;
            settings.enabled = true;
            settings.lowCrossHz = low;
            settings.highCrossHz = high;
            EXPECT_NEAR (gainDb (settings, hz), 0.0, 0.05) << "splits " << low << " / " << high << " Hz at " << hz << " Hz";
        }
}

TEST (MultibandDrive, EachStageShapesOnlyItsBand)
{
    struct Case
    {
        const char* band;
        float lowDb, midDb, highDb;
    };
    const double lowTone = 70.0, midTone = 900.0, highTone = 6000.0;
    for (const auto& c : { Case { "low", 24.0f, 0.0f, 0.0f }, Case { "mid", 0.0f, 24.0f, 0.0f }, Case { "high", 0.0f, 0.0f, 24.0f } })
        for (double hz : { lowTone, midTone, highTone })
        {
            MultibandDrive::Settings settings;
            settings.enabled = true;
            settings.lowDb = c.lowDb;
            settings.midDb = c.midDb;
            settings.highDb = c.highDb;
            settings.lowMode = settings.midMode = settings.highMode = 0; // soft: small signals untouched
            auto multiband = makeMultiband (settings);
            const auto y = run (multiband, makeSine (hz, rate, 1 << 16, 0.8f));
            const Samples tail (y.begin() + (1 << 15), y.end());
            const bool inItsBand = (hz == lowTone && c.lowDb > 0.0f) || (hz == midTone && c.midDb > 0.0f)
                                   || (hz == highTone && c.highDb > 0.0f);
            if (inItsBand)
                EXPECT_GT (thdDb (tail, rate, hz, 5), -30.0f) << c.band << " drive, tone " << hz << " Hz";
            else
                EXPECT_LT (thdDb (tail, rate, hz, 5), -50.0f) << c.band << " drive, tone " << hz << " Hz";
        }
}

TEST (MultibandDrive, SwitchingOffFadesOutAndForgetsTheBandsState)
{
    MultibandDrive::Settings settings;
    settings.enabled = true;
    settings.lowDb = 12.0f;
    settings.midDb = 18.0f;
    settings.highDb = 6.0f;
    settings.lowMode = 2;
    settings.midMode = 1;
    auto multiband = makeMultiband (settings);
    juce::Random random (11);
    Samples noise (4096);
    for (auto& v : noise)
        v = random.nextFloat() - 0.5f;
    run (multiband, noise);

    settings.enabled = false;
    multiband.setParameters (settings);
    EXPECT_TRUE (multiband.isActive()) << "it fades out first";
    const auto fading = run (multiband, noise);
    EXPECT_FALSE (multiband.isActive());
    EXPECT_EQ (Samples (fading.end() - 100, fading.end()), Samples (noise.end() - 100, noise.end())) << "faded out: the input passes";
    settings.enabled = true;
    multiband.setParameters (settings);

    // one switched off and on again after a rest: nothing of what it held comes back
    auto fresh = makeMultiband (settings);
    run (fresh, Samples (1000, 0.0f)); // lets its band modes settle; silence leaves no state behind
    settings.enabled = false;
    fresh.setParameters (settings);
    run (fresh, Samples (1000, 0.0f));
    settings.enabled = true;
    fresh.setParameters (settings);
    EXPECT_EQ (run (multiband, noise), run (fresh, noise));
}

TEST (MultibandDrive, SwitchingInTheMiddleOfASoundGivesNoClick)
{
    MultibandDrive::Settings settings;
    settings.lowDb = settings.midDb = settings.highDb = 18.0f;
    settings.lowMode = 2;
    auto multiband = makeMultiband (settings);
    const auto x = makeSine (110.0, rate, (int) rate, 0.4f);
    const int switches[] = { (int) rate / 4, (int) rate / 2, 3 * (int) rate / 4 };
    Samples y (x.size());
    size_t next = 0;
    for (size_t i = 0; i < x.size(); ++i)
    {
        if (next < std::size (switches) && (int) i == switches[next])
        {
            settings.enabled = next++ % 2 == 0;
            multiband.setParameters (settings);
        }
        y[i] = multiband.isActive() ? multiband.process (x[i]) : x[i];
    }
    const auto window = [&y] (int from, int length) { return Samples (y.begin() + from, y.begin() + from + length); };
    for (const auto at : switches)
    {
        const auto around = clickMetric (window (at - 2000, 4000), rate);
        const auto steady = std::max (clickMetric (window (at - 10000, 6000), rate), clickMetric (window (at + 4000, 6000), rate));
        EXPECT_LT (around, 2.0f * steady) << "switch at " << at;
    }
}

TEST (MultibandDrive, TheFirstSettingsAfterPrepareOrResetStartTheBandsInTheirModes)
{
    // where the sound starts is no switch: the first note must not fade in from the default mode
    for (const bool afterReset : { false, true })
    {
        MultibandDrive multiband;
        multiband.prepare (rate);
        MultibandDrive::Settings settings;
        settings.enabled = true;
        if (afterReset)
        {
            multiband.setParameters (settings);
            multiband.reset();
        }
        settings.lowMode = 1;
        settings.midMode = 2;
        settings.highMode = 1;
        multiband.setParameters (settings);
        for (int band = 0; band < 3; ++band)
        {
            EXPECT_FALSE (multiband.getBandStage (band).isFading()) << "band " << band << (afterReset ? " after reset" : "");
            EXPECT_EQ (multiband.getBandStage (band).getMode(), band == 1 ? 2 : 1) << "band " << band;
        }
        // a later change is a switch and fades
        settings.midMode = 0;
        multiband.setParameters (settings);
        EXPECT_TRUE (multiband.getBandStage (1).isFading());
    }
}

TEST (MultibandDrive, DiodeBandsInOneVectorGiveWhatEachStageGivesAlone)
{
    // Three steady diode bands are solved as the lanes of one vector; they must give what the
    // split, each band's own stage and the mix give, to the bit, and leave each stage the memory
    // its own call would (a band that turns soft then shapes from its last input). A lead that
    // lends its band drives must leave the same drives as working them out.
    struct Case
    {
        const char* name;
        float lowDb, midDb, highDb;
    };
    const Case cases[] = { { "even", 9.0f, 9.0f, 9.0f }, { "apart", 2.0f, 14.0f, 24.0f }, { "one at rest", 0.0f, 6.0f, 12.0f } };
    auto x = makeSine (110.0, rate, 6000, 1.2f);
    const auto fifth = makeSine (1650.0, rate, (int) x.size(), 0.5f);
    for (size_t i = 0; i < x.size(); ++i)
        x[i] += fifth[i];

    for (const auto& c : cases)
    {
        MultibandDrive::Settings settings;
        settings.enabled = true;
        settings.lowMode = settings.midMode = settings.highMode = 1;
        MultibandDrive lead, vector, alone;
        for (auto* m : { &lead, &vector, &alone })
            m->prepare (rate);
        for (size_t i = 0; i < x.size(); ++i)
        {
            const float moving = std::sin (0.003f * (float) i);
            settings.lowDb = c.lowDb + moving;
            settings.midDb = c.midDb * (1.0f + 0.25f * moving);
            settings.highDb = c.highDb - moving;
            if (i == 4000)
                settings.midMode = 0; // soft: shapes from the stage's last input
            lead.setParameters (settings);
            vector.setParameters (settings, &lead);
            alone.setParameters (settings);

            const float y = vector.process (x[i]);
            float bands[3];
            alone.splitBands (x[i], bands);
            for (int b = 0; b < 3; ++b)
                bands[b] = alone.getBandStages()[(size_t) b]->process (bands[b]);
            const float expected = alone.mixBands (x[i], bands);
            ASSERT_EQ (y, expected) << c.name << ", sample " << i;
            // each stage's memory: its last input, as a soft stage shapes from it
            const auto probe = [] (const MultibandDrive& m, int band)
            {
                auto stage = m.getBandStage (band);
                stage.requestMode (0);
                stage.endModeFade();
                return stage.process (0.1f);
            };
            for (int b = 0; b < 3; ++b)
                ASSERT_EQ (probe (vector, b), probe (alone, b)) << c.name << ", band " << b << " after sample " << i;
        }
    }
}

TEST (MultibandDrive, PairsOfSamplesOfTwoSidesGiveWhatEachSampleGivesAlone)
{
    // Two sides' steady diode bands over two samples are solved as three full vectors; every
    // sample and every stage's memory must be what one call per side and sample leaves, to the
    // bit. The sides' drives differ (and move), so that a band solved in another's lane shows.
    struct Case
    {
        const char* name;
        float lowDb, midDb, highDb, rightOffsetDb;
    };
    const Case cases[] = { { "even, sides apart", 9.0f, 9.0f, 9.0f, 3.0f }, { "bands apart", 4.0f, 14.0f, 21.0f, -1.5f },
                           { "sides alike", 6.0f, 9.0f, 3.0f, 0.0f } };
    auto x = makeSine (110.0, rate, 6000, 1.2f);
    const auto fifth = makeSine (1650.0, rate, (int) x.size(), 0.5f);
    for (size_t i = 0; i < x.size(); ++i)
        x[i] += fifth[i];
    x[2000] = 3.0e4f; // beyond the table of the diode solution
    x[2003] = -5.0e4f;

    for (const auto& c : cases)
    {
        MultibandDrive pairs[2], single[2];
        for (auto* m : { &pairs[0], &pairs[1], &single[0], &single[1] })
            m->prepare (rate);
        for (size_t i = 0; i + 1 < x.size(); i += 2)
        {
            for (int side = 0; side < 2; ++side)
            {
                MultibandDrive::Settings settings;
                settings.enabled = true;
                settings.mix = 0.8f;
                settings.lowMode = settings.midMode = settings.highMode = 1;
                const float moving = std::sin (0.003f * (float) i) + (side == 1 ? c.rightOffsetDb : 0.0f);
                settings.lowDb = c.lowDb + moving;
                settings.midDb = c.midDb * (1.0f + 0.25f * moving);
                settings.highDb = c.highDb - moving;
                pairs[side].setParameters (settings);
                single[side].setParameters (settings);
            }
            ASSERT_TRUE (pairs[0].bandsAreSteadyDiodes() && pairs[1].bandsAreSteadyDiodes()) << c.name;

            float a[2] { x[i], -0.7f * x[i] }, b[2] { x[i + 1], -0.7f * x[i + 1] };
            float expected[4];
            expected[0] = single[0].processSteadyDiodes (a[0]);
            expected[1] = single[1].processSteadyDiodes (a[1]);
            expected[2] = single[0].processSteadyDiodes (b[0]);
            expected[3] = single[1].processSteadyDiodes (b[1]);
            MultibandDrive::processSteadyDiodePairs (pairs[0], pairs[1], a, b);
            const float got[4] { a[0], a[1], b[0], b[1] };
            for (int k = 0; k < 4; ++k)
                ASSERT_EQ (got[k], expected[k]) << c.name << ", " << (k % 2 == 0 ? "left" : "right") << " side, sample " << i + (size_t) (k / 2);

            // each stage's memory: its last input, as a soft stage shapes from it
            const auto probe = [] (const MultibandDrive& m, int band)
            {
                auto stage = m.getBandStage (band);
                stage.requestMode (0);
                stage.endModeFade();
                return stage.process (0.1f);
            };
            for (int side = 0; side < 2; ++side)
                for (int band = 0; band < 3; ++band)
                    ASSERT_EQ (probe (pairs[side], band), probe (single[side], band)) << c.name << ", side " << side << ", band " << band
                                                                                      << " after sample " << i + 1;
        }
    }
}

} // namespace multiband_drive_tests
