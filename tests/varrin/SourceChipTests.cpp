/*
 * Checks a chip that can be clicked, activated by key or dragged: the texts it offers, the input
 * that activates it and what it paints in each state. Events are made by hand and passed straight
 * to the handlers, so a press must come before its drag and release, and the later events carry
 * the press position and whether the pointer has moved. Painting is judged by counting pixels near
 * one colour in fixed regions, so small differences in smoothing do not matter.
 */
#include "tests/varrin/support/ControlTree.h"
#include "tests/varrin/support/HeadlessInput.h"
#include "tests/varrin/support/ModulationHooks.h"
#include "varrin/theme/Theme.h"
#include "varrin/widgets/SourceChip.h"

#include <gtest/gtest.h>

using namespace varrin::widgets;
using namespace varrin::test;

namespace
{
const juce::String dragHint = "Drag to a destination, or press Return to choose a modulation destination.";
const juce::String chooseHint = "Choose a modulation source.";
} // namespace

// The lead text is the description if there is one, else the name, followed by a full stop and the
// hint; with neither, the hint stands alone without a stray full stop. Whether the chip is
// draggable decides which hint is used. The title stays the plain name even where the description
// leads the tooltip.
TEST (SourceChip, TooltipLeadsWithTheDescriptionOrNameThenTheHint)
{
    struct Case
    {
        juce::String name, description;
        bool draggable;
        juce::String tooltip;
    };
    const Case cases[] = {
        { "LFO 1", {}, true, "LFO 1. " + dragHint },
        { "LFO 1", "Low-frequency oscillator", true, "Low-frequency oscillator. " + dragHint },
        { {}, {}, true, dragHint },
        { {}, {}, false, chooseHint },
        { "Key", {}, false, "Key. " + chooseHint },
    };
    for (const auto& c : cases)
    {
        // Built with another name, so a text that setSource failed to replace would show up in the
        // comparison.
        SourceChip chip ("key", "placeholder");
        chip.setSource ("key", c.name, c.description, juce::Colours::orange, false);
        chip.setDraggable (c.draggable);
        EXPECT_EQ (chip.getTooltip(), c.tooltip);
        EXPECT_EQ (chip.getHelpText(), c.tooltip);
        EXPECT_EQ (chip.getTitle(), c.name);
    }

    SourceChip chip ("lfo1", "LFO 1");
    EXPECT_EQ (chip.getBounds(), juce::Rectangle<int> (0, 0, 156, 44));
    EXPECT_TRUE (chip.getWantsKeyboardFocus());
    EXPECT_EQ (chip.getMouseCursor(), juce::MouseCursor (juce::MouseCursor::DraggingHandCursor));
    chip.setDraggable (false);
    EXPECT_EQ (chip.getMouseCursor(), juce::MouseCursor (juce::MouseCursor::PointingHandCursor));
}

TEST (SourceChip, ReturnOrSpaceActivatesWhateverTheModifiersAndIsConsumedEvenWithoutAHandler)
{
    SourceChip chip ("lfo1", "LFO 1");
    // Consumed although no handler is set yet, so the key does not travel on to a parent
    // component.
    EXPECT_TRUE (chip.keyPressed (juce::KeyPress (juce::KeyPress::returnKey)));
    int activations = 0;
    chip.setOnActivate ([&] { ++activations; });

    struct Case
    {
        juce::KeyPress key;
        bool consumed;
    };
    const Case cases[] = {
        { juce::KeyPress (juce::KeyPress::returnKey), true },
        { juce::KeyPress (juce::KeyPress::spaceKey), true },
        { juce::KeyPress (juce::KeyPress::spaceKey, juce::ModifierKeys::shiftModifier, 0), true },
        { juce::KeyPress (juce::KeyPress::returnKey, juce::ModifierKeys::ctrlModifier, 0), true },
        { juce::KeyPress (juce::KeyPress::escapeKey), false },
        { juce::KeyPress ('a'), false },
    };
    int expected = 0;
    for (const auto& c : cases)
    {
        EXPECT_EQ (chip.keyPressed (c.key), c.consumed) << c.key.getTextDescription();
        // Consumed keys and activations must go together: four of the six cases are consumed, so
        // four activations are due. The press made before the handler was set does not count.
        expected += c.consumed ? 1 : 0;
    }
    EXPECT_EQ (activations, expected);
}

