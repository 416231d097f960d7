#pragma once

// The Sound page: the nine cards of the voice on a fixed grid of twelve 96-unit columns with
// 12-unit gutters and two 312-unit rows, so the whole voice fits the workspace without scrolling.
// It only makes, owns and places the cards. Message thread only.

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

class VeskandAudioProcessor;

namespace veskand::ui::widgets
{
class OscCard;
class DetuneBar;
class SubCard;
class NoiseCard;
class VoiceFilterPanel;
class AmpEnvelopePanel;
class DriveCard;
class LfoCard;
} // namespace veskand::ui::widgets

namespace veskand::ui::views
{
class SingleCanvasView : public juce::Component
{
public:
    explicit SingleCanvasView (VeskandAudioProcessor& processor);
    ~SingleCanvasView() override;

    void paint (juce::Graphics& g) override;
    void resized() override;

private:
    std::unique_ptr<widgets::OscCard> osc1Card;
    std::unique_ptr<widgets::OscCard> osc2Card;
    std::unique_ptr<widgets::DetuneBar> linkBar;
    std::unique_ptr<widgets::SubCard> subCard;
    std::unique_ptr<widgets::NoiseCard> noiseCard;
    std::unique_ptr<widgets::VoiceFilterPanel> filterPanel;
    std::unique_ptr<widgets::AmpEnvelopePanel> ampEnvelopePanel;
    std::unique_ptr<widgets::DriveCard> driveCard;
    std::unique_ptr<widgets::LfoCard> lfoCard;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SingleCanvasView)
};
} // namespace veskand::ui::views
