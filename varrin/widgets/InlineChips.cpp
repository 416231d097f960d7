#include "varrin/widgets/InlineChips.h"

#include "varrin/theme/ApproximatelyEqual.h"
#include "varrin/theme/Surfaces.h"
#include "varrin/theme/Typography.h"
#include "varrin/widgets/InlineValueEditor.h"
#include "varrin/widgets/KeyFocus.h"

namespace varrin::widgets
{
namespace
{
constexpr float corner = 2.0f;
constexpr int labelStyle = static_cast<int> (TextStyle::smallCaps);
constexpr int labelGap = 8;
// how far a label may be narrowed to leave its value whole (the fitted-text default)
constexpr float labelMinimumScale = 0.7f;
// A chip of at most this many steps is dragged by the pointer's travel, this far for each step,
// so a click's wobble moves nothing; any other is dragged by the pointer's speed.
constexpr double mostStepsDraggedByTravel = 12.0;
constexpr double pixelsPerStep = 16.0;

juce::String defaultValueText (double value) { return juce::String (value, 2); }
juce::String defaultStateText (bool on) { return on ? "ON" : "OFF"; }

int measuredWidth (const juce::String& text, const juce::Font& font)
{
    juce::GlyphArrangement glyphs;
    glyphs.addLineOfText (font, text, 0.0f, 0.0f);
    return (int) std::ceil (glyphs.getBoundingBox (0, -1, true).getWidth());
}

SurfaceRole chipSurface (const InlineChipLook& look)
{
    if (look.on)
        return SurfaceRole::surfaceControlActive;
    if (look.kind == InlineChipLook::toggle)
        return SurfaceRole::controlToggle;
    if (look.kind == InlineChipLook::readout || look.variant == 1)
        return SurfaceRole::surfaceControl;
    return SurfaceRole::controlValue;
}

void drawSwitch (juce::Graphics& g, juce::Rectangle<float> b, const InlineChipLook& look)
{
    const auto& theme = currentTheme();
    const juce::Rectangle<float> track (b.getRight() - 19.0f, b.getCentreY() - 3.5f, 14.0f, 7.0f);

    juce::Colour trackColour;
    if (look.on)
        trackColour = theme.colour (ColourRole::accentPrimary).withAlpha (look.enabled ? 0.78f : 0.28f);
    else
        trackColour = theme.colour (ColourRole::borderSubtle)
                          .withAlpha (! look.enabled ? 0.16f : (look.hovered || look.pressed) ? 0.44f : 0.3f);
    g.setColour (trackColour);
    g.fillRoundedRectangle (track, 3.5f);

    const auto dotX = look.on ? track.getRight() - 3.5f : track.getX() + 3.5f;
    const auto dotAlpha = ! look.enabled ? 0.22f : look.on ? 0.86f : 0.54f;
    g.setColour (juce::Colours::white.withAlpha (dotAlpha));
    g.fillEllipse (dotX - 2.5f, track.getCentreY() - 2.5f, 5.0f, 5.0f);
}
} // namespace

void drawChipChevrons (juce::Graphics& g, juce::Rectangle<int> bounds, bool hovered, bool enabled)
{
    const auto b = bounds.toFloat();
    const auto alpha = ! enabled ? 0.18f : hovered ? 0.72f : 0.42f;
    g.setColour (currentTheme().colour (ColourRole::accentDisplay).withAlpha (alpha));
    g.fillRoundedRectangle (b.getX() + 6.0f, b.getBottom() - 2.0f, juce::jmax (0.0f, b.getWidth() - 12.0f), 1.0f, 0.5f);

    const auto cx = b.getRight() - 7.0f;
    const auto cy = b.getCentreY();
    juce::Path chevrons;
    chevrons.startNewSubPath (cx - 2.5f, cy - 2.0f);
    chevrons.lineTo (cx, cy - 5.0f);
    chevrons.lineTo (cx + 2.5f, cy - 2.0f);
    chevrons.startNewSubPath (cx - 2.5f, cy + 2.0f);
    chevrons.lineTo (cx, cy + 5.0f);
    chevrons.lineTo (cx + 2.5f, cy + 2.0f);
    g.strokePath (chevrons, juce::PathStrokeType (1.15f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
}

void paintInlineChip (juce::Graphics& g, juce::Rectangle<int> bounds, const InlineChipLook& look)
{
    const auto& theme = currentTheme();
    const auto b = bounds.toFloat();

    if (look.drawsBackground)
    {
        paintSurface (g, b, chipSurface (look), -1.0f, look.focused ? 2.0f : -1.0f);

        if (look.pressed)
        {
            g.setColour (juce::Colours::black.withAlpha (0.2f));
            g.fillRoundedRectangle (b, corner);
        }
        else if (look.hovered)
        {
            g.setColour (juce::Colours::white.withAlpha (0.055f));
            g.fillRoundedRectangle (b, corner);
        }

        if (look.on)
        {
            g.setColour (theme.colour (ColourRole::accentPrimary).withAlpha (0.72f));
            g.fillRoundedRectangle (b.withHeight (juce::jmin (2.0f, b.getHeight())), corner);
        }

        if (look.kind == InlineChipLook::slider)
            drawChipChevrons (g, bounds, look.hovered, look.enabled);
        else if (look.kind == InlineChipLook::toggle)
            drawSwitch (g, b, look);

        if (look.focused)
        {
            g.setColour (theme.colour (ColourRole::borderFocus));
            g.drawRoundedRectangle (b.reduced (1.0f), corner, 2.0f);
        }

        if (! look.enabled)
        {
            g.setColour (juce::Colours::black.withAlpha (0.32f));
            g.fillRoundedRectangle (b, corner);
        }
    }

    auto text = juce::Rectangle<int> (bounds.getX() + 8, bounds.getY(), juce::jmax (0, bounds.getWidth() - 16),
                                      juce::jmax (0, bounds.getHeight()));
    if (look.kind == InlineChipLook::slider)
        text.removeFromRight (juce::jmin (text.getWidth(), 8));
    else if (look.kind == InlineChipLook::toggle)
        text.removeFromRight (juce::jmin (text.getWidth(), 18));

    if (look.label.isNotEmpty())
    {
        // When label and value do not both fit, both are narrowed alike (the label no further than
        // the fitted-text limit), so "GLIDE 30 MS" never reads "30 ..." while the label stays whole.
        const auto upper = look.label.toUpperCase();
        const auto labelWidth = measuredWidth (upper, fontForStyle (labelStyle));
        const auto valueWidth = measuredWidth (look.value.toUpperCase(), fontForStyle (look.textStyle));
        const auto room = text.getWidth() - labelGap;
        auto shown = labelWidth;
        if (labelWidth + valueWidth > room && labelWidth + valueWidth > 0)
            shown = juce::jmax ((int) std::ceil ((float) labelWidth * labelMinimumScale),
                                (int) ((float) labelWidth * (float) juce::jmax (0, room) / (float) (labelWidth + valueWidth)));
        shown = juce::jmin (shown, text.getWidth());
        drawStyledText (g, labelStyle, upper, text.removeFromLeft (shown),
                        theme.colour (look.enabled ? ColourRole::textMuted : ColourRole::textDisabled),
                        juce::Justification::centredLeft);
        text.removeFromLeft (juce::jmin (text.getWidth(), labelGap));
    }

    // An on chip sits on the active (selection) surface, not on an accent.primary fill: the text
    // colour made for accent fills would all but vanish there, so it keeps the primary text colour.
    const auto valueColour = look.valueColour.has_value() ? *look.valueColour
                             : ! look.enabled             ? theme.colour (ColourRole::textDisabled)
                                                          : theme.colour (ColourRole::textPrimary);
    drawStyledText (g, look.textStyle, look.value.toUpperCase(), text, valueColour, juce::Justification::centredRight);
}

//==============================================================================
InlineChipSlider::InlineChipSlider (juce::String labelText)
    : juce::Slider (juce::Slider::LinearVertical, juce::Slider::NoTextBox), label (std::move (labelText)),
      valueFormatter (defaultValueText)
{
    setRange (0.0, 1.0, 0.0);
    setVelocityBasedMode (true);
    setVelocityModeParameters (0.25, 1, 0.0, false,
                               static_cast<juce::ModifierKeys::Flags> (juce::ModifierKeys::ctrlModifier
                                                                       | juce::ModifierKeys::altModifier));
    // A drag that is not by speed counts from where it began, never from the height of the press:
    // a click on the chip leaves its value.
    setSliderSnapsToMousePosition (false);
    setWantsKeyboardFocus (true);
    setMouseCursor (juce::MouseCursor::UpDownResizeCursor);
    setTitle (label);
}

InlineChipSlider::~InlineChipSlider()
{
    // the editor's focus-loss commit must not run into a half-destroyed chip
    valueEntry.close();
    dragEnd.end(); // while the attachment still hears it
    attachment.reset();
}

void InlineChipSlider::attach (juce::AudioProcessorValueTreeState& state, const juce::String& parameterId)
{
    // The new attachment sets this slider's range and value; were the old one still listening, it
    // would write them into the parameter this chip is leaving.
    attachment.reset();
    boundParameter = state.getParameter (parameterId);
    keys.bind (boundParameter);
    if (boundParameter != nullptr)
    {
        secondsPerUnit = secondsPerUnitOfLabel (boundParameter->getLabel());
        attachment = std::make_unique<juce::AudioProcessorValueTreeState::SliderAttachment> (state, parameterId, *this);
        // JUCE's speed drag moves a handful of steps too little to reach the next one, and turns
        // to an absolute drag of its own whenever a step is more than a pixel of the chip
        const auto steps = getInterval() > 0.0 ? (getMaximum() - getMinimum()) / getInterval() : 0.0;
        const auto byTravel = steps >= 1.0 && steps <= mostStepsDraggedByTravel;
        setVelocityBasedMode (! byTravel);
        if (byTravel)
            setMouseDragSensitivity (juce::roundToInt (steps * pixelsPerStep));
    }
    repaint();
}

void InlineChipSlider::setLabel (juce::String newLabel)
{
    label = std::move (newLabel);
    setTitle (label);
    repaint();
}

void InlineChipSlider::setValueFormatter (std::function<juce::String (double)> formatter)
{
    valueFormatter = formatter != nullptr ? std::move (formatter) : std::function<juce::String (double)> (defaultValueText);
    repaint();
}

void InlineChipSlider::setValueParser (std::function<std::optional<double> (const juce::String&)> parser)
{
    valueParser = std::move (parser);
}

void InlineChipSlider::setTextStyle (int style)
{
    textStyle = style;
    repaint();
}

void InlineChipSlider::mouseEnter (const juce::MouseEvent& e)
{
    hovered = true;
    repaint();
    juce::Slider::mouseEnter (e);
}

void InlineChipSlider::mouseExit (const juce::MouseEvent& e)
{
    hovered = false;
    pressed = false;
    repaint();
    juce::Slider::mouseExit (e);
}

void InlineChipSlider::mouseDown (const juce::MouseEvent& e)
{
    pressed = true;
    repaint();
    juce::Slider::mouseDown (e);
}

void InlineChipSlider::mouseUp (const juce::MouseEvent& e)
{
    pressed = false;
    repaint();
    juce::Slider::mouseUp (e);
}

void InlineChipSlider::mouseDoubleClick (const juce::MouseEvent&)
{
    beginValueEntry();
}

bool InlineChipSlider::keyPressed (const juce::KeyPress& key) { return keys.keyPressed (key); }

void InlineChipSlider::beginValueEntry()
{
    if (attachment == nullptr)
        return;

    inline_value_editor::Config config;
    config.text = valueFormatter (getValue());
    config.font = fontForStyle (TextStyle::value);
    config.justification = juce::Justification::centredRight;
    config.leftIndent = 8;
    config.onCommit = [this] (const juce::String& text) { commitTypedValue (text); };
    config.onCancel = [this] { closeValueEntry(); };
    valueEntry.open (*this, getLocalBounds(), std::move (config));
    repaint();
}

void InlineChipSlider::commitTypedValue (const juce::String& text)
{
    const auto typed = valueParser != nullptr ? valueParser (text) : parseValueText (text, getMinimum(), getMaximum(), secondsPerUnit);
    if (typed.has_value() && std::isfinite (*typed))
    {
        auto target = juce::jlimit (getMinimum(), getMaximum(), *typed);
        if (boundParameter != nullptr)
            target = (double) boundParameter->getNormalisableRange().snapToLegalValue ((float) target);
        // A drag is a gesture because the slider announces its start and end; a typed value is
        // not, so it gets its own, and none when it changes nothing.
        if (! approximatelyEqual (target, getValue()))
        {
            if (boundParameter != nullptr)
                boundParameter->beginChangeGesture();
            setValue (target, juce::sendNotificationSync);
            if (boundParameter != nullptr)
                boundParameter->endChangeGesture();
        }
    }
    closeValueEntry();
}

void InlineChipSlider::closeValueEntry() { repaint(); }

void InlineChipSlider::valueChanged()
{
    valueEntry.drop();
    repaint();
}

void InlineChipSlider::paint (juce::Graphics& g)
{
    InlineChipLook look;
    look.label = label;
    // the open entry shows the value; drawing it underneath as well would double the text
    look.value = valueEntry.isOpen() ? juce::String() : valueFormatter (getValue());
    look.hovered = hovered;
    look.pressed = pressed;
    look.focused = hasKeyboardFocus (false);
    look.enabled = isEnabled();
    look.kind = InlineChipLook::slider;
    look.textStyle = textStyle;
    paintInlineChip (g, getLocalBounds(), look);
}

//==============================================================================
InlineChipToggle::InlineChipToggle (juce::String labelText)
    : juce::Button (labelText), label (std::move (labelText)), stateFormatter (defaultStateText)
{
    setButtonText (label);
    setClickingTogglesState (true);
    setWantsKeyboardFocus (true);
    keepKeysOnClick (*this);
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
    setTitle (label);
}

InlineChipToggle::~InlineChipToggle()
{
    attachment.reset();
}

void InlineChipToggle::attach (juce::AudioProcessorValueTreeState& state, const juce::String& parameterId)
{
    // the new attachment sets the toggle state with a click notification the old one would hear
    attachment.reset();
    if (state.getParameter (parameterId) != nullptr)
        attachment = std::make_unique<juce::AudioProcessorValueTreeState::ButtonAttachment> (state, parameterId, *this);
    repaint();
}

void InlineChipToggle::setStateFormatter (std::function<juce::String (bool)> formatter)
{
    stateFormatter = formatter != nullptr ? std::move (formatter) : std::function<juce::String (bool)> (defaultStateText);
    repaint();
}

void InlineChipToggle::setTextStyle (int style)
{
    textStyle = style;
    repaint();
}

void InlineChipToggle::paintButton (juce::Graphics& g, bool highlighted, bool down)
{
    InlineChipLook look;
    look.label = label;
    look.value = stateFormatter (getToggleState());
    look.hovered = highlighted;
    look.pressed = down;
    look.on = getToggleState();
    look.focused = hasKeyboardFocus (false);
    look.enabled = isEnabled();
    look.kind = InlineChipLook::toggle;
    look.textStyle = textStyle;
    paintInlineChip (g, getLocalBounds(), look);
}

//==============================================================================
InlineChipReadout::InlineChipReadout (juce::String labelText) : label (std::move (labelText))
{
    setInterceptsMouseClicks (false, false);
    setTitle (label);
}

InlineChipReadout::~InlineChipReadout() = default;

// Readouts are set from timers many times a second: only a change redraws.
void InlineChipReadout::setValueText (juce::String text)
{
    if (text == valueText)
        return;
    valueText = std::move (text);
    repaint();
}

void InlineChipReadout::setValueColour (juce::Colour colour)
{
    if (valueColour == colour)
        return;
    valueColour = colour;
    repaint();
}

void InlineChipReadout::setTextStyle (int style)
{
    textStyle = style;
    repaint();
}

void InlineChipReadout::paint (juce::Graphics& g)
{
    InlineChipLook look;
    look.label = label;
    look.value = valueText;
    look.drawsBackground = false;
    look.kind = InlineChipLook::readout;
    look.textStyle = textStyle;
    look.valueColour = valueColour;
    paintInlineChip (g, getLocalBounds(), look);
}
} // namespace varrin::widgets
