/*
 * Shows the drive as a card: a small plot of the transfer curve, which can be dragged or typed
 * into, and knobs bound to the drive's parameters. The thumbnail and the knobs never call each
 * other; they meet in the parameter tree, whose asynchronous listener makes the thumbnail repaint.
 * Each paint computes the curve afresh from the current mode and drive, so no curve is stored that
 * could go stale. The enable chip works on the mix parameter, and its state also sets whether the
 * panel looks enabled.
 */
#include "ui/widgets/DriveCard.h"

#include "dsp/maths/DspHelpers.h"
#include "dsp/shapers/DriveStage.h"
#include "dsp/modulation/ModulationTypes.h"
#include "processor/VeskandAudioProcessor.h"
#include "ui/ControlSurfaces.h"
#include "ui/ThemePalette.h"
#include "ui/Typography.h"
#include "ui/ValueFormatters.h"
#include "ui/widgets/BoundKnob.h"
#include "ui/widgets/PreviewValues.h"
#include "varrin/theme/Surfaces.h"
#include "varrin/widgets/InlineValueEditor.h"

#include <cmath>

namespace veskand::ui::widgets
{
using varrin::widgets::Knob;

namespace
{
constexpr int curvePoints = 96;
constexpr float outputLimit = 2.2222223f;  // outputs past this stay on the plot's edges
// Has to stay 1 / (2 * outputLimit), here 1 / 4.444 = 0.225, or the limits no longer fall on the
// plot's edges.
constexpr float outputScale = 0.225f;      // +-1 sits 0.225 of the height from the centre
constexpr float centreLineHeight = 0.5f;
constexpr float centreLineAlpha = 0.4f;
constexpr int editInsetX = 4, editInsetY = 6;
// the curves' own numbers: the diode's drive voltage per unit of input and gain, the fold's extra
// sine frequency per unit of gain above 1, and the fold's level
constexpr float diodeDriveVoltage = 0.5f, foldGainPerGain = 6.0f, foldLevel = 0.7f;

const char* const modeNames[] = { "SOFT", "DIODE", "FOLD" };

// The value is bounded before rounding because converting a huge or non-finite float to int has no
// defined result; only then is it held to the three modes.
int clampedMode (float plainMode) { return juce::jlimit (0, 2, juce::roundToInt (finiteWithin (plainMode, -1.0e6f, 1.0e6f, 0.0f))); }
} // namespace

DriveDescriptor defaultDriveDescriptor()
{
    // The values are matched to the struct's fields by position, so the order here and in its
    // declaration must change together.
    return { "DRIVE", "MODE", "AMOUNT", "MIX", "driveMode", "drive", "driveMix", (int) dsp::ModDestination::drive };
}

float driveThumbnailCurve (int mode, float driveDb, float v)
{
    const auto dB = finiteWithin (driveDb, 0.0f, dsp::DriveStage::maxDriveDb, 0.0f);
    // The drive as a linear gain: 0 dB is 1 and 20 dB is 10. The floor of 1 keeps the tanh divisor
    // well away from 0 and the fold's frequency from dropping below 1.
    const auto t = juce::jmax (dsp::decibelsToGain (dB), 1.0f);
    switch (juce::jlimit (0, 2, mode))
    {
        case 0:
            // Dividing by tanh(t) keeps the ends at +-1 for each drive: with t = 2, v = 0.5 gives
            // 0.762 / 0.964, about 0.79. Up to the clean gain the curve is the straight line.
            return t > dsp::DriveStage::cleanGain ? std::tanh (v * t) / std::tanh (t) : v;
        case 1:
        {
            // the engine's own solve of the diode pair; the peak is at an end, the curve being monotonic
            const float u[] = { diodeDriveVoltage * v * t, diodeDriveVoltage * t, -diodeDriveVoltage * t };
            // The wanted point and both ends of the input range are solved in one call, in the
            // order the next lines read them.
            float junction[3];
            dsp::diodeJunctions (u, junction, 3);
            const auto peak = juce::jmax (std::abs (junction[1]), std::abs (junction[2]));
            // Scaled so that the larger end reaches 1 in size; if both ends solve to 0, the
            // straight line stands in for a division by zero.
            return peak > 0.0f ? junction[0] / peak : v;
        }
        default:
            // More gain means more folds at the same height. At t = 1 this is sin(v) * 0.7; at t =
            // 2 it is sin(7v) * 0.7, which already turns back at v of about 0.22.
            return std::sin (((t - 1.0f) * foldGainPerGain + 1.0f) * v) * foldLevel;
    }
}

juce::Path driveCurvePath (juce::Rectangle<float> plot, int mode, float driveDb)
{
    juce::Path path;
    // Written as a negated test so that a NaN size is refused along with an empty one.
    if (! (plot.getWidth() > 0.0f && plot.getHeight() > 0.0f))
        return path;
    for (int i = 0; i < curvePoints; ++i)
    {
        const auto t = (float) i / (float) (curvePoints - 1);
        const auto v = t * 2.0f - 1.0f;
        const auto y = finiteWithin (driveThumbnailCurve (mode, driveDb, v), -outputLimit, outputLimit, 0.0f);
        // An output of 0 lands at 2.222 * 0.225 = 0.5 of the height, 1 at 0.725, and the upper
        // limit at 1.0, the top edge.
        const juce::Point<float> p { plot.getX() + t * plot.getWidth(),
                                     plot.getBottom() - (y + outputLimit) * outputScale * plot.getHeight() };
        if (i == 0)
            path.startNewSubPath (p);
        else
            path.lineTo (p);
    }
    return path;
}

float driveCurveOutputAt (float y, juce::Rectangle<float> plot)
{
    // Undoes the height mapping of driveCurvePath, for a plot whose height is above 0: the centre
    // gives 0 and the top edge 1 / 0.225 - 2.222, about 2.222.
    return (plot.getBottom() - y) / (outputScale * plot.getHeight()) - outputLimit;
}

// ---------------------------------------------------------------------------------------------
// DriveThumbnail

DriveThumbnail::DriveThumbnail (juce::AudioProcessorValueTreeState& parameters) : tree (parameters)
{
    drive = tree.getParameter ("drive");
    mode = tree.getParameter ("driveMode");
    listener = varrin::widgets::AsyncParamListener::forComponent (tree, { "drive", "driveMode" }, *this,
                                                                  [] (DriveThumbnail& t) { t.parametersChanged(); });
    drag.parameter = drive;
    drag.axis = varrin::apvts::ParamDragHelper::vertical;
    drag.setPixelsPerRange (dragPixelsPerRange);
    setSize (defaultWidth, defaultHeight);
    setMouseCursor (juce::MouseCursor::UpDownResizeCursor);
}

DriveThumbnail::~DriveThumbnail()
{
    // A drag still open here is ended so that the host is not left with an unfinished edit. The
    // editor's callbacks hold this thumbnail, so it is closed while the thumbnail still exists.
    drag.endDrag();
    inlineEditor.close();
}

// A drive from elsewhere (the host, a preset, undo) is newer than what was typed: the open
// editor drops it.
void DriveThumbnail::parametersChanged()
{
    // The comparison is with the drive noted at opening, so a change of mode alone repaints the
    // curve and keeps the typed text.
    if (inlineEditor.isOpen() && shownDriveDb() != driveWhenEditorOpened)
        inlineEditor.drop();
    repaint();
}

float DriveThumbnail::shownDriveDb() const { return plainOr (drive, 0.0f); }

int DriveThumbnail::shownMode() const { return clampedMode (plainOr (mode, 0.0f)); }

juce::Rectangle<float> DriveThumbnail::plotBounds() const
{
    return getLocalBounds().reduced (plotInset).toFloat();
}

void DriveThumbnail::paint (juce::Graphics& g)
{
    varrin::paintSurface (g, getLocalBounds().toFloat(), varrin::SurfaceRole::surfaceDisplayWell, -1.0f, -1.0f);
    const auto plot = plotBounds();
    if (plot.isEmpty())
        return;

    g.setColour (ThemePalette::textTertiary.withAlpha (centreLineAlpha));
    g.fillRect (plot.getX(), plot.getY() + plot.getHeight() / 2.0f, plot.getWidth(), centreLineHeight);

    g.setColour (ThemePalette::accentEmber);
    g.strokePath (driveCurvePath (plot, shownMode(), shownDriveDb()), juce::PathStrokeType (curveStroke));
}

void DriveThumbnail::mouseDown (const juce::MouseEvent& e) { drag.beginDrag (e.getPosition()); }

void DriveThumbnail::mouseDrag (const juce::MouseEvent& e)
{
    drag.dragTo (e.getPosition());
    // Redraws at once instead of waiting for the asynchronous listener to report the change.
    repaint();
}

void DriveThumbnail::mouseUp (const juce::MouseEvent&) { drag.endDrag(); }

void DriveThumbnail::mouseDoubleClick (const juce::MouseEvent&)
{
    if (drive == nullptr)
        return;
    const auto range = drive->getNormalisableRange();

    varrin::widgets::inline_value_editor::Config config;
    config.text = juce::String (shownDriveDb(), 1);
    config.font = fontForRole (FontRole::value);
    config.justification = juce::Justification::centred;
    config.textColour = ThemePalette::controlText;
    config.useTextColour = true;
    config.backgroundColour = ThemePalette::controlFill;
    config.outlineColour = ThemePalette::controlBorderHover;
    config.focusedOutlineColour = ThemePalette::borderFocus;
    config.border = juce::BorderSize<int> (1, 4, 1, 4);
    config.onCommit = [this, range] (const juce::String& text) { commitTypedValue (text, range); };
    config.onCancel = [this] { closeInlineEditor(); };

    // Must be noted before the editor opens, since parametersChanged measures against it for as
    // long as the editor is open.
    driveWhenEditorOpened = shownDriveDb();
    inlineEditor.open (*this, getLocalBounds().reduced (editInsetX, editInsetY), std::move (config));
    if (auto* editor = inlineEditor.getEditor())
    {
        // the copied colours keep their roles, so a theme change can resolve them again
        auto& roles = editor->getProperties();
        roles.set (themeProperty::editorText, "control.text");
        roles.set (themeProperty::editorBackground, "control.fill");
        roles.set (themeProperty::editorOutline, "control.borderHover");
        roles.set (themeProperty::editorFocus, "border.focus");
    }
}

// Typed text sets the drive in one gesture (in the range it had when the editor opened); text
// that is no number, or the value the drive already has, changes nothing.
void DriveThumbnail::commitTypedValue (const juce::String& text, juce::NormalisableRange<float> range)
{
    if (drive != nullptr)
    {
        if (const auto value = varrin::widgets::parseValueText (text, range.start, range.end))
        {
            varrin::apvts::ParameterGesture gesture;
            // The parameter takes a normalised value, so the typed decibels go through the range
            // first.
            gesture.write (drive, range.convertTo0to1 ((float) *value));
        }
    }
    closeInlineEditor();
}

// Commit and cancel both end here.
void DriveThumbnail::closeInlineEditor() { repaint(); }

// ---------------------------------------------------------------------------------------------
// DriveCard

juce::String DriveCard::decibelText (double dB)
{
    return formatSignedValue (std::round (dB * 10.0) / 10.0, 1, false, false) + " dB";
}

// Holding the index to 0..2 keeps a value outside the modes from reading past the three names.
juce::String DriveCard::modeName (double value) { return modeNames[juce::jlimit (0, 2, juce::roundToInt (value))]; }

juce::String DriveCard::percentText (double value) { return juce::String (juce::roundToInt (value * 100.0)) + " %"; }

DriveCard::DriveCard (juce::AudioProcessorValueTreeState& parameters, VeskandAudioProcessor& p)
    : varrin::widgets::BypassablePanel (defaultDriveDescriptor().title),
      processor (p),
      tree (parameters),
      descriptor (defaultDriveDescriptor())
{
    applyHierarchyTier (*this, HierarchyTier::secondary);

    thumbnail = std::make_unique<DriveThumbnail> (tree);
    addAndMakeVisible (*thumbnail);
    addDimmableChild (*thumbnail);

    // there is no drive switch of its own: the chip switches the stage through its mix
    enableChip = std::make_unique<varrin::widgets::BypassToggleChip> (tree, descriptor.mixId, "Drive enable", "Enable drive.");
    addAndMakeVisible (*enableChip);
    setEnableControl (enableChip.get(), enableChipWidth);
    // The safe pointer turns the callback into a no-op once the card is gone.
    enableChip->onStateChange = [safe = juce::Component::SafePointer<DriveCard> (this)] (bool on)
    {
        if (auto* card = safe.getComponent())
            card->setPanelEnabled (on);
    };
    // The callback was set only after the chip was made, so the chip's starting state has to be
    // taken over by hand.
    setPanelEnabled (enableChip->getToggleState());

    struct
    {
        std::unique_ptr<Knob>& knob;
        BoundKnob spec;
        bool shown;
    } rows[] = {
        { amountKnob, { descriptor.amountCaption, "Drive amount", descriptor.amountId, decibelText, descriptor.destination }, true },
        { modeKnob, { descriptor.modeCaption, "Drive mode", descriptor.modeId, modeName }, true },
        { mixKnob, { descriptor.mixCaption, "Drive mix", descriptor.mixId, percentText }, false },
        { feedbackKnob, { "FDBK", "Drive feedback", "feedbackAmount", percentText, (int) dsp::ModDestination::feedback }, false },
    };
    // The mix and feedback knobs are bound and dimmed like the others but stay hidden, and resized
    // gives them no place; showing one takes both a visible row and bounds.
    for (auto& row : rows)
    {
        row.knob = makeBoundKnob (tree, processor, row.spec);
        addChildComponent (*row.knob);
        row.knob->setVisible (row.shown);
        addDimmableChild (*row.knob);
    }
}

DriveCard::~DriveCard()
{
    // The children go in the reverse order of their making, while the card and its base are still
    // whole.
    feedbackKnob.reset();
    mixKnob.reset();
    modeKnob.reset();
    amountKnob.reset();
    enableChip.reset();
    thumbnail.reset();
}

void DriveCard::resized()
{
    varrin::widgets::BypassablePanel::resized();
    const auto w = getWidth(), h = getHeight();
    // Only the title's width follows the card, giving way to the header control; the thumbnail and
    // the knobs below sit at fixed bounds.
    titleComponent().setBounds (titleX, titleY, juce::jmax (0, w - 2 * titleX - headerControlWidth()),
                                juce::jlimit (0, titleHeight, h - titleY));
    if (thumbnail == nullptr || modeKnob == nullptr || amountKnob == nullptr)
        return; // the base lays out while the card is still being made
    thumbnail->setBounds (thumbnailBounds);
    modeKnob->setBounds (modeKnobBounds);
    amountKnob->setBounds (amountKnobBounds);
}
} // namespace veskand::ui::widgets