TEST (SourceChip, AClickActivatesButAPressThatMovedDoesNot)
{
    SourceChip chip ("lfo1", "LFO 1");
    int activations = 0, starts = 0, ends = 0;
    chip.setOnActivate ([&] { ++activations; });
    chip.setDragHandlers ([&] (const juce::String&, juce::Colour) { ++starts; }, [&] { ++ends; });
    const juce::Point<float> at (30.0f, 20.0f);

    chip.mouseDown (mouseEvent (chip, at, left));
    // The release carries no button, repeats the press position and says that the pointer did not
    // move, which makes it a click.
    chip.mouseUp (mouseEvent (chip, at, {}, 1, at, false));
    EXPECT_EQ (activations, 1);

    // Without a drag-and-drop container a drag starts nothing; the moved press still activates nothing.
    chip.mouseDown (mouseEvent (chip, at, left));
    // Moves 12 pixels to the right with the button held and the press position unchanged, as a
    // real drag would report it.
    chip.mouseDrag (mouseEvent (chip, at.translated (12.0f, 0.0f), left, 1, at, true));
    EXPECT_FALSE (chip.isDragging());
    chip.mouseUp (mouseEvent (chip, at.translated (12.0f, 0.0f), {}, 1, at, true));
    EXPECT_EQ (activations, 1);
    // Neither counter can be negative, so a sum of 0 means that no start was reported and no end
    // without a start.
    EXPECT_EQ (starts + ends, 0);

    // a chip that cannot be dragged still activates on a click
    chip.setDraggable (false);
    chip.mouseDown (mouseEvent (chip, at, left));
    chip.mouseUp (mouseEvent (chip, at, {}, 1, at, false));
    EXPECT_EQ (activations, 2);
}

TEST (SourceChip, DimmedOrUncolouredChipsDrawAHollowRingAndCompactOnesNoGrip)
{
    const juce::Colour orange (255, 122, 25);
    // Counts pixels close to orange (255, 122, 25): red and green within 30, blue below 70. That
    // admits slightly blended edge pixels, such as (250, 140, 60), but not greys or a faded
    // orange.
    const auto countOrange = [orange] (const juce::Image& image)
    {
        int n = 0;
        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
            {
                const auto c = image.getPixelAt (x, y);
                n += std::abs (c.getRed() - orange.getRed()) < 30 && std::abs (c.getGreen() - orange.getGreen()) < 30
                             && c.getBlue() < 70 ? 1 : 0;
            }
        return n;
    };

    struct Case
    {
        const char* what;
        juce::Colour colour;
        bool dimmed, compact, hovered;
        bool disc, grip; // orange pixels at the marker, at the grip
    };
    // The filled disc needs a visible colour and a chip that is not dimmed; hovering plays no part
    // in it. The orange grip needs the pointer over the chip, a visible colour and the full
    // layout, and dimming does not take it away.
    const Case cases[] = {
        { "coloured", orange, false, false, false, true, false },
        { "coloured and hovered: the grip takes the colour", orange, false, false, true, true, true },
        { "dimmed", orange, true, false, false, false, false },
        { "dimmed and hovered: only the grip", orange, true, false, true, false, true },
        { "transparent", juce::Colours::transparentBlack, false, false, true, false, false },
        { "compact and hovered: no grip", orange, false, true, true, true, false },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        SourceChip chip ("lfo1", "LFO 1");
        chip.setSource ("lfo1", "LFO 1", {}, c.colour, c.dimmed);
        chip.setCompact (c.compact);
        // The chip is not on screen, so the hover state has to be entered by sending the event.
        if (c.hovered)
            chip.mouseEnter (mouseEvent (chip, { 1.0f, 1.0f }));
        const auto image = paintOnce (chip);
        // The compact layout puts a smaller marker further left, so it is looked for in a 10 x 10
        // region instead of the 14 x 14 one.
        const auto marker = image.getClippedImage (c.compact ? juce::Rectangle<int> (2, 18, 10, 10) : juce::Rectangle<int> (14, 15, 14, 14));
        const auto grip = image.getClippedImage ({ 100, 14, 40, 16 });
        // A disc fills far more than 10 of the region's pixels, while the limit forgives a few
        // stray ones where just a ring is drawn.
        EXPECT_EQ (countOrange (marker) > 10, c.disc);
        EXPECT_EQ (countOrange (grip) > 4, c.grip);
    }
}
