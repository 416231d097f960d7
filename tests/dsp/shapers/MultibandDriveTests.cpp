// The three-band drive: its splits sum flat, each band's stage shapes only its band, and switching
// it off forgets everything it held.
#include "dsp/shapers/MultibandDrive.h"
#include "support/AudioMeasure.h"

#include <gtest/gtest.h>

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

TEST (MultibandDrive, SwitchingOffForgetsTheBandsState)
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
    EXPECT_FALSE (multiband.isActive());
    settings.enabled = true;
    multiband.setParameters (settings);

    auto fresh = makeMultiband (settings);
    run (fresh, Samples (1000, 0.0f)); // lets its band modes settle; silence leaves no state behind
    EXPECT_EQ (run (multiband, noise), run (fresh, noise));
}
