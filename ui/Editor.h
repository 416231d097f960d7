#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

class VeskandAudioProcessor;

// The instrument's editor window, drawn on a 1332 x 878 design canvas.
namespace veskand::ui
{
class Editor : public juce::AudioProcessorEditor,
               public juce::DragAndDropContainer,
               private juce::Timer
{
public:
    static constexpr int designWidth = 1332;
    static constexpr int designHeight = 878;

    explicit Editor (VeskandAudioProcessor& processor);
    ~Editor() override;

    void paint (juce::Graphics& g) override;

private:
    void timerCallback() override;

    VeskandAudioProcessor& processor;
};
} // namespace veskand::ui
