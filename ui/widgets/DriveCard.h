#pragma once

// The DRIVE card of the Sound page: the drive stage's amount and saturation mode, a thumbnail of
// the stage's transfer curve at those settings (dragged up and down for the amount, double-clicked
// to type it), and the enable chip, which switches the stage through its mix.
// Message thread only.

#include "varrin/apvts/ParamDragHelper.h"
#include "varrin/widgets/AsyncListeners.h"
#include "varrin/widgets/BypassablePanel.h"
#include "varrin/widgets/InlineEditSession.h"
#include "varrin/widgets/Knob.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

class VeskandAudioProcessor;

namespace veskand::ui::widgets
{
// What a drive card edits and how it names it.
struct DriveDescriptor
{
    juce::String title, modeCaption, amountCaption, mixCaption;
    juce::String modeId, amountId, mixId;
    int destination = 0; // the amount's modulation destination
};

DriveDescriptor defaultDriveDescriptor();

// What the thumbnail draws for an input v in -1..1: the stage's shape at the level its make-up
// gain restores, so a curve keeps filling the plot as the drive rises. Soft tanh(v t) / tanh(t)
// reaches +-1; fold 0.7 sin(((t - 1) 6 + 1) v) spans +-0.7; diode is the diode pair's junction
// voltage at the drive voltage 0.5 v t, scaled so that its larger (negative) side reaches +-1 and
// the weaker reverse diode's later break still shows. t is the drive's gain, at least 1. A drive
// that is not a number draws as 0 dB and a mode outside 0..2 as the nearest mode.
float driveThumbnailCurve (int mode, float driveDb, float v);

// The curve's path in the plot: 96 inputs from -1 to 1 across, driveThumbnailCurve up (+-1 at
// 0.275 and 0.725 of the height, anything past +-2.22 on the edges).
juce::Path driveCurvePath (juce::Rectangle<float> plot, int mode, float driveDb);
// The output a point of the path stands for, read back from its height in the plot.
float driveCurveOutputAt (float y, juce::Rectangle<float> plot);

class DriveThumbnail : public juce::Component
{
public:
    static constexpr int defaultWidth = 160, defaultHeight = 68;
    static constexpr int plotInset = 4;
    static constexpr double dragPixelsPerRange = 200.0; // 200 px cover 0..24 dB
    static constexpr float curveStroke = 1.5f;

    explicit DriveThumbnail (juce::AudioProcessorValueTreeState& parameters);
    ~DriveThumbnail() override;

    // The drive in dB and the mode as the thumbnail draws them.
    float shownDriveDb() const;
    int shownMode() const;
    juce::Rectangle<float> plotBounds() const;
    juce::TextEditor* getInlineEditor() const noexcept { return inlineEditor.getEditor(); }

    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    void mouseDoubleClick (const juce::MouseEvent& e) override;
    void paint (juce::Graphics& g) override;

private:
    void commitTypedValue (const juce::String& text, juce::NormalisableRange<float> range);
    void closeInlineEditor();
    void parametersChanged();

    juce::AudioProcessorValueTreeState& tree;
    juce::RangedAudioParameter* drive = nullptr;
    juce::RangedAudioParameter* mode = nullptr;
    std::unique_ptr<varrin::widgets::AsyncParamListener> listener;
    varrin::apvts::ParamDragHelper drag;
    varrin::widgets::InlineEditSession inlineEditor;
    float driveWhenEditorOpened = 0.0f;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DriveThumbnail)
};

class DriveCard : public varrin::widgets::BypassablePanel
{
public:
    // ---- layout numbers
    static constexpr int titleX = 20, titleY = 8, titleHeight = 22;
    static constexpr int enableChipWidth = 22;
    static inline const juce::Rectangle<int> thumbnailBounds { 16, 62, 172, 126 };
    // the knobs share one line with the other cards' knobs, 16 above the card's bottom edge
    static inline const juce::Rectangle<int> modeKnobBounds { 26, 200, 44, 96 };
    static inline const juce::Rectangle<int> amountKnobBounds { 134, 200, 44, 96 };

    DriveCard (juce::AudioProcessorValueTreeState& parameters, VeskandAudioProcessor& processor);
    ~DriveCard() override;

    const DriveDescriptor& getDescriptor() const noexcept { return descriptor; }
    DriveThumbnail& getThumbnail() noexcept { return *thumbnail; }
    varrin::widgets::BypassToggleChip& getEnableChip() noexcept { return *enableChip; }
    varrin::widgets::Knob& getAmountKnob() noexcept { return *amountKnob; }
    varrin::widgets::Knob& getModeKnob() noexcept { return *modeKnob; }
    varrin::widgets::Knob& getMixKnob() noexcept { return *mixKnob; }
    varrin::widgets::Knob& getFeedbackKnob() noexcept { return *feedbackKnob; }

    void resized() override;

    static juce::String decibelText (double dB);   // "12.0 dB"
    static juce::String modeName (double value);   // "SOFT", "DIODE", "FOLD"
    static juce::String percentText (double value);

private:
    VeskandAudioProcessor& processor;
    juce::AudioProcessorValueTreeState& tree;
    DriveDescriptor descriptor;
    std::unique_ptr<DriveThumbnail> thumbnail;
    std::unique_ptr<varrin::widgets::BypassToggleChip> enableChip;
    std::unique_ptr<varrin::widgets::Knob> amountKnob, modeKnob, mixKnob, feedbackKnob;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DriveCard)
};
} // namespace veskand::ui::widgets
