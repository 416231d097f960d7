#pragma once

// The AMP ENV card of the Sound page: the amplitude envelope's curve with its four draggable
// points and its A, D, S, R knobs, each knob a modulation destination. Message thread only.

#include "ui/widgets/AdsrEnvelopeEditor.h"
#include "varrin/widgets/SectionFrame.h"
#include "varrin/widgets/SectionHeader.h"

#include <juce_audio_processors/juce_audio_processors.h>

class VeskandAudioProcessor;

namespace veskand::ui::widgets
{
class AmpEnvelopePanel : public varrin::widgets::SectionFrame
{
public:
    // ---- layout numbers
    static constexpr int titleX = 20, titleY = 8, titleHeight = 22;
    static constexpr int contentInset = 16, headerBand = 46;

    AmpEnvelopePanel (juce::AudioProcessorValueTreeState& parameters, VeskandAudioProcessor& processor);
    ~AmpEnvelopePanel() override;

    AdsrEnvelopeEditor& getEditor() noexcept { return editor; }
    varrin::widgets::SectionTitle& getTitle() noexcept { return title; }

    void resized() override;

private:
    varrin::widgets::SectionTitle title { "AMP ENV" };
    AdsrEnvelopeEditor editor;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AmpEnvelopePanel)
};
} // namespace veskand::ui::widgets
