// Pitch wheel, pressure and mod wheel messages reach the engine inside the render they land in
// instead of cutting it; a block must sound to the bit as it did when every message cut the
// render. A controller that nothing learned (20 here) does nothing but cut the render where it
// lands, so the same block with one after every message is rendered the old way.
#include "bench/BassLineScenes.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <functional>

namespace controller_message_tests
{
namespace
{
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 512;
constexpr int numBlocks = 60;
constexpr int learnedController = 74;
constexpr int cuttingController = 20;

struct Case
{
    const char* what;
    std::function<void (VeskandAudioProcessor&)> patch;
    const char* learnedParameter; // learned from controller 74, which is then sent with the wheels
    const char* modWheelLearnedTo;  // or nullptr
};

void learn (VeskandAudioProcessor& p, const char* parameterId, int controller)
{
    p.armMidiLearn (parameterId);
    juce::AudioBuffer<float> buffer (2, blockSize);
    juce::MidiBuffer midi;
    midi.addEvent (juce::MidiMessage::controllerEvent (1, controller, 64), 0);
    p.processBlock (buffer, midi);
}

// The bench's bass line with the wheels every 10 ms, pressure between them and the learned
// controller every 20 ms; with cutAtEach, every message is followed by controller 20.
std::vector<float> play (const Case& c, bool cutAtEach)
{
    VeskandAudioProcessor p;
    p.setRateAndBufferSizeDetails (sampleRate, blockSize);
    p.prepareToPlay (sampleRate, blockSize);
    c.patch (p);
    learn (p, c.learnedParameter, learnedController);
    if (c.modWheelLearnedTo != nullptr)
        learn (p, c.modWheelLearnedTo, 1);

    veskand::scenes::BassLine line (sampleRate);
    veskand::scenes::WheelGestures wheels (sampleRate);
    std::vector<float> out;
    juce::AudioBuffer<float> buffer (2, blockSize);
    juce::MidiBuffer midi, sent;
    for (int b = 0; b < numBlocks; ++b)
    {
        line.fillBlock (midi, blockSize);
        wheels.addToBlock (midi, blockSize);
        for (int at = 0; at < blockSize; ++at)
        {
            const auto sample = (int64_t) b * blockSize + at;
            if (sample % 480 == 240)
                midi.addEvent (juce::MidiMessage::channelPressureChange (1, (int) (64 + 63 * std::sin ((double) sample * 1.0e-4))), at);
            if (sample % 960 == 100)
                midi.addEvent (juce::MidiMessage::controllerEvent (1, learnedController, (int) (sample / 960 * 7 % 128)), at);
        }

        sent.clear();
        for (const auto metadata : midi)
        {
            sent.addEvent (metadata.getMessage(), metadata.samplePosition);
            if (cutAtEach)
                sent.addEvent (juce::MidiMessage::controllerEvent (1, cuttingController, 0), metadata.samplePosition);
        }
        p.processBlock (buffer, sent);
        for (int ch = 0; ch < 2; ++ch)
            out.insert (out.end(), buffer.getReadPointer (ch), buffer.getReadPointer (ch) + blockSize);
    }
    return out;
}
} // namespace

TEST (ControllerMessages, RenderToTheBitAsWhenEachCutTheRender)
{
    using veskand::scenes::set;
    const Case cases[] = {
        { "init sound", [] (VeskandAudioProcessor&) {}, "osc2Detune", nullptr },
        { "wheel and pressure routed, learned cutoff", [] (VeskandAudioProcessor& p)
          {
              set (p, "mod1Source", 3.0f); // mod wheel
              set (p, "mod1Target1Dest", 3.0f);
              set (p, "mod1Target1Depth", -0.4f);
              set (p, "mod2Source", 4.0f); // pressure
              set (p, "mod2Target1Dest", 4.0f);
              set (p, "mod2Target1Depth", 0.5f);
          }, "filterCutoff", nullptr },
        { "the mod wheel learned as well", [] (VeskandAudioProcessor&) {}, "filterReso", "osc1DcwDepth" },
        { "modulated bass with voice effects", [] (VeskandAudioProcessor& p)
          {
              veskand::scenes::modulatedScene (p);
              set (p, "modFxEnable", 1.0f);
          }, "lfo1Rate", nullptr },
    };

    for (const auto& c : cases)
    {
        const auto handedIn = play (c, false);
        const auto cut = play (c, true);
        ASSERT_EQ (handedIn.size(), cut.size());
        auto firstDifference = -1;
        for (size_t i = 0; i < cut.size() && firstDifference < 0; ++i)
            if (std::bit_cast<uint32_t> (handedIn[i]) != std::bit_cast<uint32_t> (cut[i]))
                firstDifference = (int) i;
        EXPECT_EQ (firstDifference, -1) << c.what << ": block " << firstDifference / (2 * blockSize) << " differs first";
        auto peak = 0.0f;
        for (auto v : cut)
            peak = std::max (peak, std::abs (v));
        EXPECT_GT (peak, 0.01f) << c.what;
    }
}
} // namespace controller_message_tests
