#pragma once

// The LFO card of the Sound page: free or tempo-synced mode, RATE, DEPTH and SHAPE knobs, and a
// preview that scrolls the LFO's waveform on its own clock from the parameters (following the
// host's tempo when synced) and that edits rate (sideways) and depth (up and down) by dragging.
// Message thread only.

#include "varrin/apvts/ParamDragHelper.h"
#include "varrin/widgets/AsyncListeners.h"
#include "varrin/widgets/ChoiceDropdown.h"
#include "varrin/widgets/FrameClock.h"
#include "varrin/widgets/Knob.h"
#include "varrin/widgets/KnobRow.h"
#include "varrin/widgets/SectionFrame.h"
#include "varrin/widgets/SectionHeader.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <atomic>
#include <memory>

class VeskandAudioProcessor;

namespace veskand::ui::widgets
{
// One point of the preview's waveform at a position A in cycles: sine (0), triangle (1), square
// (2) or a sample-and-hold step hashed from the cycle number (3); any other shape is the sine.
float lfoPreviewValue (int shape, double cycles);
// Two cycles from phase across the plot, scaled by the shown depth (0.22 below a depth of 0.02).
juce::Path lfoPreviewPath (juce::Rectangle<float> plot, int shape, float depth, float phase);
// The same waveform drawn for the given number of cycles across the plot.
juce::Path lfoPreviewPath (juce::Rectangle<float> plot, int shape, float depth, float phase, double cycles);

class LfoPreviewStrip : public juce::Component,
                        public varrin::widgets::FrameClock::Client
{
public:
    static constexpr int defaultWidth = 280, defaultHeight = 96;
    static constexpr int plotInset = 8;
    static constexpr int timerHz = 30;
    static constexpr float phaseWrap = 16.0f;        // a sample-and-hold sequence repeats every 16 cycles
    static constexpr double ratePixelsPerRange = 240.0, depthPixelsPerRange = 200.0;
    static constexpr float quietDepth = 0.02f;

    // hostTempo: the tempo the processor last read from the host, 0 while it gives none; may be
    // null (then the tempo parameter alone counts).
    LfoPreviewStrip (juce::AudioProcessorValueTreeState& parameters, const std::atomic<float>* hostTempo = nullptr);
    ~LfoPreviewStrip() override;

    // Cycles per second the preview moves at now.
    float currentFrequency() const;
    // The tempo a synced LFO follows now: the host's, else the tempo parameter (40..240, 120 missing).
    float currentTempo() const;
    float getPhase() const noexcept { return phase; }
    void setPhase (float cycles) { phase = cycles; }
    juce::Rectangle<float> plotBounds() const;
    void resized() override;
    int shownShape() const;
    float shownDepth() const;

    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    void paint (juce::Graphics& g) override;
    // One tick of the preview's clock.
    void tick() override;

private:
    juce::AudioProcessorValueTreeState& tree;
    const std::atomic<float>* hostTempo = nullptr;
    juce::RangedAudioParameter* rate = nullptr;
    juce::RangedAudioParameter* depth = nullptr;
    juce::RangedAudioParameter* shape = nullptr;
    juce::RangedAudioParameter* sync = nullptr;
    juce::RangedAudioParameter* syncTempo = nullptr;
    float phase = 0.0f;
    varrin::apvts::ParamDragHelper rateDrag, depthDrag;

    // The moving part, opaque over the well so a frame repaints neither the strip nor the card
    // under it. The well with its centre line, and the curve over a whole repeat of the shape,
    // are drawn into images once and made again only when what they show changes; a frame
    // copies the part of the curve the phase shows.
    class Plot : public juce::Component
    {
    public:
        explicit Plot (LfoPreviewStrip& owner);
        void paint (juce::Graphics& g) override;
        // Repaints when the curve moved by a pixel or what it is drawn from changed.
        void follow();

    private:
        struct Key
        {
            int width = 0, height = 0, shape = -1;
            float depth = -1.0f, scale = 0.0f;
            std::array<juce::uint32, 4> colours {};
            bool operator== (const Key& other) const;
        };
        Key currentKey (float scale) const;
        void remake (const Key& key);
        // Where in the cached curve the plot's left edge lies at the owner's phase, in pixels.
        int curveOffset() const;

        LfoPreviewStrip& owner;
        Key cached;
        juce::Image well, curve;
        double curveCycles = 0.0;
        int paintedOffset = -1;
    };
    Plot plot { *this };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LfoPreviewStrip)
};

class LfoCard : public varrin::widgets::SectionFrame
{
public:
    // ---- layout numbers
    static inline const juce::Rectangle<int> titleBounds { 20, 8, 60, 22 };
    static constexpr int titleWidthWithoutDropdown = 164;
    static inline const juce::Rectangle<int> dropdownBounds { 88, 12, 96, 22 };
    static inline const juce::Rectangle<int> previewBounds { 16, 62, 172, 126 };
    // the knobs share one line with the other cards' knobs, 16 above the card's bottom edge
    static inline const juce::Rectangle<int> knobRowBounds { 0, 200, 204, 96 };

    LfoCard (juce::AudioProcessorValueTreeState& parameters, VeskandAudioProcessor& processor);
    ~LfoCard() override;

    varrin::widgets::SectionTitle& getTitle() noexcept { return title; }
    LfoPreviewStrip& getPreview() noexcept { return *preview; }
    varrin::widgets::ChoiceDropdown& getModeDropdown() noexcept { return *modeDropdown; }
    varrin::widgets::Knob& getRateKnob() noexcept { return *rateKnob; }
    varrin::widgets::Knob& getDepthKnob() noexcept { return *depthKnob; }
    varrin::widgets::Knob& getShapeKnob() noexcept { return *shapeKnob; }
    varrin::widgets::KnobRow& getKnobRow() noexcept { return knobRow; }

    // "1/4" while synced, else "0.05 Hz", "12.5 Hz".
    juce::String rateText (double hz) const;
    static juce::String shapeName (double value); // "SINE", "TRI", "SQR", "S&H"
    static juce::String percentText (double value);

    void resized() override;

private:
    juce::AudioProcessorValueTreeState& tree;
    varrin::widgets::SectionTitle title { "LFO" };
    std::unique_ptr<LfoPreviewStrip> preview;
    std::unique_ptr<varrin::widgets::ChoiceDropdown> modeDropdown;
    std::unique_ptr<varrin::widgets::Knob> rateKnob, depthKnob, shapeKnob;
    varrin::widgets::KnobRow knobRow { 0 };
    std::unique_ptr<varrin::widgets::AsyncParamListener> modeListener; // the rate reads differently per mode

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LfoCard)
};
} // namespace veskand::ui::widgets
