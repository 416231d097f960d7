// Every model, mode and position switch of the voice and the rack, moved while a held note sounds,
// through the whole audio callback: each must be as smooth as a wave switch. The click measure
// around the switch may stand no more than 6 dB further above the two steady sounds than it does
// for a wave switch, and the level may not rise above the louder of the sound before and after it
// by 0.5 dB or more beyond what a plain crossfade of the two sounds gives (a fade that adds two
// paths in phase at equal power lifts it by 3 dB). The level is read across the switch within the
// switched render: the sounds rendered without the switch beat and sweep with another history,
// which moves their level by more than that even on a wave switch.
#include "bench/BassLineScenes.h"
#include "support/AudioMeasure.h"

#include <gtest/gtest.h>

#include <functional>

namespace switch_smoothness_tests
{

namespace
{
using veskand::scenes::set;
using namespace veskand::test;

constexpr double rate = 48000.0;
constexpr int block = 256;
constexpr int switchBlock = 94;
constexpr size_t switchAt = (size_t) (switchBlock * block);
constexpr int length = 36000;

struct Case
{
    const char* what;
    std::function<void (VeskandAudioProcessor&)> setup;
    const char* id;
    float from, to;
};

// A bass sound with something in every block a switch touches: a bright oscillator, the sub, drive
// and a resonant filter.
void baseSound (VeskandAudioProcessor& p)
{
    set (p, "osc1DcwDepth", 0.5f);
    set (p, "subLevel", -12.0f);
    set (p, "drive", 9.0f);
    set (p, "filterCutoff", 900.0f);
    set (p, "filterReso", 0.5f);
    set (p, "ampRelease", 0.3f);
}

// Left and right one after the other, so that a switch on either side counts.
Samples render (const Case& c, float valueBefore, std::optional<float> valueAfter)
{
    VeskandAudioProcessor p;
    baseSound (p);
    if (c.setup)
        c.setup (p);
    set (p, c.id, valueBefore);
    p.setRateAndBufferSizeDetails (rate, block);
    p.prepareToPlay (rate, block);

    juce::AudioBuffer<float> buffer (2, block);
    juce::MidiBuffer midi;
    Samples left, right;
    for (int b = 0; b * block < length; ++b)
    {
        midi.clear();
        if (b == 0)
            midi.addEvent (juce::MidiMessage::noteOn (1, 45, (juce::uint8) 100), 0);
        if (b == switchBlock && valueAfter)
            set (p, c.id, *valueAfter);
        p.processBlock (buffer, midi);
        left.insert (left.end(), buffer.getReadPointer (0), buffer.getReadPointer (0) + block);
        right.insert (right.end(), buffer.getReadPointer (1), buffer.getReadPointer (1) + block);
    }
    left.insert (left.end(), right.begin(), right.end());
    return left;
}

// The stretch around the switch, on both sides.
Samples aroundSwitch (const Samples& both)
{
    const auto half = both.size() / 2;
    Samples x;
    for (size_t side = 0; side < 2; ++side)
        x.insert (x.end(), both.begin() + (long) (side * half + switchAt - 2400), both.begin() + (long) (side * half + switchAt + 4800));
    return x;
}

struct Measured
{
    float clickAboveSteadyDb, bumpDb;
};

// The fade lasts 5 ms (240 samples); the voice may take it up a control chunk later. The level is
// read over whole periods of the note's sub (873 samples), so a steady tone reads as a steady level.
constexpr size_t fadeStart = 2400, fadeLength = 240, fadeSpan = 320;
constexpr int levelWindow = 873;

// A plain linear crossfade (along the same smoothstep) of the two sounds rendered without the
// switch: where two waves of different shape meet within a period, even this lifts the level read
// over a period, by as much as the shapes differ in where their energy lies in the cycle.
Samples plainCrossfade (const Samples& a, const Samples& b)
{
    const auto half = a.size() / 2;
    Samples r (a.size());
    for (size_t i = 0; i < r.size(); ++i)
    {
        const auto t = std::clamp (((double) (i % half) - (double) fadeStart) / (double) fadeLength, 0.0, 1.0);
        const auto w = (float) ((3.0 - 2.0 * t) * t * t);
        r[i] = (1.0f - w) * a[i] + w * b[i];
    }
    return r;
}

// How far the switched render's level rises across the switch, beyond what the plain crossfade
// gives there; the worse of the two sides.
float bumpDb (const Samples& y, const Samples& a, const Samples& b)
{
    const auto r = plainCrossfade (a, b);
    const auto half = y.size() / 2;
    float worst = -1000.0f;
    for (size_t side = 0; side < 2; ++side)
    {
        const auto sideOf = [&] (const Samples& x) { return Samples (x.begin() + (long) (side * half), x.begin() + (long) ((side + 1) * half)); };
        const auto plain = std::max (0.0f, levelBumpAcrossDb (sideOf (r), fadeStart, fadeSpan, levelWindow));
        worst = std::max (worst, levelBumpAcrossDb (sideOf (y), fadeStart, fadeSpan, levelWindow) - plain);
    }
    return worst;
}

Measured measure (const Case& c)
{
    const auto y = aroundSwitch (render (c, c.from, c.to));
    const auto a = aroundSwitch (render (c, c.from, std::nullopt));
    const auto b = aroundSwitch (render (c, c.to, std::nullopt));
    const auto steady = std::max (clickMetric (a, rate), clickMetric (b, rate));
    return { toDb (clickMetric (y, rate)) - toDb (steady), bumpDb (y, a, b) };
}

const auto on = [] (std::initializer_list<std::pair<const char*, float>> values)
{
    std::vector<std::pair<const char*, float>> list (values);
    return [list] (VeskandAudioProcessor& p)
    {
        for (const auto& [id, value] : list)
            set (p, id, value);
    };
};
} // namespace

TEST (SwitchSmoothness, EveryModelModeAndPositionSwitchIsAsSmoothAsAWaveSwitch)
{
    const auto wave = measure ({ "wave saw to square", {}, "osc1Wave", 0.0f, 1.0f });

    std::vector<Case> cases;
    const char* models[] = { "ladder", "diode", "state", "phase" };
    for (int from = 0; from < 4; ++from)
        for (int to = 0; to < 4; ++to)
            if (from != to)
                cases.push_back ({ nullptr, {}, "filterModel", (float) from, (float) to });
    for (auto& c : cases)
    {
        static std::vector<std::string> names;
        names.push_back (std::string ("filter ") + models[(int) c.from] + " to " + models[(int) c.to]);
        c.what = names.back().c_str();
    }
    const auto drive = on ({ { "drive", 12.0f } });
    const auto mbd = on ({ { "mbdEnable", 1.0f }, { "mbdLowAmount", 9.0f }, { "mbdMidAmount", 12.0f }, { "mbdHighAmount", 6.0f } });
    cases.push_back ({ "drive soft to diode", drive, "driveMode", 0.0f, 1.0f });
    cases.push_back ({ "drive diode to fold", drive, "driveMode", 1.0f, 2.0f });
    cases.push_back ({ "drive fold to soft", drive, "driveMode", 2.0f, 0.0f });
    cases.push_back ({ "drive before the filter to after it", drive, "drivePosition", 0.0f, 1.0f });
    cases.push_back ({ "drive after the filter to before it", drive, "drivePosition", 1.0f, 0.0f });
    cases.push_back ({ "feedback before the drive to after the filter", on ({ { "feedbackAmount", 0.5f } }), "feedbackPosition", 0.0f, 1.0f });
    cases.push_back ({ "feedback after the filter to before the drive", on ({ { "feedbackAmount", 0.5f } }), "feedbackPosition", 1.0f, 0.0f });
    cases.push_back ({ "sub into the drive to clean", on ({ { "subLevel", -3.0f } }), "subRouting", 0.0f, 1.0f });
    cases.push_back ({ "sub clean to into the drive", on ({ { "subLevel", -3.0f } }), "subRouting", 1.0f, 0.0f });
    cases.push_back ({ "sub sine to wave", on ({ { "subLevel", -3.0f } }), "subMode", 0.0f, 1.0f });
    cases.push_back ({ "oscillators added to ring", on ({ { "osc2Level", -3.0f }, { "osc2Semitone", 7.0f } }), "mode", 0.0f, 1.0f });
    cases.push_back ({ "oscillators ring to added", on ({ { "osc2Level", -3.0f }, { "osc2Semitone", 7.0f } }), "mode", 1.0f, 0.0f });
    cases.push_back ({ "detune in cents to hertz", on ({ { "osc2Level", -3.0f }, { "osc2Detune", 20.0f }, { "osc2DetuneHz", 3.0f } }), "detuneMode", 0.0f, 1.0f });
    cases.push_back ({ "low band follows to fold", mbd, "mbdLowMode", 0.0f, 3.0f });
    cases.push_back ({ "mid band follows to diode", mbd, "mbdMidMode", 0.0f, 2.0f });
    cases.push_back ({ "high band soft to fold", mbd, "mbdHighMode", 1.0f, 3.0f });
    cases.push_back ({ "mod fx chorus to flanger", on ({ { "modFxEnable", 1.0f } }), "modFxMode", 0.0f, 1.0f });
    cases.push_back ({ "mod fx flanger to phaser", on ({ { "modFxEnable", 1.0f } }), "modFxMode", 1.0f, 2.0f });
    cases.push_back ({ "noise white to pink", on ({ { "noiseLevel", -18.0f } }), "noiseColour", 0.0f, 1.0f });
    cases.push_back ({ "delay stereo to ping-pong", on ({ { "delayEnable", 1.0f }, { "delayTimeMs", 40.0f } }), "delayPingPong", 0.0f, 1.0f });

    for (const auto& c : cases)
    {
        const auto m = measure (c);
        EXPECT_LT (m.clickAboveSteadyDb, wave.clickAboveSteadyDb + 6.0f) << c.what << " (a wave switch: " << wave.clickAboveSteadyDb << " dB)";
        EXPECT_LT (m.bumpDb, 0.5f) << c.what;
        std::cout << c.what << ": click " << m.clickAboveSteadyDb << " dB, bump " << m.bumpDb << " dB\n";
    }
    std::cout << "wave: click " << wave.clickAboveSteadyDb << " dB, bump " << wave.bumpDb << " dB\n";
}

} // namespace switch_smoothness_tests
