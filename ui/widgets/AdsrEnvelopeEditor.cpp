/*
 * Draws an ADSR envelope from four polled parameters and lets its points be dragged to change
 * them. Values take one path: tick copies the parameters into cached, shownValues reads cached,
 * and the geometry functions turn that into the points that paintCurve draws and mouseDown tests.
 * A drag writes to the parameters and then calls tick, so it reaches the curve the same way
 * automation does. A row's height and its flags decide whether it shows curve, knobs or both, and
 * graphBounds, drawsCurve and resized have to agree on that.
 */
#include "ui/widgets/AdsrEnvelopeEditor.h"

#include "ui/ThemePalette.h"
#include "ui/ValueFormatters.h"
#include "ui/widgets/PreviewValues.h"
#include "varrin/theme/Surfaces.h"

#include <cmath>

namespace veskand::ui::widgets
{
namespace
{
constexpr float changeTolerance = 0.00001f; // a polled value that moves less is not redrawn
constexpr float sustainWeight = 1.0f;       // the plateau's share of the width, whatever the times
const AdsrValues defaults {};

const char* const tooltips[] = { "Attack time", "Decay time", "Sustain level", "Release time" };

AdsrValues clampedValues (AdsrValues v)
{
    return { finiteWithin (v.attack, 0.0f, 1.0f, defaults.attack), finiteWithin (v.decay, 0.0f, 1.0f, defaults.decay),
             finiteWithin (v.sustain, 0.0f, 1.0f, defaults.sustain),
             finiteWithin (v.release, 0.0f, 1.0f, defaults.release) };
}
} // namespace

// ---------------------------------------------------------------------------------------------
// geometry

std::array<juce::Point<float>, 4> adsrHandlePositions (juce::Rectangle<float> r, AdsrValues values)
{
    if (! (r.getWidth() > 0.0f && r.getHeight() > 0.0f))
        return {};
    const auto v = clampedValues (values);
    // The sustain weight keeps the total at 1 or more, so the divisions below never meet zero. The
    // defaults add up to 1.4: in a rectangle 140 wide and 100 high at the origin the points fall
    // at x 10, 20, 120 and 140, with the plateau at y 30.
    const auto total = v.attack + v.decay + sustainWeight + v.release;
    const auto w = r.getWidth(), h = r.getHeight();

    const juce::Point<float> peak { r.getX() + v.attack / total * w, r.getY() };
    const juce::Point<float> decayEnd { peak.x + v.decay / total * w, r.getY() + (1.0f - v.sustain) * h };
    const juce::Point<float> sustainEnd { decayEnd.x + sustainWeight / total * w, decayEnd.y };
    const juce::Point<float> releaseEnd { sustainEnd.x + v.release / total * w, r.getBottom() };
    return { peak, decayEnd, sustainEnd, releaseEnd };
}

juce::Path adsrEnvelopePath (juce::Rectangle<float> r, AdsrValues values)
{
    juce::Path path;
    if (! (r.getWidth() > 0.0f && r.getHeight() > 0.0f))
        return path;
    path.startNewSubPath (r.getBottomLeft());
    for (const auto& p : adsrHandlePositions (r, values))
        path.lineTo (p);
    return path;
}

juce::String formatEnvelopeTime (double seconds) { return formatTimeValue (seconds, 1, UnitSpacing::none); }

juce::String formatEnvelopeLevel (double level) { return juce::String (juce::roundToInt (level * 100.0)) + " %"; }

// ---------------------------------------------------------------------------------------------
// AdsrRow

AdsrRow::AdsrRow (juce::AudioProcessorValueTreeState& parameters, const juce::String& attackId,
                  const juce::String& decayId, const juce::String& sustainId, const juce::String& releaseId)
    : varrin::widgets::FrameClock::Client (*this, timerHz), tree (parameters)
{
    const juce::String ids[] = { attackId, decayId, sustainId, releaseId };
    for (size_t i = 0; i < 4; ++i)
    {
        // The tree owns the parameters and the row polls these pointers on each tick, so the tree
        // must outlive it. An unknown id gives null, and its knob is made but left unattached.
        params[i] = tree.getParameter (ids[i]);
        knobs[i] = std::make_unique<varrin::widgets::Knob> (0, false, false);
        knobs[i]->setLabel (captions[i]);
        knobs[i]->setTooltip (tooltips[i]);
        if (params[i] != nullptr)
            knobs[i]->attach (tree, ids[i]);
    }
    knobRow.setGap (1);
    knobRow.setItems ({ knobs[0].get(), knobs[1].get(), knobs[2].get(), knobs[3].get() });
    addAndMakeVisible (knobRow);
    setSize (defaultWidth, defaultHeight);
}

// A drag still running when the row goes (the editor closed under the pointer) ends its gestures.
AdsrRow::~AdsrRow()
{
    endGestures();
}

void AdsrRow::setGraphOnly (bool shouldBeGraphOnly)
{
    if (shouldBeGraphOnly == graphOnly)
        return;
    graphOnly = shouldBeGraphOnly;
    // graphOnly implies showGraph: this sets both, and setShowGraph clears both, so the layout
    // tests can count on it.
    if (graphOnly)
        showGraph = true;
    resized();
    repaint();
}

void AdsrRow::setShowGraph (bool shouldShowGraph)
{
    if (shouldShowGraph == showGraph)
        return;
    showGraph = shouldShowGraph;
    if (! showGraph)
        graphOnly = false;
    resized();
    repaint();
}

void AdsrRow::setGraphHeightRange (int minimum, int maximum)
{
    // Keeps 16 <= minimum <= maximum, which the jlimit in graphHeightFor needs. A pair in the
    // wrong order falls to the smaller number: 60 and 40 give 40 and 40, while 5 and 10 give 16
    // and 16.
    minGraphHeight = juce::jmax (juce::jmin (minimum, maximum), 16);
    maxGraphHeight = juce::jmax (minGraphHeight, maximum);
    resized();
    repaint();
}

void AdsrRow::setKnobLabels (const juce::String& attack, const juce::String& decay, const juce::String& sustain,
                             const juce::String& release)
{
    captions = { attack, decay, sustain, release };
    for (size_t i = 0; i < 4; ++i)
        knobs[i]->setLabel (captions[i]);
    repaint();
}

void AdsrRow::setCompactKnobs (bool shouldBeCompact)
{
    if (shouldBeCompact == compactKnobs)
        return;
    compactKnobs = shouldBeCompact;
    resized();
}

int AdsrRow::graphHeightFor (int height) const
{
    // With the default range of 48 to 72, a row 168 high gets a graph of 48 and one of 176 gets
    // 56; at 200 the 80 left over are cut to 72.
    return juce::jlimit (minGraphHeight, maxGraphHeight, (height - 2 * margin) - knobBandSpacing);
}

// By default this takes 48 + 120 = 168 px, so a row at its default height of 141 shows only its
// knobs.
bool AdsrRow::graphWithKnobs() const { return showGraph && getHeight() >= minGraphHeight + knobBandReserve; }

juce::Rectangle<int> AdsrRow::graphBounds() const
{
    const auto w = getWidth(), h = getHeight();
    if (graphOnly)
        return { margin, margin, juce::jmax (0, w - 2 * margin), juce::jmax (0, h - 2 * margin) };
    if (h < compactBelow)
        return { margin, compactInsetY, juce::jmax (0, w - 2 * margin), juce::jmax (0, h - 2 * compactInsetY) };
    if (graphWithKnobs())
        return { margin, margin, juce::jmax (0, w - 2 * margin), graphHeightFor (h) };
    return {};
}

bool AdsrRow::drawsCurve() const
{
    // Has to name the same cases as graphBounds, or a curve would be painted into an empty
    // rectangle or a laid-out one left bare.
    return getHeight() < compactBelow || (showGraph && (graphOnly || getHeight() >= minGraphHeight + knobBandReserve));
}

AdsrValues AdsrRow::shownValues() const
{
    const auto pick = [this] (size_t i, float fallback) { return cached[i] < 0.0f ? fallback : cached[i]; };
    return { pick (0, defaults.attack), pick (1, defaults.decay), pick (2, defaults.sustain), pick (3, defaults.release) };
}

std::array<juce::Point<float>, 4> AdsrRow::handlePositions() const
{
    return adsrHandlePositions (graphBounds().toFloat(), shownValues());
}

void AdsrRow::resized()
{
    const auto w = getWidth(), h = getHeight();
    if (graphOnly || h < compactBelow)
    {
        knobRow.setVisible (false);
        knobRow.setBounds ({});
        return;
    }

    knobRow.setVisible (true);
    const auto knobMargin = compactKnobs ? 0 : margin;
    const auto knobWidth = juce::jmax (0, w - 2 * knobMargin);
    if (graphWithKnobs())
    {
        // At the least height for both, 168, the graph takes 48 and leaves 104; the gap of 8 comes
        // off that, and the knobs get their full 96 at y 64 with the bottom margin still free.
        auto remaining = h - 2 * margin - graphHeightFor (h);
        auto y = margin + graphHeightFor (h);
        if (remaining > margin)
        {
            y += margin;
            remaining -= margin;
        }
        knobRow.setGap (compactKnobs ? 0 : 6);
        knobRow.setBounds (knobMargin, y, knobWidth, juce::jlimit (0, knobRowHeight, remaining));
    }
    else
    {
        knobRow.setGap (compactKnobs ? 0 : 1);
        // A quarter of the width is what one knob gets. At 160 that is 40, 4 short of a full face,
        // so the row starts 4 lower and is at most 92 high, its bottom edge still at 96.
        const auto lift = compactKnobs ? juce::jlimit (0, h, fullKnobFace - knobWidth / 4) : 0;
        knobRow.setBounds (knobMargin, lift, knobWidth, juce::jmin (h - lift, knobRowHeight - lift));
    }
}

// ---- painting

void AdsrRow::paint (juce::Graphics& g)
{
    if (showGraph || graphOnly)
        varrin::paintSurface (g, getLocalBounds().toFloat(), varrin::SurfaceRole::surfaceDisplayWell, -1.0f, -1.0f);
    if (drawsCurve())
        paintCurve (g);
}

void AdsrRow::paintCurve (juce::Graphics& g) const
{
    const auto area = graphBounds().toFloat();
    const auto values = shownValues();
    g.setColour (ThemePalette::accentDisplay);
    g.strokePath (adsrEnvelopePath (area, values), juce::PathStrokeType (curveStroke));

    const auto handles = adsrHandlePositions (area, values);
    for (size_t i = 0; i < handles.size(); ++i)
    {
        // the point under the pointer is drawn larger and ringed, so the hand sees what it holds
        const bool grabbed = dragMode == (int32_t) i + 1;
        const auto d = grabbed ? grabbedHandleDiameter : handleDiameter;
        const auto dot = juce::Rectangle<float> (d, d).withCentre (handles[i]);
        g.setColour (ThemePalette::accentModRing);
        g.fillEllipse (dot);
        if (grabbed)
        {
            g.setColour (ThemePalette::textPrimary);
            g.drawEllipse (dot, 1.5f);
        }
    }
}

// ---- polling

void AdsrRow::tick()
{
    bool moved = false;
    for (size_t i = 0; i < 4; ++i)
    {
        const auto value = normalisedOr (params[i], 0.0f);
        // Compared with the last value taken over, not the last one read, so a slow drift still
        // shows once its steps add up past the tolerance. The first poll always differs, as cached
        // starts at -1.
        if (std::abs (value - cached[i]) > changeTolerance)
        {
            cached[i] = value;
            moved = true;
        }
    }
    if (moved)
        repaint (0, 0, getWidth(), maxGraphHeight + margin);
}

// ---- dragging

void AdsrRow::mouseDown (const juce::MouseEvent& e)
{
    endGestures(); // a press after a lost release starts clean
    dragMode = none;

    const auto handles = handlePositions();
    auto nearest = grabRadius;
    for (size_t i = 0; i < handles.size(); ++i)
    {
        const auto distance = e.position.getDistanceFrom (handles[i]);
        // The first hit may lie exactly on the grab radius, a later one must be strictly nearer,
        // so of points on the same spot the earlier wins. With decay 0 and sustain 1 the peak and
        // the end of the decay coincide, and the press takes the attack point.
        if (distance <= nearest && (dragMode == none || distance < nearest))
        {
            nearest = distance;
            dragMode = (int32_t) i + 1;
        }
    }
    if (dragMode == none)
        return;

    downPosition = e.position;
    // the live values, not the last poll: automation may have moved them since
    for (size_t i = 0; i < 4; ++i)
        startValues[i] = normalisedOr (params[i], 0.0f);
    repaint();
}

void AdsrRow::mouseDrag (const juce::MouseEvent& e)
{
    const auto area = graphBounds();
    if (dragMode == none || area.isEmpty())
        return;

    // Distances count from the press, not the last event, so a hand that goes past the end of a
    // range and returns finds the old value again. The full graph width is a parameter's whole
    // range: on 264 px, 66 px to the right raise an attack of 0.1 to 0.35. The order is swapped in
    // dy because y grows downwards.
    const auto dx = (e.position.x - downPosition.x) / (float) juce::jmax (area.getWidth(), 1);
    const auto dy = (downPosition.y - e.position.y) / (float) juce::jmax (area.getHeight(), 1);
    const auto write = [this] (size_t i, float value) { gestures[i].write (params[i], juce::jlimit (0.0f, 1.0f, value)); };

    switch (dragMode)
    {
        case attackPoint: write (0, startValues[0] + dx); break;
        case decayPoint:
            write (1, startValues[1] + dx);
            write (2, startValues[2] + dy);
            break;
        case sustainPoint: write (2, startValues[2] + dy); break;
        // The release point stays at the right edge whatever its value; a longer release pushes
        // the plateau to the left instead.
        case releasePoint: write (3, startValues[3] + dx); break;
        default: break;
    }
    tick(); // the curve follows the hand at once, not at the next poll
}

void AdsrRow::mouseUp (const juce::MouseEvent&)
{
    endGestures();
    if (dragMode != none)
    {
        dragMode = none;
        repaint();
    }
}

void AdsrRow::endGestures()
{
    // decay before sustain, as the decay point began them
    for (auto& gesture : gestures)
        gesture.end();
}

// ---------------------------------------------------------------------------------------------
// AdsrEnvelopeEditor

AdsrEnvelopeEditor::AdsrEnvelopeEditor (juce::AudioProcessorValueTreeState& parameters, const juce::String& attackId,
                                        const juce::String& decayId, const juce::String& sustainId,
                                        const juce::String& releaseId)
    : graph (std::make_unique<AdsrRow> (parameters, attackId, decayId, sustainId, releaseId)),
      knobs (std::make_unique<AdsrRow> (parameters, attackId, decayId, sustainId, releaseId))
{
    graph->setGraphOnly (true);
    // A graph-only row fills its height whatever the range, but tick repaints only down to
    // maxGraphHeight + margin. With 204 that strip covers the tallest graph resized gives; the
    // default 72 would leave the lower part of the curve stale.
    graph->setGraphHeightRange (minGraphHeight, maxGraphHeight);
    addAndMakeVisible (*graph);

    knobs->setShowGraph (false);
    knobs->setKnobLabels ("A", "D", "S", "R");
    addAndMakeVisible (*knobs);

    setDefaultAdsrFormatters();
}

// The side control may already be gone (its owner destroys it first); one still here is let go.
AdsrEnvelopeEditor::~AdsrEnvelopeEditor()
{
    if (auto* c = side.getComponent(); c != nullptr && c->getParentComponent() == this)
        removeChildComponent (c);
    knobs.reset();
    graph.reset();
}

void AdsrEnvelopeEditor::setDefaultAdsrFormatters()
{
    attackKnob().setValueFormatter (formatEnvelopeTime);
    decayKnob().setValueFormatter (formatEnvelopeTime);
    sustainKnob().setValueFormatter (formatEnvelopeLevel);
    releaseKnob().setValueFormatter (formatEnvelopeTime);
}

void AdsrEnvelopeEditor::setKnobLabels (const juce::String& attack, const juce::String& decay,
                                        const juce::String& sustain, const juce::String& release)
{
    knobs->setKnobLabels (attack, decay, sustain, release);
}

void AdsrEnvelopeEditor::setCompactKnobs (bool shouldBeCompact)
{
    knobs->setCompactKnobs (shouldBeCompact);
    sideGap = shouldBeCompact ? compactSideGap : gap;
    resized();
}

void AdsrEnvelopeEditor::setSideComponent (juce::Component* component)
{
    if (component == side.getComponent())
        return;
    if (auto* previous = side.getComponent(); previous != nullptr && previous->getParentComponent() == this)
        removeChildComponent (previous);
    side = component;
    if (component != nullptr)
        addAndMakeVisible (component);
    resized();
}

void AdsrEnvelopeEditor::resized()
{
    const auto w = getWidth(), h = getHeight();
    if (w <= 0 || h <= 0)
        return;

    // The knobs' 96 px and the gap come off first: at 200 high the graph gets 96, at 400 the 296
    // left are cut to 204. Below 148 the graph keeps its 44 and the knobs give way, down to 88 px
    // at 140.
    const auto available = juce::jmax (0, h - juce::jmin (h, knobAreaHeight) - gap);
    const auto graphHeight = available >= minGraphHeight ? juce::jmin (maxGraphHeight, available) : minGraphHeight;
    graph->setBounds (0, 0, w, juce::jmin (h, graphHeight));

    auto rest = getLocalBounds().withTrimmedTop (juce::jmin (h, graphHeight));
    if (rest.getHeight() > gap)
        rest.removeFromTop (gap);

    if (auto* c = side.getComponent())
    {
        // The side control's room comes off the knobs: in a width of 300, 44 and the gap of 8
        // leave them 248, or 252 with the compact gap.
        auto column = rest.removeFromLeft (juce::jmin (w, sideWidth));
        c->setBounds (column.withSizeKeepingCentre (column.getWidth(), juce::jmin (rest.getHeight(), knobAreaHeight)));
        rest.removeFromLeft (juce::jmin (sideGap, rest.getWidth()));
    }
    knobs->setBounds (rest);
}
} // namespace veskand::ui::widgets
