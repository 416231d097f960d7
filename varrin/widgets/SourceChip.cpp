/*
 * Draws the chip and turns mouse and key input into its owner's callbacks. A mouse gesture is
 * decided on its release: mouseDown arms `pressed`, mouseDrag may turn the press into a
 * drag-and-drop and set `dragging`, and mouseUp then reports the drag's end or an activation, not
 * both. The setters store what paint reads and ask for a repaint. The tooltip is built ahead of
 * time, so a change to the name, the description or `draggable` has to be followed by
 * refreshTooltip.
 */
#include "varrin/widgets/SourceChip.h"

#include "varrin/theme/Theme.h"
#include "varrin/theme/Typography.h"
#include "varrin/widgets/KeyFocus.h"

namespace varrin::widgets
{
SourceChip::SourceChip (juce::String key, juce::String name)
    : dragKey (std::move (key)), displayName (std::move (name))
{
    setSize (156, 44);
    setWantsKeyboardFocus (true);
    keepKeysOnClick (*this);
    // Matches `draggable`'s initial true: setDraggable returns early when nothing changes, so it
    // would not set this cursor for a chip left at its default.
    setMouseCursor (juce::MouseCursor::DraggingHandCursor);
    setTitle (displayName);
    refreshTooltip();
}

SourceChip::~SourceChip() = default;

void SourceChip::setSource (juce::String key, juce::String name, juce::String newDescription, juce::Colour newColour,
                            bool shouldBeDimmed)
{
    // A drag under way keeps the key it started with, since the drag was given its own var made
    // from the key at that time.
    dragKey = std::move (key);
    displayName = std::move (name);
    description = std::move (newDescription);
    colour = newColour;
    dimmed = shouldBeDimmed;
    setTitle (displayName);
    refreshTooltip();
    repaint();
}

void SourceChip::setSourceColour (juce::Colour newColour)
{
    if (newColour == colour)
        return;
    colour = newColour;
    repaint();
}

void SourceChip::setOnActivate (std::function<void()> handler)
{
    onActivate = std::move (handler);
}

void SourceChip::setDragHandlers (std::function<void (const juce::String&, juce::Colour)> onStart,
                                  std::function<void()> onEnd)
{
    onDragStart = std::move (onStart);
    onDragEnd = std::move (onEnd);
}

// A chip that is not draggable still activates on a click or a key; it loses the grip, the hand
// cursor and the drag hint. A drag already begun is not cancelled, and its release still reaches
// onDragEnd.
void SourceChip::setDraggable (bool shouldBeDraggable)
{
    if (shouldBeDraggable == draggable)
        return;
    draggable = shouldBeDraggable;
    setMouseCursor (draggable ? juce::MouseCursor::DraggingHandCursor : juce::MouseCursor::PointingHandCursor);
    refreshTooltip();
    repaint();
}

void SourceChip::setCompact (bool shouldBeCompact)
{
    if (shouldBeCompact == compact)
        return;
    compact = shouldBeCompact;
    repaint();
}

void SourceChip::setDimmed (bool shouldBeDimmed)
{
    if (shouldBeDimmed == dimmed)
        return;
    dimmed = shouldBeDimmed;
    repaint();
}

juce::String SourceChip::getTooltip()
{
    return tooltipText;
}

// Joins the description, or the name when there is none, to a hint on what the chip does. A
// draggable chip named "Env" without a description reads "Env. Drag to a destination, ...". The
// same text becomes the accessibility help.
void SourceChip::refreshTooltip()
{
    const juce::String hint = draggable ? "Drag to a destination, or press Return to choose a modulation destination."
                                        : "Choose a modulation source.";
    const auto base = description.isNotEmpty() ? description : displayName;
    tooltipText = base.isNotEmpty() ? base + ". " + hint : hint;
    setHelpText (tooltipText);
}

//==============================================================================
void SourceChip::mouseEnter (const juce::MouseEvent&)
{
    hovered = true;
    repaint();
}

void SourceChip::mouseExit (const juce::MouseEvent&)
{
    hovered = pressed = false;
    repaint();
}

void SourceChip::mouseDown (const juce::MouseEvent&)
{
    dragging = false;
    pressed = true;
    repaint();
}

void SourceChip::mouseDrag (const juce::MouseEvent&)
{
    if (! draggable)
        return;
    auto* container = juce::DragAndDropContainer::findParentDragContainerFor (this);
    // mouseDrag comes many times in one gesture, so an active drag has to stop a second start.
    // Without a container `dragging` stays false, and mouseUp reports no drag end.
    if (container == nullptr || container->isDragAndDropActive())
        return;

    // Set before the handler runs, so isDragging() already answers true inside onDragStart.
    dragging = true;
    if (onDragStart)
        onDragStart (dragKey, colour);
    container->startDragging (juce::var (dragKey), this);
}

// The flags are cleared after the handlers return, so isDragging() is still true inside onDragEnd,
// and a handler must not delete the chip.
void SourceChip::mouseUp (const juce::MouseEvent& e)
{
    if (dragging)
    {
        if (onDragEnd)
            onDragEnd();
    }
    else if (pressed && ! e.mouseWasDraggedSinceMouseDown() && onActivate)
    {
        // only the release of a press the chip had: a press that closed the chip's open menu
        // reached no component, and its release must not open the menu again
        onActivate();
    }
    dragging = pressed = false;
    repaint();
}

bool SourceChip::keyPressed (const juce::KeyPress& key)
{
    // Modifiers are not looked at. The key counts as used even with no handler set, so it goes no
    // further up the parents.
    if (key.getKeyCode() != juce::KeyPress::returnKey && key.getKeyCode() != juce::KeyPress::spaceKey)
        return false;
    if (onActivate)
        onActivate();
    return true;
}

//==============================================================================
void SourceChip::paint (juce::Graphics& g)
{
    const auto& theme = currentTheme();
    const auto b = getLocalBounds().toFloat();
    const auto x = b.getX(), y = b.getY(), w = b.getWidth(), h = b.getHeight();

    g.setColour (theme.colour (pressed || hovered ? ColourRole::accentSelection : ColourRole::surfaceOverlay));
    g.fillRoundedRectangle (b, 4.0f);

    // Half a pixel in, so a one pixel stroke fills whole pixels along the edge.
    const juce::Rectangle<float> outline (x + 0.5f, y + 0.5f, juce::jmax (w - 1.0f, 0.0f), juce::jmax (h - 1.0f, 0.0f));
    if (hasKeyboardFocus (false))
    {
        g.setColour (theme.colour (ColourRole::borderFocus));
        g.drawRoundedRectangle (outline, 4.0f, 2.0f);
    }
    else
    {
        g.setColour (theme.colour (ColourRole::borderSubtle));
        g.drawRoundedRectangle (outline, 4.0f, 1.0f);
    }

    const auto hollow = dimmed || colour.isTransparent();
    // The ring's side is one pixel less than the disc's and starts half a pixel in, so with its
    // stroke it covers the same square: 0.5 + 5 + 0.5 = 6 when compact.
    const auto drawMarker = [&] (float left, float top, float ringSide, float discSide)
    {
        if (hollow)
        {
            g.setColour (theme.colour (ColourRole::textMuted).withAlpha (0.4f));
            g.drawEllipse (left + 0.5f, top + 0.5f, ringSide, ringSide, 1.0f);
        }
        else
        {
            g.setColour (colour);
            g.fillEllipse (left, top, discSide, discSide);
        }
    };

    float textX, textW;
    if (compact)
    {
        drawMarker (x + 4.0f, y + h / 2.0f - 3.0f, 5.0f, 6.0f);
        const auto available = juce::jmax (0.0f, w - 8.0f);
        textX = x + 4.0f + juce::jmin (available, 10.0f);
        textW = available - juce::jmin (available, 10.0f);
    }
    else
    {
        drawMarker (x + 16.0f, y + h / 2.0f - 5.0f, 9.0f, 10.0f);
        // At 156 wide, 116 is available: the text starts at 34 and the grip spans 124 to 132.
        // Taking 16 off the text's 98 ends it at 116, 8 short of the grip.
        const auto available = juce::jmax (0.0f, w - 40.0f);
        textX = x + 16.0f + juce::jmin (available, 18.0f);
        textW = available - juce::jmin (available, 18.0f);
        if (draggable)
        {
            const auto gripX = textX + textW - 8.0f;
            g.setColour ((hovered || pressed) && ! colour.isTransparent() ? colour : theme.colour (ColourRole::textMuted));
            for (const auto row : { y + h / 2.0f - 4.0f, y + h / 2.0f + 1.0f })
                for (const auto column : { gripX, gripX + 5.0f })
                    g.fillEllipse (column, row, 3.0f, 3.0f);
            textW -= juce::jmin (textW, 16.0f);
        }
    }

    const auto textBox = juce::Rectangle<float> (textX, y, textW, h).toNearestInt();
    drawStyledText (g, TextStyle::button, displayName, textBox,
                    theme.colour (dimmed ? ColourRole::textMuted : ColourRole::textPrimary), juce::Justification::centredLeft);
}
} // namespace varrin::widgets
