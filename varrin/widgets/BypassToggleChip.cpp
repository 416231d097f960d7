/*
 * Keeps a round toggle button and a bool parameter in step. A click writes the parameter in
 * clicked(), and parameter changes return through the listener to followParameter, which sets the
 * toggle state and runs onStateChange. That second route never notifies the button, so the two do
 * not feed each other. The tree must outlive the chip, since the listener unregisters from it on
 * destruction.
 */
#include "varrin/widgets/BypassToggleChip.h"

#include "varrin/theme/Theme.h"
#include "varrin/widgets/KeyFocus.h"

namespace varrin::widgets
{
BypassToggleChip::BypassToggleChip (juce::AudioProcessorValueTreeState& state, const juce::String& id,
                                    const juce::String& name, const juce::String& helpText)
    : juce::Button ({}), valueTreeState (&state), parameterId (id), parameter (state.getParameter (id))
{
    setClickingTogglesState (true);
    setTitle (name);
    setHelpText (helpText);
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
    setWantsKeyboardFocus (true);
    keepKeysOnClick (*this);
    setSize (22, 22);
    // The value is normalised, so 0.5 is the border between off and on.
    setToggleState (parameter == nullptr || parameter->getValue() >= 0.5f, juce::dontSendNotification);

    // Without a parameter there is no listener, which is why followParameter can use the pointer
    // unchecked.
    if (parameter != nullptr)
        listener = AsyncParamListener::forComponent (state, { parameterId }, *this,
                                                     [] (BypassToggleChip& chip) { chip.followParameter(); });
}

BypassToggleChip::~BypassToggleChip()
{
    // Unregisters while the chip is still whole; a change that is pending but not yet delivered is
    // dropped.
    listener.reset();
}

void BypassToggleChip::clicked()
{
    // the click has already flipped the toggle state
    if (parameter == nullptr)
        return;
    // onStateChange is not called here: the write raises the listener's flag, and followParameter
    // runs it at the next delivery.
    parameter->beginChangeGesture();
    parameter->setValueNotifyingHost (getToggleState() ? 1.0f : 0.0f);
    parameter->endChangeGesture();
}

void BypassToggleChip::followParameter()
{
    // Several changes between two deliveries arrive as one, with the value they ended on.
    const auto on = parameter->getValue() >= 0.5f;
    // With a notification JUCE would call clicked(), which would write the value back to the
    // parameter as a new gesture.
    setToggleState (on, juce::dontSendNotification);
    repaint();
    if (onStateChange != nullptr)
        onStateChange (on);
}

void BypassToggleChip::paintButton (juce::Graphics& g, bool highlighted, bool down)
{
    const auto& theme = currentTheme();
    const auto on = getToggleState();
    const auto focused = hasKeyboardFocus (false);
    const auto accent = theme.colour (ColourRole::accentPrimary);

    const auto local = getLocalBounds().toFloat();
    // A margin of 1 px leaves room for the thicker ring: a 22 px chip gets a circle of 20.
    const juce::Rectangle<float> b (local.getX() + 1.0f, local.getY() + 1.0f, juce::jmax (0.0f, local.getWidth() - 2.0f),
                                    juce::jmax (0.0f, local.getHeight() - 2.0f));
    const auto inset = [&b] (float d)
    {
        return juce::Rectangle<float> (b.getX() + d, b.getY() + d, juce::jmax (0.0f, b.getWidth() - 2.0f * d),
                                       juce::jmax (0.0f, b.getHeight() - 2.0f * d));
    };

    // A disabled chip keeps its on or off colour but fainter: 0.2 becomes 0.09.
    auto fillAlpha = on ? (down ? 0.34f : highlighted ? 0.28f : 0.2f) : (down ? 0.34f : highlighted ? 0.3f : 0.2f);
    if (! isEnabled())
        fillAlpha *= 0.45f;
    g.setColour ((on ? accent : theme.colour (ColourRole::surfaceOverlay)).withAlpha (fillAlpha));
    g.fillEllipse (b);

    if (on && (highlighted || focused))
    {
        g.setColour (accent.withAlpha (highlighted ? 0.16f : 0.1f));
        g.drawEllipse (b.expanded (2.0f), 2.0f);
    }

    juce::Colour ring;
    // Focus replaces the on or off colour of the ring, so it shows in both states.
    if (focused)
        ring = theme.colour (ColourRole::borderFocus);
    else if (on)
        ring = accent.withAlpha (highlighted ? 0.92f : 0.74f);
    else
        ring = theme.colour (ColourRole::borderSubtle).withAlpha (highlighted ? 0.82f : 0.56f);
    g.setColour (ring);
    // The half pixel inset puts the outer edge of a 1 px stroke on the circle; a 2 px stroke
    // reaches 0.5 px past it, within the margin.
    g.drawEllipse (inset (0.5f), (highlighted || down || focused) ? 2.0f : 1.0f);

    if (on)
    {
        g.setColour (accent.withAlpha (0.18f));
        g.fillEllipse (inset (5.5f));
        g.setColour (theme.colour (ColourRole::surfaceRaised).withAlpha (0.32f));
        g.fillEllipse (inset (8.0f));
    }

    const auto iconColour = ! isEnabled() ? theme.colour (ColourRole::textDisabled)
                            : on          ? accent
                                          : theme.colour (ColourRole::textMuted).brighter (highlighted ? 0.18f : 0.04f);

    // At 22 px both radii are 5 and the centre x is 11. The floor at zero keeps a very small chip
    // from getting negative radii.
    const auto rx = juce::jmax (0.0f, b.getWidth() - 10.0f) / 2.0f;
    const auto ry = juce::jmax (0.0f, b.getHeight() - 10.0f) / 2.0f;
    const auto cx = b.getX() + 5.0f + rx;
    const auto top = b.getY() + 5.0f;
    juce::Path icon;
    // JUCE measures arc angles clockwise from the top, so running from 0.7 to two pi minus 0.7
    // leaves a gap of 1.4 radians there, through which the upright line passes.
    icon.addCentredArc (cx, top + ry + 0.8f, rx, ry, 0.0f, 0.7f, juce::MathConstants<float>::twoPi - 0.7f, true);
    icon.startNewSubPath (cx, top - 0.5f);
    icon.lineTo (cx, top + ry + 1.0f);
    g.setColour (iconColour);
    g.strokePath (icon, juce::PathStrokeType (on ? 1.8f : 1.45f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
}
} // namespace varrin::widgets
