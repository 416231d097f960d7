#pragma once

// One period of an oscillator's wave drawn twice, plain and with its DCW depth, straight from the
// engine's wave function so the picture is the sound; dragging it up or down sets the depth in
// one gesture. Message thread only: it polls the wave and depth parameters on its own timer.

#include "varrin/apvts/ParamDragHelper.h"
#include "varrin/widgets/FrameClock.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>

namespace veskand::ui::widgets
{
// A polyline through the values spread evenly across the area's width, low at the bottom edge and
// high at the top (values outside are held at the edges). Empty for an empty area, fewer than two
// values or low not below high.
juce::Path pathFromSamples (juce::Rectangle<float> area, const float* values, size_t count, float low, float high);

class DcwVisualiser : public juce::Component,
                      public varrin::widgets::FrameClock::Client
{
public:
    // ---- layout and drawing numbers
    static constexpr int curvePoints = 128;
    static constexpr float resonance = 16.0f;         // as the oscillator renders
    static constexpr float redrawStep = 0.005f;       // smaller depth moves keep the last curves
    static constexpr double dragPixelsPerRange = 150.0;
    static constexpr int timerHz = 30;
    static constexpr int defaultSize = 96;
    static constexpr float inset = 4.0f;
    static constexpr float smallestArea = 4.0f;       // a smaller inner area draws only the well
    static constexpr float headroom = 0.85f;          // a full-scale wave fills this much of the height
    static constexpr float baseStroke = 1.0f, shapedStroke = 1.5f;
    static constexpr float baseAlpha = 0.72f;

    DcwVisualiser (juce::AudioProcessorValueTreeState& parameters, int oscillator);

    // Reads the wave and the depth; computes both curves again when the wave changed or the depth
    // moved by redrawStep or more, and repaints.
    void recomputeCurves();

    const std::array<float, curvePoints>& getBaseCurve() const noexcept { return baseCurve; }
    const std::array<float, curvePoints>& getShapedCurve() const noexcept { return shapedCurve; }
    // Where the curves are drawn for the current size.
    juce::Rectangle<float> curveArea() const;

    void paint (juce::Graphics& g) override;
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;

private:
    void tick() override { recomputeCurves(); }

    juce::AudioProcessorValueTreeState& tree;
    const juce::String waveId, depthId;
    varrin::apvts::ParamDragHelper drag;
    int lastWave = -1;
    float lastDepth = -1.0f;
    std::array<float, curvePoints> baseCurve {};
    std::array<float, curvePoints> shapedCurve {};

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DcwVisualiser)
};
} // namespace veskand::ui::widgets
