#pragma once

// The noise source's card: its colour (white, pink, brown) and its level. The card dims while the
// noise is silent. Message thread only.

#include "varrin/widgets/AsyncListeners.h"
#include "varrin/widgets/Knob.h"
#include "varrin/widgets/SectionFrame.h"
#include "varrin/widgets/SectionHeader.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

class VeskandAudioProcessor;

namespace veskand::ui::widgets
{
juce::String formatNoiseColour (double colour); // "WHITE", "PINK", "BROWN"
juce::String formatNoiseLevel (double decibels); // "\u2212\u221e dB" at -90

class NoiseCard : public varrin::widgets::SectionFrame
{
public:
    // ---- layout numbers (card of 204 x 150; title and row places in SourceCardLayout.h)
    static constexpr int knobGap = 8, knobWidth = 44, knobHeight = 96;
    static constexpr double silentLevel = -90.0;

    explicit NoiseCard (VeskandAudioProcessor& processor);
    ~NoiseCard() override;

    bool isLevelMuted() const noexcept { return levelMuted; }

    varrin::widgets::Knob& typeKnob() noexcept { return *type; }
    varrin::widgets::Knob& levelKnob() noexcept { return *level; }
    varrin::widgets::SectionTitle& getTitle() noexcept { return *title; }

    void refreshLevelDimming();

    void resized() override;

private:
    juce::AudioProcessorValueTreeState& tree;
    bool levelMuted = false;

    std::unique_ptr<varrin::widgets::SectionTitle> title;
    std::unique_ptr<varrin::widgets::Knob> type, level;
    std::unique_ptr<varrin::widgets::AsyncParamListener> levelListener;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (NoiseCard)
};
} // namespace veskand::ui::widgets
