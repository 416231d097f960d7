#pragma once

// The bar across the top of the editor: workflow menu, preset navigator, performance chips,
// master output and level meter. It passes every preset and menu action to the editor through
// its callbacks and shows what the editor pushes into it. Not filled yet: the callbacks and
// setters the editor uses are in place, the bar itself is an empty place. Message thread only.

#include "varrin/widgets/PresetNavigator.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>

class VeskandAudioProcessor;

namespace veskand::ui
{
class Header : public juce::Component
{
public:
    explicit Header (VeskandAudioProcessor& processor);
    ~Header() override;

    std::function<void()> onPrevPreset, onNextPreset, onBrowse, onMenu;

    // Called by the editor's timer 20 times a second.
    void refresh();
    void refreshBpm();
    void setMeterLevel (float levelDb);
    void setPresetPosition (int position, int count);
    void setPresetName (const juce::String& name);

    // The editor installs the rename callback and the preset-menu handler on it.
    varrin::widgets::PresetNavigator& getNavigator() noexcept { return navigator; }
    float getMeterLevel() const noexcept { return meterLevel; }

    void paint (juce::Graphics& g) override;

private:
    VeskandAudioProcessor& processor;
    juce::AudioProcessorValueTreeState& parameters;
    varrin::widgets::PresetNavigator navigator;
    float meterLevel = -120.0f;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Header)
};
} // namespace veskand::ui
