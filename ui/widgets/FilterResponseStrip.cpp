#include "ui/widgets/FilterResponseStrip.h"

#include "dsp/filters/MultiModeFilter.h"
#include "ui/ThemePalette.h"
#include "ui/Typography.h"
#include "ui/widgets/PreviewValues.h"
#include "varrin/theme/Surfaces.h"

#include <cmath>

namespace veskand::ui::widgets
{
namespace
{
constexpr float lowestHz = 20.0f, highestHz = 20000.0f;
constexpr float bottomDb = -36.0f, levelSpanDb = 48.0f; // the plot spans -36..+12 dB
constexpr float silentGain = 0.0001f;                   // -80 dB: the curve's floor
constexpr int curvePoints = 96;
constexpr int labelHandleGap = 2;
constexpr float changeTolerance = 0.00001f;

const float logLow = std::log10 (lowestHz), logHigh = std::log10 (highestHz);

const char* const inputIds[] = { "filterCutoff", "filterReso", "filterModel", "phaseMix", "phaseNotch" };

constexpr float levelLinesDb[] = { -24.0f, -12.0f, 0.0f, 12.0f };
constexpr float levelLineAlpha = 0.14f;
constexpr float decadeLineAlpha = 0.28f, halfDecadeLineAlpha = 0.18f, minorLineAlpha = 0.10f;

struct AxisLabel
{
    float hz;
    const char* text;
};
constexpr AxisLabel axisLabels[] = { { 20.0f, "20" }, { 100.0f, "100" }, { 1000.0f, "1k" }, { 10000.0f, "10k" }, { 20000.0f, "20k" } };

float frequencyAt (float t) { return std::pow (10.0f, logLow + t * (logHigh - logLow)); }
} // namespace

float xForFrequency (float frequencyHz, juce::Rectangle<int> plot)
{
    const auto f = finiteWithin (frequencyHz, lowestHz, highestHz, lowestHz);
    const auto norm = (std::log10 (f) - logLow) / (logHigh - logLow);
    return (float) plot.getX() + (float) plot.getWidth() * norm;
}

float yForLevel (float decibels, juce::Rectangle<int> plot)
{
    const auto norm = finiteWithin ((decibels - bottomDb) / levelSpanDb, 0.0f, 1.0f, 0.0f);
    return (float) plot.getY() + (float) plot.getHeight() - (float) plot.getHeight() * norm;
}

juce::Path filterResponsePath (juce::Rectangle<int> plot, FilterResponseSettings s)
{
    juce::Path path;
    if (plot.getWidth() < 1 || plot.getHeight() < 1)
        return path;
    for (int i = 0; i < curvePoints; ++i)
    {
        const auto f = frequencyAt ((float) i / (float) (curvePoints - 1));
        const auto gain = dsp::filterResponseGain (s.model, s.cutoffHz, s.resonance, s.phaseMix, s.phaseNotch, f);
        const auto level = 20.0f * std::log10 (std::max (finiteWithin (gain, 0.0f, 1.0e6f, 1.0f), silentGain));
        const juce::Point<float> p { xForFrequency (f, plot), yForLevel (level, plot) };
        if (i == 0)
            path.startNewSubPath (p);
        else
            path.lineTo (p);
    }
    return path;
}

// ---------------------------------------------------------------------------------------------

FilterResponseStrip::FilterResponseStrip (juce::AudioProcessorValueTreeState& parameters)
    : varrin::widgets::FrameClock::Client (*this, timerHz), tree (parameters)
{
    juce::StringArray ids;
    for (size_t i = 0; i < inputCount; ++i)
    {
        params[i] = tree.getParameter (inputIds[i]);
        ids.add (inputIds[i]);
    }
    listener = varrin::widgets::AsyncParamListener::forComponent (tree, ids, *this, [] (FilterResponseStrip& s) { s.refresh(); });
    setOpaque (false);
    setSize (defaultWidth, defaultHeight);
}

FilterResponseStrip::~FilterResponseStrip()
{
    endGestures();
}

FilterResponseSettings FilterResponseStrip::currentSettings() const
{
    FilterResponseSettings s;
    s.cutoffHz = plainOr (params[cutoff], 0.0f);
    s.resonance = plainOr (params[resonance], 0.0f);
    s.model = juce::roundToInt (plainOr (params[model], 0.0f));
    s.phaseMix = plainOr (params[phaseMix], 0.0f);
    s.phaseNotch = plainOr (params[phaseNotch], 0.0f);
    return s;
}

void FilterResponseStrip::refresh()
{
    bool moved = false;
    std::array<float, inputCount> now {};
    for (size_t i = 0; i < inputCount; ++i)
    {
        now[i] = normalisedOr (params[i], 0.0f);
        moved = moved || std::abs (now[i] - cached[i]) >= changeTolerance;
    }
    if (! moved && ! responsePath.isEmpty())
        return;
    cached = now;
    if (! plot.isEmpty())
        responsePath = filterResponsePath (plot, currentSettings());
    repaint();
}

juce::Point<float> FilterResponseStrip::cutoffHandlePosition() const
{
    if (params[cutoff] == nullptr || plot.isEmpty())
        return {};
    const auto resonanceNormalised = normalisedOr (params[resonance], 0.0f);
    return { xForFrequency (plainOr (params[cutoff], lowestHz), plot),
             (float) plot.getBottom() - (float) plot.getHeight() * resonanceNormalised };
}

void FilterResponseStrip::resized()
{
    const auto h = juce::jmax (0, getHeight() - 2 * plotMargin);
    plot = { plotMargin, plotMargin, juce::jmax (0, getWidth() - 2 * plotMargin), h - juce::jmin (h, labelBand) };
    responsePath.clear();
    refresh();
}

// ---- painting

void FilterResponseStrip::paint (juce::Graphics& g)
{
    varrin::paintSurface (g, getLocalBounds().toFloat(), varrin::SurfaceRole::surfaceDisplayWell, -1.0f, -1.0f);
    if (plot.isEmpty())
        return;

    {
        juce::Graphics::ScopedSaveState clip (g);
        g.reduceClipRegion (plot);
        paintGrid (g);
    }
    paintLabels (g);
    g.setColour (ThemePalette::accentDisplay);
    g.strokePath (responsePath, juce::PathStrokeType (curveStroke));
    paintHandle (g);
}

void FilterResponseStrip::paintGrid (juce::Graphics& g) const
{
    g.setColour (ThemePalette::borderHair.withAlpha (levelLineAlpha));
    for (const auto dB : levelLinesDb)
        g.fillRect (juce::Rectangle<float> ((float) plot.getX(), std::round (yForLevel (dB, plot)), (float) plot.getWidth(), 1.0f));

    for (const float base : { 10.0f, 100.0f, 1000.0f, 10000.0f })
        for (int multiplier = 1; multiplier <= 9; ++multiplier)
        {
            const auto f = base * (float) multiplier;
            if (f < lowestHz || f > highestHz)
                continue;
            const bool strong = multiplier == 1 || f == lowestHz || f == highestHz;
            const auto alpha = strong ? decadeLineAlpha : (multiplier == 2 || multiplier == 5) ? halfDecadeLineAlpha : minorLineAlpha;
            g.setColour (ThemePalette::borderHair.withAlpha (alpha));
            const auto x = (float) juce::roundToInt (xForFrequency (f, plot));
            g.fillRect (juce::Rectangle<float> (x, (float) plot.getY(), 1.0f, (float) plot.getHeight()));
        }
}

// The first label starts at its frequency, the last ends there, the others are centred on it; a
// label that would lie under the handle steps aside on its row (or above the handle where the row
// has no room). In a strip too narrow for all of them, an
// inner label that would run into one already drawn is left out (the two ends always stay).
namespace
{
// Where a label that lies under the handle goes: beside the handle on its own row, on the side its
// centre is on when there is room there, else on the other side, else just above the handle.
template <size_t count>
juce::Rectangle<int> labelBoxClearOfHandle (juce::Rectangle<int> box, juce::Rectangle<int> handleBox, int index,
                                            const std::array<juce::Rectangle<int>, count>& boxes,
                                            const std::array<bool, count>& shown, int stripWidth)
{
    const auto free = [&] (juce::Rectangle<int> r)
    {
        if (r.getX() < 0 || r.getRight() > stripWidth)
            return false;
        for (size_t j = 0; j < count; ++j)
            if ((int) j != index && shown[j] && r.intersects (boxes[j]))
                return false;
        return true;
    };
    const auto toLeft = box.withX (handleBox.getX() - labelHandleGap - box.getWidth());
    const auto toRight = box.withX (handleBox.getRight() + labelHandleGap);
    const auto leftFirst = box.getCentreX() <= handleBox.getCentreX();
    for (const auto& beside : { leftFirst ? toLeft : toRight, leftFirst ? toRight : toLeft })
        if (free (beside))
            return beside;
    return box.withY (handleBox.getY() - labelHandleGap - box.getHeight());
}
} // namespace

void FilterResponseStrip::paintLabels (juce::Graphics& g) const
{
    const auto handle = cutoffHandlePosition();
    const auto handleBox = juce::Rectangle<float> (handleDiameter, handleDiameter).withCentre (handle).toNearestInt();
    constexpr int count = (int) std::size (axisLabels);

    std::array<juce::Rectangle<int>, count> boxes {};
    for (int i = 0; i < count; ++i)
    {
        const auto x = (int) xForFrequency (axisLabels[i].hz, plot);
        const auto left = i == 0 ? x : i == count - 1 ? x - labelWidth : x - labelWidth / 2;
        boxes[(size_t) i] = { left, plot.getBottom(), labelWidth, labelHeight };
    }
    std::array<bool, count> shown {};
    shown.front() = shown.back() = true;
    auto lastShown = boxes.front();
    for (int i = 1; i < count - 1; ++i)
    {
        shown[(size_t) i] = ! boxes[(size_t) i].intersects (lastShown) && ! boxes[(size_t) i].intersects (boxes.back());
        if (shown[(size_t) i])
            lastShown = boxes[(size_t) i];
    }

    g.setFont (fontForRole (FontRole::button));
    g.setColour (ThemePalette::textTertiary);
    for (int i = 0; i < count; ++i)
    {
        if (! shown[(size_t) i])
            continue;
        auto box = boxes[(size_t) i];
        if (box.intersects (handleBox))
            box = labelBoxClearOfHandle (box, handleBox, i, boxes, shown, getWidth());
        const auto justification = i == 0 ? juce::Justification::centredLeft
                                 : i == count - 1 ? juce::Justification::centredRight
                                                  : juce::Justification::centred;
        g.drawText (axisLabels[i].text, box, justification, true);
    }
}

void FilterResponseStrip::paintHandle (juce::Graphics& g) const
{
    const auto dot = juce::Rectangle<float> (handleDiameter, handleDiameter).withCentre (cutoffHandlePosition());
    g.setColour (ThemePalette::accentModRing);
    g.fillEllipse (dot);
    g.setColour (ThemePalette::textPrimary);
    g.drawEllipse (dot.reduced (handleOutline / 2.0f), handleOutline);
}

// ---- dragging the handle

void FilterResponseStrip::mouseDown (const juce::MouseEvent& e)
{
    endGestures();
    const auto p = e.getPosition().toFloat();
    const auto handle = cutoffHandlePosition();
    dragMode = p.getDistanceFrom (handle) <= grabRadius && ! plot.isEmpty() ? cutoffAndResonance : none;
    grabOffset = p - handle;
}

void FilterResponseStrip::mouseDrag (const juce::MouseEvent& e)
{
    if (dragMode == none || plot.isEmpty())
        return;
    // the handle follows the pointer from where it was taken, so a grab off its centre does not jump
    const auto p = e.getPosition().toFloat() - grabOffset;
    if (auto* c = params[cutoff])
    {
        const auto t = juce::jlimit (0.0f, 1.0f, (p.x - (float) plot.getX()) / (float) juce::jmax (plot.getWidth(), 1));
        const auto& range = c->getNormalisableRange();
        const auto hz = juce::jlimit (range.start, range.end, frequencyAt (t));
        cutoffGesture.write (c, range.convertTo0to1 (hz));
    }
    if (auto* r = params[resonance])
        resonanceGesture.write (r, juce::jlimit (0.0f, 1.0f, 1.0f - (p.y - (float) plot.getY()) / (float) plot.getHeight()));
    refresh();
}

void FilterResponseStrip::mouseUp (const juce::MouseEvent&)
{
    endGestures();
    dragMode = none;
}

void FilterResponseStrip::endGestures()
{
    cutoffGesture.end();
    resonanceGesture.end();
}
} // namespace veskand::ui::widgets
