/*
 * Runs a compact number field on top of juce::Slider: a drag scrubs the value by mouse speed, a
 * double-click opens an inline editor, and a right-click or a click on the modulation badge opens
 * the context menu. Typed text, pasted text and the reset change the value through
 * setValueAsGesture, the first two after parseValueText has accepted them. The modulation hooks
 * handed in by the owner feed the tooltip, the menu and the badge. Painting and clicking share
 * badgeArea: paint records where the badge landed, and mouseDown tests the next press against it.
 * The editing flag hides the value text while the inline editor lies over it.
 */
#include "varrin/widgets/ScrubField.h"

#include "varrin/theme/Theme.h"
#include "varrin/theme/Typography.h"

#include <cmath>
#include <optional>

namespace varrin::widgets
{
namespace
{
juce::String defaultValueText (double value)
{
    return juce::String (value, 2);
}

float textWidth (TextStyle style, const juce::String& text)
{
    // Measures the text as it will be drawn: a style that draws in capitals is wider than the
    // string passed in, and the badge and caption layout would come out too narrow.
    const auto spec = textStyleSpec (style);
    return fontForStyle (style).getStringWidthFloat (spec.upperCase ? text.toUpperCase() : text);
}
} // namespace

juce::Rectangle<int> ScrubField::preferredSize (int kind)
{
    // Kind 3 is twice as high because paint stacks its caption above the value; the others use a
    // single row. An unknown kind gets the size of kind 1.
    switch (kind)
    {
        case 0: return { 0, 0, 96, 22 };
        case 1: return { 0, 0, 148, 22 };
        case 2: return { 0, 0, 96, 22 };
        case 3: return { 0, 0, 96, 44 };
        default: return { 0, 0, 148, 22 };
    }
}

ScrubField::ScrubField (int kind, bool isBipolar)
    : juce::Slider (LinearVertical, NoTextBox),
      SourceDropTarget (static_cast<juce::Component&> (*this)),
      sizeKind (kind),
      bipolar (isBipolar),
      valueFormatter (defaultValueText)
{
    setTextBoxStyle (NoTextBox, false, 0, 0);
    setVelocityBasedMode (true);
    // No modifier switches to absolute dragging: the scrub is always by speed.
    setVelocityModeParameters (1.0, 1, 0.0, false);
    // A press must not move the value to the mouse position; the value changes by the drag that
    // follows.
    setSliderSnapsToMousePosition (false);
    setMouseCursor (juce::MouseCursor::UpDownResizeCursor);
    setWantsKeyboardFocus (true);
    const auto size = preferredSize (kind);
    setSize (size.getWidth(), size.getHeight());
}

ScrubField::~ScrubField()
{
    // The timer callback writes animationPhase and repaints the field, so it has to end before the
    // field is taken apart.
    pulseTimer.stopTimer();
}

void ScrubField::attach (juce::AudioProcessorValueTreeState& state, const juce::String& parameterId)
{
    // The old attachment must stop listening before the new one sets the slider, or it writes the
    // new parameter's value into the old parameter.
    attachment.reset();
    // An id the state does not know gives null: the field is then left without an attachment, and
    // keys is given the null as well.
    auto* parameter = state.getParameter (parameterId);
    keys.bind (parameter);
    if (parameter != nullptr)
    {
        // parseValueText needs this scale to read typed or pasted times, so it follows the label
        // of the parameter now attached.
        secondsPerUnit = secondsPerUnitOfLabel (parameter->getLabel());
        attachment = std::make_unique<juce::AudioProcessorValueTreeState::SliderAttachment> (state, parameterId, *this);
    }
}

void ScrubField::setLabel (juce::String newLabel)
{
    label = std::move (newLabel);
    // The accessible title wins over the label, whichever of the two setters runs last; the label
    // is the fallback while that title is empty.
    setTitle (accessibleTitle.isNotEmpty() ? accessibleTitle : label);
    repaint();
}

void ScrubField::setAccessibleTitle (juce::String title)
{
    accessibleTitle = std::move (title);
    setTitle (accessibleTitle.isNotEmpty() ? accessibleTitle : label);
    repaint();
}

void ScrubField::setBaseTooltip (juce::String tooltip)
{
    baseTooltip = std::move (tooltip);
    updateTooltip();
}

void ScrubField::setUnitSuffix (juce::String suffix)
{
    unitSuffix = std::move (suffix);
}

void ScrubField::setValueFormatter (std::function<juce::String (double)> formatter)
{
    // An empty function is replaced by the two-decimal default, so displayedValueText can call
    // valueFormatter without checking it.
    valueFormatter = formatter ? std::move (formatter) : defaultValueText;
    repaint();
}

void ScrubField::setMidiLearnArmed (bool armed)
{
    midiLearnArmed = armed;
    if (armed)
        pulseTimer.startTimerHz (30);
    else
    {
        pulseTimer.stopTimer();
        // The next arming starts its pulse from the same point again.
        animationPhase = 0.0f;
    }
    repaint();
}

void ScrubField::PulseTimer::timerCallback()
{
    // 30 ticks a second of 1/30 each make one pulse a second. Taking off the floor keeps the phase
    // from 0 up to but not including 1, so it does not lose precision by growing.
    field.animationPhase += 1.0f / 30.0f;
    field.animationPhase -= std::floor (field.animationPhase);
    field.repaint();
}

void ScrubField::setSourceDropHandler (std::function<void (int)> handler)
{
    sourceDropHandler = std::move (handler);
}

void ScrubField::setModulationSources (juce::StringArray names, std::function<void (int)> onChosen)
{
    modulation.sourceNames = std::move (names);
    modulation.onSourceChosen = std::move (onChosen);
}

void ScrubField::setMidiLearnHandler (std::function<void()> handler)
{
    modulation.learnMidi = std::move (handler);
}

void ScrubField::setRevealInMatrixHandler (std::function<void()> handler)
{
    modulation.revealInMatrix = std::move (handler);
}

void ScrubField::setModulationTooltipProvider (std::function<juce::String()> provider, std::function<void()> clear)
{
    modulation.describeModulation = std::move (provider);
    modulation.clearModulation = std::move (clear);
    // The tooltip holds a finished string, so it has to be built again when the hooks that
    // describe the modulation are replaced.
    updateTooltip();
    repaint();
}

void ScrubField::setDepthHandlers (std::function<float()> getDepthFn, std::function<void()> beginGesture,
                                   std::function<void (float)> setDepthFn, std::function<void()> endGesture)
{
    modulation.getDepth = std::move (getDepthFn);
    modulation.beginDepthGesture = std::move (beginGesture);
    modulation.setDepth = std::move (setDepthFn);
    modulation.endDepthGesture = std::move (endGesture);
    updateTooltip();
    repaint();
}

void ScrubField::setModulationColourProvider (std::function<juce::Colour()> provider)
{
    modulation.colour = std::move (provider);
    repaint();
}

void ScrubField::updateTooltip()
{
    // The text is asked for at the time of this call. With a base of "Depth" and a modulation
    // text, the tip has two lines; with either one empty there is no stray line break.
    const auto text = modulation.modulationText();
    const auto suffix = text.isNotEmpty() ? text + "  -  click badge or right-click for depth" : juce::String();
    auto tip = baseTooltip;
    if (suffix.isNotEmpty())
        tip = tip.isEmpty() ? suffix : tip + "\n" + suffix;
    juce::SettableTooltipClient::setTooltip (tip);
}

void ScrubField::setSensitivityFromShift (bool shiftDown)
{
    // Shift slows the scrub to a tenth. The last argument stays false, as in the constructor, so
    // that no modifier brings back absolute dragging.
    setVelocityModeParameters (shiftDown ? 0.1 : 1.0, 1, 0.0, false);
}

void ScrubField::resetToDefault()
{
    // The double-click return value serves purely as the stored default, which JUCE's slider
    // attachment fills in from the parameter. The double-click itself is overridden to open the
    // editor.
    setValueAsGesture (*this, getDoubleClickReturnValue());
}

//==============================================================================
void ScrubField::mouseEnter (const juce::MouseEvent& e)
{
    repaint();
    juce::Slider::mouseEnter (e);
}

void ScrubField::mouseExit (const juce::MouseEvent& e)
{
    repaint();
    juce::Slider::mouseExit (e);
}

void ScrubField::mouseDown (const juce::MouseEvent& e)
{
    // Tested before the slider sees the press, so opening the menu does not start a scrub.
    // badgeArea comes from the last paint and is empty when no badge was drawn.
    if (e.mods.isPopupMenu() || (! badgeArea.isEmpty() && badgeArea.contains (e.getPosition())))
    {
        showContextMenu();
        return;
    }
    if (e.mods.isAltDown())
    {
        resetToDefault();
        return;
    }
    if (! editing)
    {
        // Set before the slider handles the press, so that the first movement already has the
        // right speed.
        setSensitivityFromShift (e.mods.isShiftDown());
        pressed = true;
        repaint();
    }
    juce::Slider::mouseDown (e);
}

void ScrubField::mouseDrag (const juce::MouseEvent& e)
{
    // Read again on each drag event, so Shift can be pressed or released in the middle of a scrub.
    if (! editing)
        setSensitivityFromShift (e.mods.isShiftDown());
    juce::Slider::mouseDrag (e);
}

void ScrubField::mouseUp (const juce::MouseEvent& e)
{
    pressed = false;
    repaint();
    juce::Slider::mouseUp (e);
}

void ScrubField::mouseDoubleClick (const juce::MouseEvent&)
{
    // The base class is not called: its own double-click would reset the value instead of opening
    // the editor.
    enterEditMode();
}

bool ScrubField::keyPressed (const juce::KeyPress& key) { return keys.keyPressed (key); }

void ScrubField::focusGained (FocusChangeType)
{
    repaint();
}

void ScrubField::focusLost (FocusChangeType)
{
    repaint();
}

// A value change that arrives while text is being typed drops the inline editor, so that old text
// does not stay over a value that has moved.
void ScrubField::valueChanged() { inlineEditor.drop(); }

void ScrubField::resized()
{
    juce::Slider::resized();
    if (auto* editor = inlineEditor.getEditor())
        editor->setBounds (editorBounds());
}

juce::Rectangle<int> ScrubField::editorBounds() const
{
    // Leaves 8 pixels at each side and 2 above and below: a field of 96 by 22 gives the editor 80
    // by 18. The sizes stop at zero for a field smaller than its margins.
    const auto b = getLocalBounds();
    return { b.getX() + 8, b.getY() + 2, juce::jmax (b.getWidth() - 16, 0), juce::jmax (b.getHeight() - 4, 0) };
}

void ScrubField::enterEditMode()
{
    // Both the double-click and the menu lead here; a second request must not open another editor
    // over the first and lose its text.
    if (editing)
        return;
    editing = true;

    inline_value_editor::Config config;
    // The editor opens with the text as shown, plus sign and unit suffix included, so
    // parseValueText has to cope with both when the text is committed unchanged.
    config.text = displayedValueText();
    config.font = fontForStyle (TextStyle::value);
    config.justification = juce::Justification::centred;
    config.onCommit = [this] (const juce::String& text)
    {
        // Text that does not parse leaves the value as it was; the edit ends either way.
        if (const auto v = parseValueText (text, getMinimum(), getMaximum(), secondsPerUnit))
            setValueAsGesture (*this, *v);
        editing = false;
        repaint();
    };
    config.onCancel = [this]
    {
        editing = false;
        repaint();
    };
    inlineEditor.open (*this, editorBounds(), std::move (config));
    repaint();
}

//==============================================================================
juce::PopupMenu ScrubField::buildContextMenu()
{
    return buildModulationMenu (modulation, midiLearnArmed);
}

void ScrubField::showContextMenu()
{
    contextMenu.show (*this, buildContextMenu(), [this] (int id) { handleMenuResult (id); });
}

void ScrubField::handleMenuResult (int id)
{
    // The modulation hooks get the pick first and deal with their own entries. What they report as
    // a control item is left for the switch below.
    if (modulation.runMenuPick (id) != ModulationHooks::Pick::controlItem)
        return;

    switch (id)
    {
        case menu_item::resetToDefault:
            resetToDefault();
            break;
        case menu_item::copyValue:
            // Copies the bare number, not the displayed text, so neither the formatter's rounding
            // nor the suffix goes to the clipboard.
            juce::SystemClipboard::copyTextToClipboard (juce::String (getValue()));
            break;
        case menu_item::pasteValue:
            // The clipboard can hold anything: text that does not parse as a value is ignored.
            if (const auto v = parseValueText (juce::SystemClipboard::getTextFromClipboard(), getMinimum(), getMaximum(), secondsPerUnit))
                setValueAsGesture (*this, *v);
            break;
        case menu_item::enterValue:
            enterEditMode();
            break;
        default:
            break;
    }
}

//==============================================================================
void ScrubField::itemDropped (const SourceDetails& details)
{
    // takeDrop gives 0 when there is no source to use. The handler runs before the menu is built,
    // so the menu can already reflect the new assignment.
    if (const auto id = takeDrop (details); id != 0 && sourceDropHandler)
    {
        sourceDropHandler (id);
        // The menu opens from a later message, once the drop has been dealt with. The field may be
        // deleted before then, hence the SafePointer.
        juce::MessageManager::callAsync ([safe = juce::Component::SafePointer<ScrubField> (this)]
        {
            if (auto* field = safe.getComponent())
                field->showContextMenu();
        });
    }
    repaint();
}

//==============================================================================
juce::String ScrubField::shortModulationText (const juce::String& modulationText)
{
    // Shortens the tooltip's wording for the badge: "Modulating: LFO 1 · 35 %" becomes "LFO 1 35
    // %", then "LFO 1 35%" and at last "LFO 35%". Anything before the marker is dropped; without
    // the marker the result is empty and paint shows no badge.
    const auto at = modulationText.indexOfIgnoreCase ("Modulating:");
    if (at < 0)
        return {};

    auto s = modulationText.substring (at + juce::String ("Modulating:").length()).trim();
    s = s.replace (juce::String::fromUTF8 (" \xc2\xb7 "), " ");
    s = s.replace (" %", "%");
    // Names not listed here pass through unchanged, and the match is case-sensitive.
    s = s.replace ("Velocity", "VEL")
            .replace ("Mod wheel", "MW")
            .replace ("Aftertouch", "AT")
            .replace ("DCW env osc 1", "DCW1")
            .replace ("DCW env osc 2", "DCW2")
            .replace ("LFO 1", "LFO");
    return s.trim();
}

// Tries the full text, then its first word, then a plain dot, and takes the first that fits the
// span. The result is centred in the span.
ScrubField::Badge ScrubField::badgeLayout (const juce::String& text, juce::Rectangle<int> span)
{
    // A row 22 high gives a badge 16 high, 3 pixels down.
    const auto y = span.getY() + juce::jmax ((span.getHeight() - 16) / 2, 0);
    const auto h = juce::jlimit (0, 16, span.getHeight());
    // The dot is 14 by 14, so in a smaller span not even that fits.
    if (span.getWidth() < 14 || h < 14)
        return {};

    const auto fit = [&] (const juce::String& candidate, Badge::Kind kind) -> std::optional<Badge>
    {
        if (candidate.isEmpty())
            return std::nullopt;
        // The 18 pixels pay for paint's layout: text starts 11 pixels in, after the small dot, and
        // gets the badge width less 15. Text 30.2 wide needs 31 + 18 = 49, which leaves it a box
        // of 34.
        const auto needed = (int) std::ceil (textWidth (TextStyle::smallCaps, candidate)) + 18;
        if (span.getWidth() < needed || span.getWidth() < 32)
            return std::nullopt;
        const auto w = juce::jmax (needed, 32);
        return Badge { kind, { span.getX() + (span.getWidth() - w) / 2, y, w, h }, candidate };
    };

    if (auto full = fit (text, Badge::full))
        return *full;
    // "LFO 35%" is tried again as "LFO". Text without a space comes back whole, fails again and
    // ends as the dot.
    if (auto word = fit (text.upToFirstOccurrenceOf (" ", false, false).trim(), Badge::firstWord))
        return *word;
    return { Badge::dot, { span.getX() + (span.getWidth() - 14) / 2, y + (h - 14) / 2, 14, 14 }, {} };
}

juce::String ScrubField::displayedValueText() const
{
    const auto value = getValue();
    auto v = valueFormatter (value);
    // Marks positive values of a bipolar field: 0.5 shows as "+0.50". Zero and negative values
    // stay as formatted, and a formatter that writes its own plus or suffix does not get a second
    // one.
    if (bipolar && value > 0.0 && ! v.startsWith ("+"))
        v = "+" + v;
    if (unitSuffix.isNotEmpty() && ! v.endsWith (unitSuffix))
        v << " " << unitSuffix;
    return v;
}

void ScrubField::paint (juce::Graphics& g)
{
    const auto& theme = currentTheme();
    const auto bounds = getLocalBounds();
    const auto b = bounds.toFloat();
    // Moved in by half a pixel so that a line one pixel wide falls on whole pixels and is not cut
    // off at the edge.
    const auto inset = juce::Rectangle<float> (b.getX() + 0.5f, b.getY() + 0.5f, juce::jmax (b.getWidth() - 1.0f, 0.0f),
                                               juce::jmax (b.getHeight() - 1.0f, 0.0f));
    const auto focused = hasKeyboardFocus (false);

    // Cleared first because paint can leave early, while editing or for want of room; a badge that
    // is no longer drawn must not go on catching clicks.
    badgeArea = {};

    const auto base = theme.colour (ColourRole::surfaceOverlay);
    auto top = base.brighter (0.045f), bottom = base.darker (0.11f);
    // Turning the gradient upside down makes the pressed field look sunk.
    if (pressed)
        std::swap (top, bottom);
    juce::ColourGradient gradient (top, b.getCentreX(), b.getY(), bottom, b.getCentreX(), b.getBottom(), false);
    gradient.addColour (0.52, base);
    g.setGradientFill (gradient);
    g.fillRoundedRectangle (b, 2.0f);

    if (dragOver || editing || focused)
    {
        g.setColour (theme.colour (ColourRole::borderFocus));
        g.drawRoundedRectangle (inset, 2.0f, 2.0f);
    }
    else
    {
        g.setColour (theme.colour (ColourRole::borderSubtle));
        g.drawRoundedRectangle (inset, 2.0f, 1.0f);
    }

    if (dropHighlight && ! dragOver)
    {
        // A transparent highlight colour means none was chosen, and the fixed blue stands in.
        const auto mark = dropHighlightColour.isTransparent() ? juce::Colour (85, 185, 255) : dropHighlightColour;
        g.setColour (mark.withAlpha (0.28f));
        g.drawRoundedRectangle (inset, 2.0f, 1.0f);
    }

    if (midiLearnArmed)
    {
        // The inner half turns the sine into 0 to 1, the outer into 0.5 to 1, so the outline dims
        // but does not vanish: phase 0 gives 0.75, phase 0.25 gives 1 and phase 0.75 gives 0.5.
        const auto blink = 0.5f + 0.5f * (0.5f + 0.5f * std::sin (juce::MathConstants<float>::twoPi * animationPhase));
        g.setColour (theme.colour (ColourRole::accentPrimary).withMultipliedAlpha (blink));
        g.drawRoundedRectangle (inset, 2.0f, 2.0f);
    }

    // The inline editor shows the text now; drawing the value too would put it behind the editor.
    if (editing)
        return;

    const auto valueText = displayedValueText();
    auto content = juce::Rectangle<int> (bounds.getX() + 8, bounds.getY(), juce::jmax (bounds.getWidth() - 16, 0),
                                         juce::jmax (bounds.getHeight(), 0));
    const auto valueColour = theme.colour (isEnabled() ? ColourRole::textPrimary : ColourRole::textDisabled);
    const auto captionColour = theme.colour (ColourRole::textMuted);
    const auto valueWidth = textWidth (TextStyle::value, valueText);

    float spanLeft = 0.0f, spanRight = 0.0f; // an empty span shows no badge
    switch (sizeKind)
    {
        case 0:
            drawStyledText (g, TextStyle::value, valueText, content, valueColour, juce::Justification::centred);
            spanLeft = (float) content.getX();
            // The value is centred, so the badge gets the gap to its left. In a field 96 wide with
            // a value 30 wide the span runs from 8 to 33; less the margins below, 17 pixels
            // remain, enough for the dot alone.
            spanRight = (float) content.getX() + (float) content.getWidth() / 2.0f - valueWidth / 2.0f;
            break;
        case 1:
        case 2:
        {
            // Kept aside because removeFromLeft below moves the left edge of content, while the
            // caption's end is counted from the old one.
            const auto contentLeft = content.getX();
            auto captionEnd = (float) contentLeft;
            if (label.isNotEmpty())
            {
                const auto captionWidth = textWidth (TextStyle::button, label);
                const auto lc = (int) std::ceil (captionWidth);
                drawStyledText (g, TextStyle::button, label, { content.getX(), content.getY(), lc, content.getHeight() },
                                captionColour, juce::Justification::centredLeft);
                content.removeFromLeft (juce::jmin (content.getWidth(), lc + 8));
                captionEnd = (float) contentLeft + captionWidth;
            }
            drawStyledText (g, TextStyle::value, valueText, content, valueColour, juce::Justification::centredRight);
            spanLeft = captionEnd;
            spanRight = (float) content.getRight() - valueWidth;
            break;
        }
        case 3:
            if (label.isNotEmpty())
                drawStyledText (g, TextStyle::button, label,
                                { content.getX(), content.getY(), content.getWidth(), juce::jmin (content.getHeight(), 18) },
                                captionColour, juce::Justification::centred);
            drawStyledText (g, TextStyle::value, valueText, content.withTrimmedTop (juce::jmin (content.getHeight(), 18)),
                            valueColour, juce::Justification::centred);
            // The span stays empty, so this stacked layout has no badge.
            break;
        default:
            spanLeft = (float) content.getX();
            spanRight = (float) content.getRight() - valueWidth;
            break;
    }

    if (! modulation.describeModulation || spanRight <= spanLeft)
        return;
    const auto badgeText = shortModulationText (modulation.describeModulation());
    if (badgeText.isEmpty())
        return;

    const auto q = modulation.colourOr (theme.colour (ColourRole::accentModRing));
    const auto left = (int) spanLeft, right = (int) spanRight;
    // Keeps 4 pixels clear on each side, between the badge and the caption or value.
    const auto badge = badgeLayout (badgeText, { left + 4, content.getY(), juce::jmax (right - left - 8, 0), content.getHeight() });
    if (badge.kind == Badge::none)
        return;
    // From here on a press inside these bounds opens the context menu.
    badgeArea = badge.bounds;
    const auto bb = badge.bounds.toFloat();

    if (badge.kind == Badge::dot)
    {
        // In the 14 pixel box the dot is 8 wide. The focus ring is 12 wide with a 2 pixel line, so
        // its outer edge just fills the box. The whole box takes clicks, not just the dot.
        const auto d = juce::jmax (bb.getWidth() - 6.0f, 0.0f);
        if (focused)
        {
            g.setColour (theme.colour (ColourRole::borderFocus));
            g.drawEllipse (juce::Rectangle<float> (d + 4.0f, d + 4.0f).withCentre (bb.getCentre()), 2.0f);
        }
        g.setColour (q);
        g.fillEllipse (juce::Rectangle<float> (d, d).withCentre (bb.getCentre()));
        return;
    }

    g.setColour (theme.colour (ColourRole::surfaceRaised).interpolatedWith (q, 0.28f).withAlpha (0.68f));
    g.fillRoundedRectangle (bb, 2.0f);
    if (focused)
    {
        g.setColour (theme.colour (ColourRole::borderFocus));
        g.drawRoundedRectangle (bb.reduced (0.5f), 2.0f, 2.0f);
    }
    else
    {
        g.setColour (q.withAlpha (0.82f));
        g.drawRoundedRectangle (bb.reduced (0.5f), 2.0f, 1.0f);
    }
    // The slot for the dot is at most 7 wide, and the 5 pixel dot is centred in it. As a text
    // badge is at least 32 wide, the slot is the full 7 here.
    const auto d = juce::jmin (juce::jmax (bb.getWidth() - 8.0f, 0.0f), 7.0f);
    g.setColour (q);
    g.fillEllipse (juce::Rectangle<float> (5.0f, 5.0f).withCentre ({ bb.getX() + 4.0f + d / 2.0f, bb.getCentreY() }));
    const auto bx = badge.bounds.getX(), by = badge.bounds.getY(), bw = badge.bounds.getWidth(), bh = badge.bounds.getHeight();
    const auto di = (int) d;
    drawStyledText (g, TextStyle::smallCaps, badge.text, { bx + di + 4, by, juce::jmax (bw - 8, 0) - di, bh },
                    theme.colour (ColourRole::textPrimary), juce::Justification::centredLeft);
}
} // namespace varrin::widgets
