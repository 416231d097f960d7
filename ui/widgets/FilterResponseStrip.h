#pragma once

// The filter's response drawn over a logarithmic 20 Hz..20 kHz axis (-36..+12 dB) from the current
// cutoff, resonance, model and phase settings, with a handle that sets the cutoff (sideways) and
// the resonance (up and down). The curve is the engine's drawing model of the filter, cached as a
// path and rebuilt only when one of its inputs moves. Message thread only.

#include "varrin/apvts/ParameterGesture.h"
#include "varrin/widgets/AsyncListeners.h"
#include "varrin/widgets/FrameClock.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <memory>

namespace veskand::ui::widgets
{
// The curve's inputs in their own units (resonance, mix and notch 0..1).
struct FilterResponseSettings
{
    float cutoffHz = 20000.0f;
    float resonance = 0.0f;
    int model = 0;
    float phaseMix = 0.5f;
    float phaseNotch = 1.0f;
};

// x of a frequency on the axis (clamped to 20 Hz..20 kHz) and y of a level in dB (clamped to
// -36..+12 dB), in the plot.
float xForFrequency (float frequencyHz, juce::Rectangle<int> plot);
float yForLevel (float decibels, juce::Rectangle<int> plot);
// The 96-point curve in the plot; empty when the plot is under 1 px wide or high.
juce::Path filterResponsePath (juce::Rectangle<int> plot, FilterResponseSettings settings);

class FilterResponseStrip : public juce::Component,
                            public varrin::widgets::FrameClock::Client
{
public:
    // ---- layout numbers
    static constexpr int defaultWidth = 580, defaultHeight = 96;
    static constexpr int plotMargin = 8, labelBand = 16;
    static constexpr int labelWidth = 32, labelHeight = 12;
    static constexpr float handleDiameter = 12.0f, handleOutline = 2.0f, grabRadius = 8.0f;
    static constexpr float curveStroke = 1.5f;
    static constexpr int timerHz = 15;

    enum DragMode : int32_t
    {
        none = 0,
        cutoffAndResonance = 1
    };

    explicit FilterResponseStrip (juce::AudioProcessorValueTreeState& parameters);
    ~FilterResponseStrip() override;

    // Rebuilds the curve when an input moved by 0.00001 (normalised) or more, or after a resize.
    void refresh();
    juce::Point<float> cutoffHandlePosition() const;
    juce::Rectangle<int> getPlot() const noexcept { return plot; }
    const juce::Path& getResponsePath() const noexcept { return responsePath; }
    // What the curve was last built from.
    FilterResponseSettings currentSettings() const;
    int getDragMode() const noexcept { return dragMode; }

    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    void paint (juce::Graphics& g) override;
    void resized() override;
    void tick() override { refresh(); }

private:
    enum Input : size_t
    {
        cutoff = 0,
        resonance,
        model,
        phaseMix,
        phaseNotch,
        inputCount
    };

    void paintGrid (juce::Graphics& g) const;
    void paintLabels (juce::Graphics& g) const;
    void paintHandle (juce::Graphics& g) const;
    void endGestures();

    juce::AudioProcessorValueTreeState& tree;
    std::unique_ptr<varrin::widgets::AsyncParamListener> listener;
    std::array<juce::RangedAudioParameter*, inputCount> params {};
    std::array<float, inputCount> cached { -1.0f, -1.0f, -1.0f, -1.0f, -1.0f };
    juce::Path responsePath;
    int32_t dragMode = none;
    juce::Point<float> grabOffset; // where on the handle the pointer took it
    juce::Rectangle<int> plot;
    varrin::apvts::ParameterGesture cutoffGesture, resonanceGesture;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FilterResponseStrip)
};
} // namespace veskand::ui::widgets
