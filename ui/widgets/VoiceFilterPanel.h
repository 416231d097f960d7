#pragma once

// The FILTER card of the Sound page: the response strip with its cutoff/resonance handle, the
// filter envelope's curve and knobs with the envelope amount beside them, the MODEL, CUTOFF and
// RESO knobs, the PHASE knob while the phase model is chosen, and the card's enable chip. Every
// control that drives a modulation destination takes modulation. Message thread only.

#include "ui/widgets/AdsrEnvelopeEditor.h"
#include "ui/widgets/FilterResponseStrip.h"
#include "varrin/widgets/BypassablePanel.h"
#include "varrin/widgets/FrameClock.h"
#include "varrin/widgets/Knob.h"
#include "varrin/widgets/ScrubField.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

class VeskandAudioProcessor;

namespace veskand::ui::widgets
{
class VoiceFilterPanel : public varrin::widgets::BypassablePanel,
                         public varrin::widgets::FrameClock::Client
{
public:
    // ---- layout numbers
    static constexpr int titleX = 20, titleY = 8, titleHeight = 22;
    static constexpr int contentInset = 16, headerBand = 46;
    static constexpr int columnGap = 12;
    static constexpr int knobBand = 96, stripGap = 8;
    // With the phase model the four knobs share the column as it is (the envelope beside it keeps
    // its room): the narrowest usable knob, 36, with what is left as gaps.
    static constexpr int knobWidth = 44, knobGap = 8, tightKnobGap = 2;
    static constexpr int enableChipWidth = 22;
    static constexpr int timerHz = 15;
    static constexpr float phaseModelFrom = 2.5f; // "filterModel" values from here on are the phase model

    VoiceFilterPanel (juce::AudioProcessorValueTreeState& parameters, VeskandAudioProcessor& processor);
    ~VoiceFilterPanel() override;

    // Shows the PHASE knob exactly while the phase model is chosen; lays the knob row out again
    // when that changes.
    void updatePhaseControls();
    bool arePhaseControlsShown() const noexcept { return phaseControlsShown; }

    FilterResponseStrip& getStrip() noexcept { return *strip; }
    AdsrEnvelopeEditor& getEnvelopeEditor() noexcept { return *envelope; }
    varrin::widgets::BypassToggleChip& getEnableChip() noexcept { return *enableChip; }
    varrin::widgets::Knob& getModelKnob() noexcept { return *modelKnob; }
    varrin::widgets::Knob& getCutoffKnob() noexcept { return *cutoffKnob; }
    varrin::widgets::Knob& getResonanceKnob() noexcept { return *resonanceKnob; }
    varrin::widgets::Knob& getPhaseKnob() noexcept { return *phaseKnob; }
    varrin::widgets::ScrubField& getDepthField() noexcept { return *depthField; }
    varrin::widgets::Knob& getEnvelopeAmountKnob() noexcept { return *envelopeAmountKnob; }

    void resized() override;
    void tick() override { updatePhaseControls(); }

    // The knobs' value texts.
    static juce::String modelName (double value);       // "LADDER", "DIODE", "STATE", "PHASE"
    static juce::String frequencyText (double hz);      // "440 Hz", "1.0 kHz"
    static juce::String percentText (double value);     // "35 %"
    static juce::String signedDecibelText (double dB);  // "+12.0 dB", "-6.5 dB", "0.0 dB"

    // The left column's width for the content width, whichever model is chosen.
    static int leftColumnWidth (int contentWidth);
    // A row of count knobs in the width: full-size knobs 8 px apart when they fit, else knobs
    // that share the width evenly with 2 px between them. Gives {knob width, gap}.
    static juce::Point<int> knobRowMetrics (int width, int count);

private:
    void layoutKnobRow (juce::Rectangle<int> band, int columnWidth);

    juce::AudioProcessorValueTreeState& tree;
    std::unique_ptr<FilterResponseStrip> strip;
    std::unique_ptr<AdsrEnvelopeEditor> envelope;
    std::unique_ptr<varrin::widgets::BypassToggleChip> enableChip;
    std::unique_ptr<varrin::widgets::Knob> modelKnob, cutoffKnob, resonanceKnob, phaseKnob;
    std::unique_ptr<varrin::widgets::ScrubField> depthField;
    std::unique_ptr<varrin::widgets::Knob> envelopeAmountKnob;
    bool phaseControlsShown = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VoiceFilterPanel)
};
} // namespace veskand::ui::widgets
