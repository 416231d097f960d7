#pragma once

// The sub oscillator's card: one SHAPE knob over the sub's two choices (a sine, or one of the
// oscillator waves), its level and how much of it feeds the drive. The card dims while the sub is
// silent. Message thread only.

#include "varrin/widgets/AsyncListeners.h"
#include "varrin/widgets/Knob.h"
#include "varrin/widgets/KnobRow.h"
#include "varrin/widgets/SectionFrame.h"
#include "varrin/widgets/SectionHeader.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

class VeskandAudioProcessor;

namespace veskand::ui::widgets
{
// SHAPE's ten positions: 1 the sine, 2..10 the waves "saw" .. "pwm".
constexpr int subShapePositions = 10;
// "SINE", "SAW", "SQR", "PLS", "SPLS", "HALF", "RSAW", "RTRI", "RTRP", "PWM" for the knob value
// (rounded; below 1 is the sine, above 10 "PWM").
juce::String subShapeLabel (double position);

juce::String formatSubLevel (double decibels);  // "\u2212\u221e dB" only at -120
juce::String formatSubDirt (double fraction);   // "35 %"

class SubCard : public varrin::widgets::SectionFrame
{
public:
    // ---- layout numbers (card of 204 x 150; title and row places in SourceCardLayout.h)
    static constexpr int knobGapToken = 6; // 8 px
    static constexpr double silentLevel = -120.0;

    explicit SubCard (VeskandAudioProcessor& processor);
    ~SubCard() override;

    bool isLevelMuted() const noexcept { return levelMuted; }

    varrin::widgets::Knob& shapeKnob() noexcept { return *shape; }
    varrin::widgets::Knob& levelKnob() noexcept { return *level; }
    varrin::widgets::Knob& dirtKnob() noexcept { return *dirt; }
    varrin::widgets::KnobRow& getKnobRow() noexcept { return *knobRow; }
    varrin::widgets::SectionTitle& getTitle() noexcept { return *title; }

    // SHAPE shows "subMode" and "subWave" as one position, without writing anything.
    void refreshShape();
    void refreshLevelDimming();

    void resized() override;

private:
    void shapeMoved();

    VeskandAudioProcessor& processor;
    juce::AudioProcessorValueTreeState& tree;
    bool syncingShape = false;
    bool levelMuted = false;

    std::unique_ptr<varrin::widgets::SectionTitle> title;
    std::unique_ptr<varrin::widgets::Knob> shape, level, dirt;
    std::unique_ptr<varrin::widgets::KnobRow> knobRow;
    std::unique_ptr<varrin::widgets::AsyncParamListener> levelListener, shapeListener;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SubCard)
};
} // namespace veskand::ui::widgets
