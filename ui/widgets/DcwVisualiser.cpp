/*
 * Draws two curves in a display well and turns vertical drags into edits of the depth parameter.
 * The frame clock's tick calls recomputeCurves, which fills both sample arrays and asks for a
 * repaint; paint only strokes what the arrays hold. The mouse handlers touch nothing but the drag
 * helper, so the picture follows a drag through the next tick.
 */
#include "ui/widgets/DcwVisualiser.h"

#include "dsp/sources/PdOscillator.h"
#include "ui/ThemePalette.h"
#include "varrin/theme/Surfaces.h"

#include <cmath>

namespace veskand::ui::widgets
{
juce::Path pathFromSamples (juce::Rectangle<float> area, const float* values, size_t count, float low, float high)
{
    juce::Path path;
    // The negated comparison also refuses a NaN bound, and two values or more keep count - 1 from
    // being a zero divisor.
    if (area.getWidth() <= 0.0f || area.getHeight() <= 0.0f || values == nullptr || count < 2 || ! (low < high))
        return path;

    for (size_t i = 0; i < count; ++i)
    {
        const auto x = area.getX() + (float) i / (float) (count - 1) * area.getWidth();
        const auto v = juce::jlimit (low, high, values[i]);
        // Screen y grows downwards, hence the subtraction: 0.5 between -1 and 1 lies 0.75 of the
        // height above the bottom.
        const auto y = area.getBottom() - (v - low) / (high - low) * area.getHeight();
        if (i == 0)
            path.startNewSubPath (x, y);
        else
            path.lineTo (x, y);
    }
    return path;
}

DcwVisualiser::DcwVisualiser (juce::AudioProcessorValueTreeState& parameters, int oscillator)
    : varrin::widgets::FrameClock::Client (*this, timerHz),
      tree (parameters),
      waveId ("osc" + juce::String (oscillator) + "Wave"),
      depthId ("osc" + juce::String (oscillator) + "DcwDepth")
{
    drag.parameter = tree.getParameter (depthId);
    drag.axis = varrin::apvts::ParamDragHelper::vertical;
    drag.setPixelsPerRange (dragPixelsPerRange);

    setOpaque (false);
    setSize (defaultSize, defaultSize);
    setMouseCursor (juce::MouseCursor::UpDownResizeCursor);
    setTitle ("Osc " + juce::String (oscillator) + " DCW");
    setHelpText ("Drag up or down to set the DCW depth.");
    // Fills the arrays before the first tick; lastWave starts at -1, which no choice index equals,
    // so this call is not skipped as unchanged.
    recomputeCurves();
}


void DcwVisualiser::recomputeCurves()
{
    const auto* wave = dynamic_cast<juce::AudioParameterChoice*> (tree.getParameter (waveId));
    const auto* depthValue = tree.getRawParameterValue (depthId);
    if (wave == nullptr || depthValue == nullptr)
        return;

    const auto w = wave->getIndex();
    const auto d = depthValue->load (std::memory_order_relaxed);
    // lastDepth moves only when the curves are computed, so small steps add up: after a draw at
    // 0.500, 0.503 is skipped and 0.506 draws again.
    if (w == lastWave && std::abs (d - lastDepth) < redrawStep)
        return;
    lastWave = w;
    lastDepth = d;

    const auto c = juce::jlimit (0, dsp::numPdWaves - 1, w);
    for (int i = 0; i < curvePoints; ++i)
    {
        // Dividing by curvePoints stops the phase at 127/128, since 1.0 would already be the start
        // of the next period.
        const auto phase = (float) i / (float) curvePoints;
        baseCurve[(size_t) i] = dsp::pdWaveSample (c, phase, 0.0f, resonance);
        shapedCurve[(size_t) i] = dsp::pdWaveSample (c, phase, d, resonance);
    }
    repaint();
}

juce::Rectangle<float> DcwVisualiser::curveArea() const
{
    const auto b = getLocalBounds().toFloat();
    return { b.getX() + inset, b.getY() + inset, juce::jmax (0.0f, b.getWidth() - 2.0f * inset),
             juce::jmax (0.0f, b.getHeight() - 2.0f * inset) };
}

void DcwVisualiser::paint (juce::Graphics& g)
{
    varrin::paintSurface (g, getLocalBounds().toFloat(), varrin::SurfaceRole::surfaceDisplayWell, -1.0f, -1.0f);

    const auto area = curveArea();
    if (area.getWidth() < smallestArea || area.getHeight() < smallestArea)
        return;

    g.setColour (ThemePalette::borderHair);
    g.drawLine (area.getX(), area.getCentreY(), area.getRight(), area.getCentreY(), 1.0f);

    // 1 / 0.85 is about 1.18, so a wave reaching +-1 stays clear of the top and bottom edges.
    const auto top = 1.0f / headroom;
    g.setColour (ThemePalette::textTertiary.withAlpha (baseAlpha));
    g.strokePath (pathFromSamples (area, baseCurve.data(), baseCurve.size(), -top, top), juce::PathStrokeType (baseStroke));
    g.setColour (ThemePalette::accentDisplay);
    g.strokePath (pathFromSamples (area, shapedCurve.data(), shapedCurve.size(), -top, top),
                  juce::PathStrokeType (shapedStroke));
}

void DcwVisualiser::mouseDown (const juce::MouseEvent& e) { drag.beginDrag (e.getPosition()); }
void DcwVisualiser::mouseDrag (const juce::MouseEvent& e) { drag.dragTo (e.getPosition()); }
void DcwVisualiser::mouseUp (const juce::MouseEvent&) { drag.endDrag(); }
} // namespace veskand::ui::widgets
