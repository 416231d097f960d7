/*
 * Shows the first LFO as a moving curve above its rate, depth and shape knobs. On each tick
 * LfoPreviewStrip advances a phase counted in cycles, and its Plot slides a window over a curve
 * image drawn beforehand, repainting only when the picture would change. Dragging on the strip
 * moves rate and depth through the same parameters the knobs use. LfoCard owns the strip, dropdown
 * and knobs, and its rate text switches between hertz and a beat division with the sync mode.
 */
#include "ui/widgets/LfoCard.h"

#include "dsp/modulation/Lfo.h"
#include "dsp/modulation/ModulationTypes.h"
#include "processor/VeskandAudioProcessor.h"
#include "ui/ControlSurfaces.h"
#include "ui/ThemePalette.h"
#include "ui/widgets/BoundKnob.h"
#include "ui/widgets/PreviewValues.h"
#include "varrin/theme/Surfaces.h"
#include "varrin/theme/Theme.h"

#include <cmath>

namespace veskand::ui::widgets
{
using varrin::widgets::Knob;

namespace
{
constexpr int wavePoints = 256;
constexpr double cyclesAcross = 2.0;
constexpr float amplitudeOfHeight = 0.4f;
constexpr float quietShownDepth = 0.22f;
constexpr float centreLineAlpha = 0.18f, quietCurveAlpha = 0.34f;
constexpr float curveStroke = 1.5f, quietCurveStroke = 1.0f;
constexpr float defaultTempo = 120.0f, lowestTempo = 40.0f, highestTempo = 240.0f;
constexpr double decimalsFromHz = 10.0; // below this the rate shows two decimals
constexpr int divisionRows = (int) dsp::LfoSyncDivisions.size();

// Indexed by the shape parameter, so the order must match the cases of lfoPreviewValue, where 0
// falls to the sine.
const char* const shapeNames[] = { "SINE", "TRI", "SQR", "S&H" };

// The published lowbias32 integer hash: a repeatable random step per cycle.
float sampleAndHoldStep (std::int32_t cycle)
{
    // Unsigned arithmetic makes the shifts and the overflowing multiplications well defined, for
    // negative cycles too.
    auto h = static_cast<std::uint32_t> (cycle);
    h ^= h >> 16;
    h *= 0x7FEB352Du;
    h ^= h >> 15;
    h *= 0x846CA68Bu;
    h ^= h >> 16;
    // Maps the low 16 bits to -1 to 1: 0 gives -1 and 65535 gives 1. Cycle 0 hashes to 0, so the
    // first step is at the bottom.
    return (float) (h & 0xFFFFu) / 32767.5f - 1.0f;
}

// The sync division the rate knob's position picks, as the voice picks it.
int divisionRow (const juce::RangedAudioParameter& rate)
{
    // Rounds to the nearest row: with nine divisions, for example, a position of 0.3 gives 0.3 * 8
    // = 2.4 and so row 2.
    return juce::jlimit (0, divisionRows - 1, juce::roundToInt (normalisedOr (&rate, 0.0f) * (float) (divisionRows - 1)));
}

bool isSynced (const juce::RangedAudioParameter* sync) { return sync != nullptr && juce::roundToInt (plainOr (sync, 0.0f)) == 1; }
} // namespace

// Gives the wave's height from -1 to 1 at a position in cycles. The triangle starts at its peak: a
// fraction of 0 gives 1, 0.25 gives 0 and 0.5 gives -1. Sample and hold depends on the whole cycle
// number, so unlike the others it does not repeat every cycle.
float lfoPreviewValue (int shape, double cycles)
{
    const auto frac = (float) (cycles - std::floor (cycles));
    switch (shape)
    {
        case 1: return std::abs (frac - 0.5f) * 4.0f - 1.0f;
        case 2: return frac < 0.5f ? 1.0f : -1.0f;
        case 3: return sampleAndHoldStep ((std::int32_t) std::floor (cycles));
        default: return (float) std::sin (juce::MathConstants<double>::twoPi * cycles);
    }
}

juce::Path lfoPreviewPath (juce::Rectangle<float> plot, int shape, float depth, float phase)
{
    return lfoPreviewPath (plot, shape, depth, phase, cyclesAcross);
}

juce::Path lfoPreviewPath (juce::Rectangle<float> plot, int shape, float depth, float phase, double cycles)
{
    juce::Path path;
    // Written as a negated test so that a NaN width also returns an empty path. A zero height
    // passes and draws a flat line.
    if (! (plot.getWidth() > 0.0f) || plot.getHeight() < 0.0f)
        return path;
    const auto d = finiteWithin (depth, 0.0f, 1.0f, 0.5f);
    // Small depths are all drawn at one fixed height, so the shape stays readable even at depth 0.
    const auto shown = d < LfoPreviewStrip::quietDepth ? quietShownDepth : d;
    const auto amplitude = plot.getHeight() * amplitudeOfHeight;
    const auto mid = plot.getCentreY();
    const auto start = (double) finiteWithin (phase, 0.0f, LfoPreviewStrip::phaseWrap, 0.0f);
    // Keeps the same point density for longer curves: 3 cycles give 256 * 3 / 2 = 384 points. At
    // least two are needed, or the division by points - 1 below would be by zero.
    const auto points = juce::jmax (2, (int) std::ceil (wavePoints * cycles / cyclesAcross));
    for (int i = 0; i < points; ++i)
    {
        const auto along = (double) i / (double) (points - 1);
        // The wave is subtracted because y grows downwards. In a plot 100 high at full depth, a
        // peak lies 40 above the middle.
        const juce::Point<float> p { plot.getX() + plot.getWidth() * (float) along,
                                     mid - shown * lfoPreviewValue (shape, start + cycles * along) * amplitude };
        if (i == 0)
            path.startNewSubPath (p);
        else
            path.lineTo (p);
    }
    return path;
}

// ---------------------------------------------------------------------------------------------
// LfoPreviewStrip

LfoPreviewStrip::LfoPreviewStrip (juce::AudioProcessorValueTreeState& parameters, const std::atomic<float>* tempo)
    : varrin::widgets::FrameClock::Client (*this, timerHz), tree (parameters), hostTempo (tempo)
{
    // Looked up once and kept; getParameter returns null for an unknown id, which is why later
    // reads go through helpers with a fallback or test for null.
    rate = tree.getParameter ("lfo1Rate");
    depth = tree.getParameter ("lfo1Depth");
    shape = tree.getParameter ("lfo1Shape");
    sync = tree.getParameter ("lfo1Sync");
    syncTempo = tree.getParameter ("lfoSyncBpm");

    rateDrag.parameter = rate;
    rateDrag.axis = varrin::apvts::ParamDragHelper::horizontal;
    rateDrag.setPixelsPerRange (ratePixelsPerRange);
    depthDrag.parameter = depth;
    depthDrag.axis = varrin::apvts::ParamDragHelper::vertical;
    depthDrag.setPixelsPerRange (depthPixelsPerRange);

    // The plot lies over the strip, so it must let the mouse through or the drags would not start
    // there.
    plot.setInterceptsMouseClicks (false, false);
    addAndMakeVisible (plot);
    setSize (defaultWidth, defaultHeight);
}

LfoPreviewStrip::~LfoPreviewStrip()
{
    // Covers a strip destroyed between mouse down and mouse up.
    rateDrag.endDrag();
    depthDrag.endDrag();
}

// Prefers the host's tempo when it is finite and above zero, taken as it is; otherwise uses the
// sync tempo parameter, held between 40 and 240. A relaxed load is enough because no other data is
// read along with it.
float LfoPreviewStrip::currentTempo() const
{
    if (hostTempo != nullptr)
        if (const auto host = hostTempo->load (std::memory_order_relaxed); std::isfinite (host) && host > 0.0f)
            return host;
    return juce::jlimit (lowestTempo, highestTempo, plainOr (syncTempo, defaultTempo));
}

// Returns cycles per second. In sync mode, 120 beats a minute and a division of half a beat give
// 120 / 60 / 0.5 = 4 Hz; a division without a positive length gives 0, which stops the curve.
float LfoPreviewStrip::currentFrequency() const
{
    if (! isSynced (sync))
        return plainOr (rate, 1.0f);
    const auto beats = rate != nullptr ? dsp::LfoSyncDivisions[(size_t) divisionRow (*rate)].beats : 0.5f;
    return beats > 0.0f ? currentTempo() / 60.0f / beats : 0.0f;
}

void LfoPreviewStrip::tick()
{
    // Wrapping keeps the phase small enough for float steps to stay accurate; a NaN or negative
    // result restarts at 0.
    phase = std::fmod (phase + currentFrequency() / (float) timerHz, phaseWrap);
    if (! std::isfinite (phase) || phase < 0.0f)
        phase = 0.0f;
    plot.follow();
}

juce::Rectangle<float> LfoPreviewStrip::plotBounds() const { return getLocalBounds().reduced (plotInset).toFloat(); }

void LfoPreviewStrip::resized() { plot.setBounds (getLocalBounds().reduced (plotInset)); }

int LfoPreviewStrip::shownShape() const { return juce::jlimit (0, 3, juce::roundToInt (plainOr (shape, 0.0f))); }

float LfoPreviewStrip::shownDepth() const { return normalisedOr (depth, 0.5f); }

void LfoPreviewStrip::paint (juce::Graphics& g)
{
    // the well around the plot; the plot paints its own part of it
    varrin::paintSurface (g, getLocalBounds().toFloat(), varrin::SurfaceRole::surfaceDisplayWell, -1.0f, -1.0f);
}

// ---- the plot

LfoPreviewStrip::Plot::Plot (LfoPreviewStrip& o) : owner (o) { setOpaque (true); }

bool LfoPreviewStrip::Plot::Key::operator== (const Key& other) const
{
    return width == other.width && height == other.height && shape == other.shape && depth == other.depth
           && scale == other.scale && colours == other.colours;
}

// Holds what the cached images depend on, colours included so a theme change redraws them.
// Anything new that remake reads must be added here and to the comparison, or the images go stale.
LfoPreviewStrip::Plot::Key LfoPreviewStrip::Plot::currentKey (float scale) const
{
    return { getWidth(), getHeight(), owner.shownShape(), owner.shownDepth(), scale,
             { ThemePalette::borderHair.getARGB(), ThemePalette::textSecondary.getARGB(), ThemePalette::accentDisplay.getARGB(),
               varrin::themeColour (varrin::ColourRole::surfacePanel).getARGB() } };
}

void LfoPreviewStrip::Plot::remake (const Key& key)
{
    cached = key;
    // Images are made in physical pixels so they stay sharp: 200 units at a scale of 1.5 give 300.
    // The minimum of 1 avoids an empty image.
    const auto w = juce::jmax (1, juce::roundToInt ((float) key.width * key.scale));
    const auto h = juce::jmax (1, juce::roundToInt ((float) key.height * key.scale));
    const juce::Rectangle<float> area { (float) key.width, (float) key.height };

    well = juce::Image (juce::Image::ARGB, w, h, true);
    {
        juce::Graphics g (well);
        g.addTransform (juce::AffineTransform::scale (key.scale));
        // The strip paints in its own coordinates, so the origin moves back by the plot's
        // position. The image then holds exactly the part of the well behind this opaque
        // component, and the origin returns before the centre line is drawn.
        g.setOrigin (-getX(), -getY());
        owner.LfoPreviewStrip::paint (g);
        g.setOrigin (getX(), getY());
        g.setColour (ThemePalette::borderHair.withAlpha (centreLineAlpha));
        g.drawLine (0.0f, area.getCentreY(), area.getRight(), area.getCentreY(), 1.0f);
    }

    // one repeat of the shape past the two cycles shown, so any phase shows a part of the image
    curveCycles = cyclesAcross + (key.shape == 3 ? (double) phaseWrap : 1.0);
    // A repeating shape needs 3 cycles where 2 are shown, so a well 300 pixels wide gets a curve
    // of 450. Sample and hold needs the whole phaseWrap range as well, since its steps differ from
    // cycle to cycle.
    const auto widthAcross = (float) (curveCycles / cyclesAcross);
    curve = juce::Image (juce::Image::ARGB, juce::roundToInt ((float) w * widthAcross), h, true);
    {
        juce::Graphics g (curve);
        g.addTransform (juce::AffineTransform::scale (key.scale));
        const bool quiet = key.depth < quietDepth;
        g.setColour (quiet ? ThemePalette::textSecondary.withAlpha (quietCurveAlpha) : ThemePalette::accentDisplay);
        // Drawn from phase 0, because the current phase is applied later as a pixel offset.
        g.strokePath (lfoPreviewPath (area.withWidth (area.getWidth() * widthAcross), key.shape, key.depth, 0.0f, curveCycles),
                      juce::PathStrokeType (quiet ? quietCurveStroke : curveStroke));
    }
}

void LfoPreviewStrip::Plot::paint (juce::Graphics& g)
{
    if (getWidth() <= 0 || getHeight() <= 0)
        return;
    const auto scale = juce::jmax (1.0f, g.getInternalContext().getPhysicalPixelScaleFactor());
    if (const auto key = currentKey (scale); ! (key == cached))
        remake (key);

    g.drawImage (well, getLocalBounds().toFloat());

    // Remembered so that follow can tell whether the curve has moved since this paint.
    paintedOffset = curveOffset();
    g.drawImage (curve, 0, 0, getWidth(), getHeight(), paintedOffset, 0, well.getWidth(), well.getHeight());
}

int LfoPreviewStrip::Plot::curveOffset() const
{
    const auto repeat = curveCycles - cyclesAcross;
    const auto start = std::fmod ((double) finiteWithin (owner.phase, 0.0f, phaseWrap, 0.0f), repeat);
    const auto across = (double) well.getWidth();
    return juce::jlimit (0, juce::jmax (0, curve.getWidth() - well.getWidth()), juce::roundToInt (start / cyclesAcross * across));
}

void LfoPreviewStrip::Plot::follow()
{
    // The null test comes first because curveOffset needs the images. At slow rates several ticks
    // can pass without the curve moving a whole pixel, and those cost no repaint. The cached scale
    // stands in here, as the real one is known only while painting.
    if (well.isNull() || ! (currentKey (cached.scale) == cached) || curveOffset() != paintedOffset)
        repaint();
}

void LfoPreviewStrip::mouseDown (const juce::MouseEvent& e)
{
    // Both drags follow the same pointer, one per axis, so a diagonal move changes rate and depth
    // together.
    rateDrag.beginDrag (e.getPosition());
    depthDrag.beginDrag (e.getPosition());
}

void LfoPreviewStrip::mouseDrag (const juce::MouseEvent& e)
{
    rateDrag.dragTo (e.getPosition());
    depthDrag.dragTo (e.getPosition());
    plot.repaint();
}

void LfoPreviewStrip::mouseUp (const juce::MouseEvent&)
{
    rateDrag.endDrag();
    depthDrag.endDrag();
}

// ---------------------------------------------------------------------------------------------
// LfoCard

juce::String LfoCard::rateText (double hz) const
{
    auto* syncChoice = dynamic_cast<juce::AudioParameterChoice*> (tree.getParameter ("lfo1Sync"));
    auto* rate = tree.getParameter ("lfo1Rate");
    if (syncChoice != nullptr && syncChoice->getIndex() == 1 && rate != nullptr)
    {
        const auto& range = rate->getNormalisableRange();
        // Brought into the parameter's range before conversion, then rounded to a row just as
        // divisionRow does, so the text names the division the preview runs at.
        const auto v = finiteWithin ((float) hz, range.start, range.end, range.start);
        const auto n = juce::jlimit (0.0f, 1.0f, range.convertTo0to1 (v));
        const auto row = juce::jlimit (0, divisionRows - 1, juce::roundToInt (n * (float) (divisionRows - 1)));
        return dsp::LfoSyncDivisions[(size_t) row].label;
    }
    // The choice of decimals is made before rounding: 9.5 reads "9.50 Hz" and 12.34 reads "12.3
    // Hz", but 9.999 reads "10.00 Hz".
    return juce::String (hz, hz < decimalsFromHz ? 2 : 1) + " Hz";
}

juce::String LfoCard::shapeName (double value) { return shapeNames[juce::jlimit (0, 3, juce::roundToInt (value))]; }

juce::String LfoCard::percentText (double value) { return juce::String (juce::roundToInt (value * 100.0)) + " %"; }

LfoCard::LfoCard (juce::AudioProcessorValueTreeState& parameters, VeskandAudioProcessor& processor) : tree (parameters)
{
    applyHierarchyTier (*this, HierarchyTier::secondary);
    addAndMakeVisible (title);

    // The strip keeps a pointer to the processor's tempo, so the processor must outlive the card.
    preview = std::make_unique<LfoPreviewStrip> (tree, &processor.hostTempoBpm);
    addAndMakeVisible (*preview);

    modeDropdown = std::make_unique<varrin::widgets::ChoiceDropdown> (tree, "lfo1Sync", "LFO mode");
    modeDropdown->setJustification (juce::Justification::centredLeft);
    modeDropdown->comboBox().setTooltip ("LFO mode");
    addAndMakeVisible (*modeDropdown);

    struct
    {
        // A reference to the card's own member, so the loop below fills the knobs in place.
        std::unique_ptr<Knob>& knob;
        BoundKnob spec;
    } rows[] = {
        // the rate's text depends on the mode, which the card reads when the text is asked for
        { rateKnob, { "RATE", "LFO rate", "lfo1Rate", [this] (double hz) { return rateText (hz); }, (int) dsp::ModDestination::lfo1Rate } },
        { depthKnob, { "DEPTH", "LFO depth", "lfo1Depth", percentText, (int) dsp::ModDestination::lfo1Depth } },
        { shapeKnob, { "SHAPE", "LFO shape", "lfo1Shape", shapeName } },
    };
    for (auto& row : rows)
        row.knob = makeBoundKnob (tree, processor, row.spec);
    knobRow.setGap (6);
    // The row takes plain pointers, so this must follow the loop that makes the knobs.
    knobRow.setItems ({ rateKnob.get(), depthKnob.get(), shapeKnob.get() });
    addAndMakeVisible (knobRow);

    // A mode change leaves the rate value alone but changes its text, so the knob has to be
    // repainted explicitly.
    modeListener = varrin::widgets::AsyncParamListener::forComponent (tree, { "lfo1Sync" }, *this,
                                                                      [] (LfoCard& card) { card.rateKnob->repaint(); });
}

LfoCard::~LfoCard()
{
    // The listener goes first because its callback uses rateKnob without a null test. The row then
    // drops its pointers before the knobs are destroyed.
    modeListener.reset();
    knobRow.setItems ({});
    shapeKnob.reset();
    depthKnob.reset();
    rateKnob.reset();
    modeDropdown.reset();
    preview.reset();
}

void LfoCard::resized()
{
    varrin::widgets::SectionFrame::resized();
    // Without a dropdown beside it, the title gets a different width.
    title.setBounds (modeDropdown != nullptr ? titleBounds : titleBounds.withWidth (titleWidthWithoutDropdown));
    if (modeDropdown != nullptr)
        modeDropdown->setBounds (dropdownBounds);
    if (preview != nullptr)
        preview->setBounds (previewBounds);
    knobRow.setBounds (knobRowBounds);
}
} // namespace veskand::ui::widgets
