/*
 * Exercises the draggable number field: scrubbing, reset, modulation badge, typed entry, context
 * menu, drag and drop, MIDI learn and tooltips. Where a parameter matters, the field is attached
 * to the fixture's ControlTree, which holds the values and counts writes and gesture begins and
 * ends, so tests can check both the result and how the host would see it. Set-up writes are
 * followed by resetCounts to keep them out of those counts. Badge text and badge layout are static
 * functions and are tested without a field, then once more through a painted one.
 */
#include "tests/varrin/support/ControlTree.h"
#include "tests/varrin/support/HeadlessInput.h"
#include "tests/varrin/support/ModulationHooks.h"
#include "varrin/theme/Typography.h"
#include "varrin/widgets/ModulationMenu.h"
#include "varrin/widgets/ScrubField.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace varrin::widgets;
using namespace varrin::test;

namespace
{
// The middle dot and the minus sign are written as UTF-8 bytes, and juce::String's plain const
// char* constructor expects ASCII.
juce::String utf8 (const char* text)
{
    return juce::String::fromUTF8 (text);
}

// Badge widths are measured with the font the field draws with, never hard-coded.
int badgeNeeds (const juce::String& text)
{
    // The text is measured in capitals, as small caps are drawn, and rounded up so that no
    // fraction of a pixel is lost. The 18 px are the badge's room around the text.
    return (int) std::ceil (varrin::fontForStyle (varrin::TextStyle::smallCaps).getStringWidthFloat (text.toUpperCase())) + 18;
}

// GoogleTest builds a new fixture for each test, so values and counts never carry over. Fields are
// locals of the test body and are destroyed before the processor they are attached to.
class ScrubFieldTest : public ::testing::Test
{
protected:
    ControlTree processor;

    // Drags the field up through the given steps from its centre; returns the value change.
    double scrub (ScrubField& field, std::initializer_list<float> stepsUp, juce::ModifierKeys mods = left)
    {
        const auto before = field.getValue();
        const auto start = field.getLocalBounds().getCentre().toFloat();
        field.mouseDown (mouseEvent (field, start, mods));
        auto y = start.y;
        for (const auto step : stepsUp)
        {
            // Component y grows downwards, so moving up subtracts.
            y -= step;
            field.mouseDrag (mouseEvent (field, { start.x, y }, mods, 1, start, true));
        }
        // The release comes at the last drag position, adding no movement, and with the mouse
        // buttons already taken out of the modifiers.
        field.mouseUp (mouseEvent (field, { start.x, y }, mods.withoutMouseButtons(), 1, start, true));
        return field.getValue() - before;
    }
};
} // namespace

TEST_F (ScrubFieldTest, SizeKindsGiveTheirSizes)
{
    struct Case
    {
        int kind, w, h;
    };
    // Kinds 0 and 2 share a size and kind 3 is twice as high. Unknown kinds, here 4 and -1, fall
    // back to the 148 x 22 of kind 1.
    const Case cases[] = { { 0, 96, 22 }, { 1, 148, 22 }, { 2, 96, 22 }, { 3, 96, 44 }, { 4, 148, 22 }, { -1, 148, 22 } };
    for (const auto& c : cases)
    {
        ScrubField field (c.kind, false);
        EXPECT_EQ (field.getBounds(), juce::Rectangle<int> (0, 0, c.w, c.h)) << "kind " << c.kind;
        EXPECT_EQ (ScrubField::preferredSize (c.kind), juce::Rectangle<int> (0, 0, c.w, c.h)) << "kind " << c.kind;
    }
}

TEST_F (ScrubFieldTest, ScrubbingIsAVelocityDragUpwardsTenTimesFinerWithShift)
{
    ScrubField field (1, false);
    field.attach (processor.state, "level");

    // Starting from 0.5 leaves room to move both ways, so neither end of the range cuts a result
    // short.
    const auto reset = [&]
    {
        processor.setValue ("level", 0.5f);
        processor.resetCounts();
    };

    // the same 60 px: in twenty slow steps, and in two fast ones
    reset();
    const auto slow = scrub (field, { 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3 });
    EXPECT_EQ (processor.counts ("level").begins, 1);
    EXPECT_EQ (processor.counts ("level").ends, 1);
    // A write outside a begin and end pair could not be grouped by the host into one automation
    // move.
    EXPECT_EQ (processor.counts ("level").writesOutsideGesture, 0);
    reset();
    const auto fast = scrub (field, { 30, 30 });
    EXPECT_GT (slow, 0.0);
    // Both drags cover 60 px, so a plain distance-based drag would give a ratio of 1.
    EXPECT_GT (fast, 5.0 * slow) << "the change per pixel grows with the pointer's speed";

    reset();
    const auto down = scrub (field, { -30, -30 });
    EXPECT_NEAR (down, -fast, 1e-6);

    reset();
    const auto fine = scrub (field, { 30, 30 }, with (left, juce::ModifierKeys::shiftModifier));
    EXPECT_NEAR (fine, fast / 10.0, 1e-6);

    // Shift is read at every event: pressed for the second step only
    reset();
    const auto start = field.getLocalBounds().getCentre().toFloat();
    field.mouseDown (mouseEvent (field, start, left));
    field.mouseDrag (mouseEvent (field, start.translated (0, -30), left, 1, start, true));
    field.mouseDrag (mouseEvent (field, start.translated (0, -60), with (left, juce::ModifierKeys::shiftModifier), 1, start, true));
    field.mouseUp (mouseEvent (field, start.translated (0, -60), {}, 1, start, true));
    // The first 30 px count in full, half of the fast drag, and the second at a tenth: fast / 2 +
    // fast / 20 = 0.55 x fast. Reading Shift only at the press would give the whole of fast.
    EXPECT_NEAR (field.getValue() - 0.5, fast / 2.0 + fast / 20.0, 1e-6);

    // no modifier switches the scrub to an absolute drag
    reset();
    EXPECT_NEAR (scrub (field, { 30, 30 }, with (left, juce::ModifierKeys::ctrlModifier)), fast, 1e-6);
}

TEST_F (ScrubFieldTest, AltPressResetsInOneGestureWithoutADrag)
{
    ScrubField field (1, false);
    field.attach (processor.state, "semi");
    processor.setValue ("semi", 12.0f);
    processor.resetCounts();
    // The 60 px of movement after the Alt press must be ignored, or the value would leave the
    // default of 0 again.
    scrub (field, { 30, 30 }, with (left, juce::ModifierKeys::altModifier));
    EXPECT_NEAR (processor.value ("semi"), 0.0f, 1e-6);
    const auto n = processor.counts ("semi");
    EXPECT_EQ (n.begins, 1);
    EXPECT_EQ (n.ends, 1);
    EXPECT_EQ (n.writesOutsideGesture, 0);
}

//==============================================================================
TEST_F (ScrubFieldTest, BadgeTextShortensTheModulationDescription)
{
    struct Case
    {
        juce::String description, badge;
    };
    // Text up to the word modulating: is skipped in either case of letters, and without that word
    // the badge is empty. Source names are shortened, the dots and the space before the percent
    // sign go, and several sources are joined with a space: LFO 1 at +35 % with Velocity at -10 %
    // becomes LFO +35% VEL -10%. Key has no shorter form.
    const Case cases[] = {
        { utf8 ("Modulating: Velocity \xc2\xb7 +35 %"), "VEL +35%" },
        { utf8 ("Modulating: Mod wheel \xc2\xb7 -12 %"), "MW -12%" },
        { utf8 ("Modulating: Aftertouch \xc2\xb7 +100 %"), "AT +100%" },
        { utf8 ("Modulating: DCW env osc 1 \xc2\xb7 +5 %"), "DCW1 +5%" },
        { utf8 ("Modulating: DCW env osc 2 \xc2\xb7 +5 %"), "DCW2 +5%" },
        { utf8 ("Modulating: LFO 1 \xc2\xb7 +35 % \xc2\xb7 Velocity \xc2\xb7 -10 %"), "LFO +35% VEL -10%" },
        { utf8 ("Cutoff\nmodulating:   Key \xc2\xb7 +20 %  "), "Key +20%" },
        { "Modulating:", "" },
        { "Cutoff follows the key", "" },
        { "", "" },
        { "Modulating: velocity", "velocity" }, // names are replaced case-sensitively
    };
    for (const auto& c : cases)
        EXPECT_EQ (ScrubField::shortModulationText (c.description), c.badge) << c.description;
}

TEST_F (ScrubFieldTest, BadgeFallsBackFromFullTextToFirstWordToADotToNothing)
{
    const juce::String text ("VEL +35%");
    const auto full = badgeNeeds (text), word = badgeNeeds ("VEL");
    // Makes the table below valid: since the full text is wider, a span of full - 1 still has room
    // for the first word.
    ASSERT_GT (full, word);

    struct Case
    {
        int w, h;
        ScrubField::Badge::Kind kind;
        int badgeW;
    };
    // The full text is used when it fits exactly or better. One pixel less gives the first word,
    // in a badge at least 32 px wide; under 32 px it becomes a 14 px dot, and under 14 px in
    // either direction there is no badge.
    const Case cases[] = {
        { full + 20, 22, ScrubField::Badge::full, full },
        { full, 22, ScrubField::Badge::full, full },
        { full - 1, 22, ScrubField::Badge::firstWord, juce::jmax (word, 32) },
        { juce::jmax (word, 32), 22, ScrubField::Badge::firstWord, juce::jmax (word, 32) },
        { 31, 22, ScrubField::Badge::dot, 14 },
        { 14, 22, ScrubField::Badge::dot, 14 },
        { 13, 22, ScrubField::Badge::none, 0 },
        { 100, 13, ScrubField::Badge::none, 0 },
        { 100, 14, ScrubField::Badge::full, full },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE ("span " + std::to_string (c.w) + " x " + std::to_string (c.h));
        const juce::Rectangle<int> span (10, 5, c.w, c.h);
        const auto badge = ScrubField::badgeLayout (text, span);
        EXPECT_EQ (badge.kind, c.kind);
        // Without a badge there are no bounds to check.
        if (c.kind == ScrubField::Badge::none)
            continue;
        // One pixel of tolerance in the centre check covers integer rounding when span and badge
        // differ by an odd width.
        EXPECT_EQ (badge.bounds.getWidth(), c.badgeW);
        // centred in the span, on a strip of at most 16 px centred vertically
        EXPECT_LE (std::abs (badge.bounds.getCentreX() - span.getCentreX()), 1);
        // At height 22 the strip is 16 px high and starts (22 - 16) / 2 = 3 px down, at y 8. At
        // height 14 it is 14 px high, and the jmax keeps the start at the span's top, y 5, instead
        // of above it.
        const auto strip = juce::jlimit (0, 16, c.h);
        const auto stripY = span.getY() + juce::jmax ((c.h - 16) / 2, 0);
        if (c.kind == ScrubField::Badge::dot)
            EXPECT_EQ (badge.bounds.getHeight(), 14);
        else
        {
            EXPECT_EQ (badge.bounds.getY(), stripY);
            EXPECT_EQ (badge.bounds.getHeight(), strip);
        }
    }
    // Empty text gives a dot even with plenty of room, so a caller that wants no badge has to
    // decide that itself.
    EXPECT_EQ (ScrubField::badgeLayout ({}, { 0, 0, 200, 22 }).kind, ScrubField::Badge::dot);
}

TEST_F (ScrubFieldTest, ValueTextGetsThePlusOfABipolarFieldAndItsUnit)
{
    struct Case
    {
        bool bipolar;
        double value;
        juce::String unit;
        std::function<juce::String (double)> formatter;
        juce::String expected;
    };
    // The plus appears for a positive value of a bipolar field, not for zero. Neither plus nor
    // unit is added twice: a formatter that already returns +3 st or 50% is shown unchanged.
    // Without a formatter the value has two decimals.
    const Case cases[] = {
        { true, 3.0, "st", {}, "+3.00 st" },
        { true, 0.0, "st", {}, "0.00 st" },
        { true, -3.0, "st", {}, "-3.00 st" },
        { false, 3.0, "st", {}, "3.00 st" },
        { true, 3.0, "", {}, "+3.00" },
        { true, 3.0, "st", [] (double v) { return "+" + juce::String ((int) v) + " st"; }, "+3 st" },
        { false, 50.0, "%", [] (double v) { return juce::String ((int) v) + "%"; }, "50%" },
    };
    for (const auto& c : cases)
    {
        ScrubField field (1, c.bipolar);
        // The range is set before the value so that -3 and 50 are inside it and are not clamped.
        field.setRange (-24.0, 100.0);
        field.setValue (c.value);
        field.setUnitSuffix (c.unit);
        field.setValueFormatter (c.formatter);
        EXPECT_EQ (field.displayedValueText(), c.expected);
    }
}

TEST_F (ScrubFieldTest, TheBadgeSitsInTheFreeSpanOfItsLayout)
{
    const auto velocity = utf8 ("Modulating: Velocity \xc2\xb7 +35 %");
    // Builds a field showing 7.00 st in the given layout. Only the width is changed, so the height
    // stays that of the kind.
    const auto make = [&] (int kind, int width, juce::String caption, juce::String modulation)
    {
        auto field = std::make_unique<ScrubField> (kind, false);
        field->setRange (-24.0, 24.0);
        field->setValue (7.0);
        field->setUnitSuffix ("st");
        field->setLabel (caption);
        field->setSize (width, field->getHeight());
        field->setModulationTooltipProvider ([modulation] { return modulation; }, {});
        // The field is painted once before it is returned, so the badge area read afterwards
        // belongs to this width, caption and modulation text.
        paintOnce (*field);
        return field;
    };

    // wide: the whole text between caption and value
    auto wide = make (1, 300, "Coarse", velocity);
    const auto badge = wide->getBadgeArea();
    ASSERT_FALSE (badge.isEmpty());
    EXPECT_EQ (badge.getWidth(), badgeNeeds ("VEL +35%"));
    // The caption starts 8 px from the left and is drawn in capitals. The value ends 8 px from the
    // right, at 300 - 8 = 292. The badge keeps 4 px from both, and the extra 1.0 in the checks
    // allows for rounding to whole pixels.
    const auto captionEnd = 8.0f + varrin::fontForStyle (varrin::TextStyle::button).getStringWidthFloat ("COARSE");
    const auto valueLeft = 292.0f - varrin::fontForStyle (varrin::TextStyle::value).getStringWidthFloat (wide->displayedValueText());
    EXPECT_GE ((float) badge.getX(), captionEnd + 4.0f - 1.0f);
    EXPECT_LE ((float) badge.getRight(), valueLeft - 4.0f + 1.0f);

    // a caption that fills a narrow field leaves no room at all
    EXPECT_TRUE (make (2, 96, "Coarse", velocity)->getBadgeArea().isEmpty());
    // the caption-on-top layout never shows a badge
    EXPECT_TRUE (make (3, 300, "Semi", velocity)->getBadgeArea().isEmpty());
    // a text that names no routed source shows none, but the tooltip still carries it
    auto unrouted = make (1, 300, "Coarse", "Cutoff follows the key");
    EXPECT_TRUE (unrouted->getBadgeArea().isEmpty());
    // The click hint is added to the provider's text even when no badge is shown.
    EXPECT_EQ (unrouted->getTooltip(), "Cutoff follows the key  -  click badge or right-click for depth");
    // the frame-only kind measures its span against the value it does not draw
    EXPECT_FALSE (make (9, 148, {}, velocity)->getBadgeArea().isEmpty());
}

//==============================================================================
TEST_F (ScrubFieldTest, InlineEntryOpensWithTheShownTextAndCommitsOnceInOneGesture)
{
    ScrubField field (1, false);
    field.attach (processor.state, "semi");
    processor.setValue ("semi", 1.5f);
    field.setValueFormatter ([] (double v) { return juce::String (v, 1) + " semitones"; });

    // Editing is opened by a double-click event sent straight to the field; the 2 is its click
    // count.
    field.mouseDoubleClick (mouseEvent (field, { 40.0f, 11.0f }, {}, 2));
    ASSERT_TRUE (field.isEditing());
    auto* editor = field.getInlineEditor();
    ASSERT_NE (editor, nullptr);
    EXPECT_EQ (editor->getText(), "1.5 semitones") << "the editor starts from the text the field shows";
    // The editor is inset by 8 px at the sides and 2 px above and below: 148 - 16 = 132 and 22 - 4
    // = 18. The check after the resize shows that it follows the field.
    EXPECT_EQ (editor->getBounds(), juce::Rectangle<int> (8, 2, 132, 18));

    field.setSize (200, 30);
    EXPECT_EQ (editor->getBounds(), juce::Rectangle<int> (8, 2, 184, 26));

    // a second double-click while editing does nothing
    field.mouseDoubleClick (mouseEvent (field, { 40.0f, 11.0f }, {}, 2));
    EXPECT_EQ (field.getInlineEditor(), editor);

    processor.resetCounts();
    // This is the typographic minus sign, U+2212, which must be read like a hyphen, and the unit
    // after the number is ignored. The literal is split because the 7 would otherwise be taken as
    // another digit of the hex escape.
    editor->setText (utf8 ("\xe2\x88\x92" "7 st"));
    // Return closes the editor, so its focus callback is copied first. Calling the copy afterwards
    // plays a focus loss that arrives late, which must not commit a second time; the single write
    // counted below proves it.
    const auto lateFocusLoss = editor->onFocusLost;
    editor->onReturnKey();
    lateFocusLoss();
    EXPECT_FALSE (field.isEditing());
    EXPECT_EQ (field.getInlineEditor(), nullptr);
    EXPECT_NEAR (processor.value ("semi"), -7.0f, 1e-6);
    const auto n = processor.counts ("semi");
    EXPECT_EQ (n.writes, 1);
    EXPECT_EQ (n.begins, 1);
    EXPECT_EQ (n.ends, 1);

    // Escape and the focus loss after it change nothing
    field.enterEditMode();
    field.getInlineEditor()->setText ("3");
    const auto afterEscape = field.getInlineEditor()->onFocusLost;
    field.getInlineEditor()->onEscapeKey();
    afterEscape();
    EXPECT_FALSE (field.isEditing());
    EXPECT_NEAR (processor.value ("semi"), -7.0f, 1e-6);

    field.setUnitSuffix ("st");
    // The comma operator runs enterEditMode first, so the editor exists when its text is read. The
    // unit is added here because the formatter's text does not already end in st.
    EXPECT_EQ ((field.enterEditMode(), field.getInlineEditor()->getText()), "-7.0 semitones st");
}

TEST_F (ScrubFieldTest, ContextMenuIsTheKnobsWithoutAnExtensionAndResultsOnlyCallTheHooks)
{
    ScrubField field (1, false);
    field.attach (processor.state, "semi");
    int chosen = 0, cleared = 0;
    // The handler gets the source's position counted from 1, while its menu id is 100 higher:
    // Velocity is 1 and 101, Key is 2 and 102.
    field.setModulationSources ({ "Velocity", "Key" }, [&] (int i) { chosen = i; });
    field.setModulationTooltipProvider ([] { return juce::String ("Modulating: Key"); }, [&] { ++cleared; });
    // The depth, matrix and MIDI hooks are installed before the menu is built, because the
    // expected list contains their entries.
    field.setDepthHandlers ([] { return -0.35f; }, [] {}, [] (float) {}, [] {});
    field.setRevealInMatrixHandler ([] {});
    field.setMidiLearnHandler ([] {});

    const std::vector<juce::String> expected { "# Modulating: Key",
                                               "300 [custom]",
                                               "---",
                                               "> Modulate from (101 Velocity, 102 Key)",
                                               "8 Remove modulation",
                                               "---",
                                               "2 MIDI learn",
                                               "3 Reset to default",
                                               "4 Copy value",
                                               "5 Paste value",
                                               "6 Enter value...",
                                               "---",
                                               "7 Reveal in matrix" };
    EXPECT_EQ (describeMenu (field.buildContextMenu()), expected);
    field.setMidiLearnArmed (true);
    // Index 6 is the MIDI learn entry in the list above. Arming changes its text but keeps id 2,
    // so the same result both starts and cancels learning.
    EXPECT_EQ (describeMenu (field.buildContextMenu())[6], "2 Cancel MIDI learn");

    field.handleMenuResult (102);
    EXPECT_EQ (chosen, 2);
    // Removal goes to the second callback given to setModulationTooltipProvider.
    field.handleMenuResult (menu_item::removeModulation);
    EXPECT_EQ (cleared, 1);

    processor.setValue ("semi", 5.0f);
    processor.resetCounts();
    // Resetting from the menu must be one complete gesture, like the Alt press.
    field.handleMenuResult (menu_item::resetToDefault);
    EXPECT_NEAR (processor.value ("semi"), 0.0f, 1e-6);
    EXPECT_EQ (processor.counts ("semi").begins, 1);
    EXPECT_EQ (processor.counts ("semi").ends, 1);

    field.handleMenuResult (menu_item::enterValue);
    EXPECT_TRUE (field.isEditing());
}

TEST_F (ScrubFieldTest, DropsReachTheHandlerWithTheSourceId)
{
    ScrubField field (1, false);
    juce::Label source;
    // The label merely serves as the component a drag comes from; the field decides by the
    // description in d.
    const auto details = [&] (juce::var d) { return juce::DragAndDropTarget::SourceDetails (d, &source, {}); };

    // A field takes no drags until it is made modulatable.
    EXPECT_FALSE (field.isInterestedInDragSource (details ("velocity")));
    field.setModulatable (true);
    EXPECT_TRUE (field.isInterestedInDragSource (details ("velocity")));
    // Source names are matched case-sensitively, and 0 is not a source id.
    EXPECT_FALSE (field.isInterestedInDragSource (details ("Velocity")));
    EXPECT_FALSE (field.isInterestedInDragSource (details (0)));

    // without a handler a drop only clears the drag-over mark
    field.itemDragEnter (details ("key"));
    EXPECT_TRUE (field.isDragOver());
    field.itemDropped (details ("key"));
    EXPECT_FALSE (field.isDragOver());

    std::vector<int> dropped;
    field.setSourceDropHandler ([&] (int id) { dropped.push_back (id); });
    field.itemDropped (details ("key"));
    field.itemDropped (details (4));
    field.itemDropped (details ("noise"));
    // A source may arrive by name or by number: key is turned into id 2 and 4 is passed on as it
    // is. The unknown name noise never reaches the handler.
    EXPECT_EQ (dropped, (std::vector<int> { 2, 4 }));
}

TEST_F (ScrubFieldTest, TheBlinkTimerRunsOnlyWhileMidiLearnIsArmed)
{
    ScrubField field (1, false);
    EXPECT_FALSE (field.isBlinking());
    field.setMidiLearnArmed (true);
    EXPECT_TRUE (field.isBlinking());
    field.setMidiLearnArmed (false);
    EXPECT_FALSE (field.isBlinking());
    // Disarming a field that is not armed must not start the timer.
    field.setMidiLearnArmed (false);
    EXPECT_FALSE (field.isBlinking());
}

TEST_F (ScrubFieldTest, RebindingNeverWritesTheNewParametersValueIntoTheOldOne)
{
    processor.setValue ("semi", 12.0f);
    processor.setValue ("detune", -0.5f);
    ScrubField field (1, true);
    field.attach (processor.state, "semi");
    processor.resetCounts();
    // While rebinding, the field takes on detune's -0.5. If it were still tied to semi at that
    // moment, -0.5 would overwrite the 12, so the old parameter must see no write at all.
    field.attach (processor.state, "detune");
    EXPECT_NEAR (processor.value ("semi"), 12.0f, 1e-6);
    EXPECT_EQ (processor.counts ("semi").writes, 0);
    EXPECT_NEAR (field.getValue(), -0.5, 1e-6);
}

TEST_F (ScrubFieldTest, TooltipAndTitleComposeFromTheOwnersTexts)
{
    ScrubField field (1, false);
    field.setLabel ("Semi");
    EXPECT_EQ (field.getTitle(), "Semi");
    // An explicit accessible title overrides the label. A label set meanwhile is still remembered,
    // so clearing the title brings up Coarse and not the earlier Semi.
    field.setAccessibleTitle ("Oscillator 1 semitones");
    EXPECT_EQ (field.getTitle(), "Oscillator 1 semitones");
    field.setLabel ("Coarse");
    EXPECT_EQ (field.getTitle(), "Oscillator 1 semitones");
    field.setAccessibleTitle ({});
    EXPECT_EQ (field.getTitle(), "Coarse");

    field.setBaseTooltip ("Coarse tune");
    EXPECT_EQ (field.getTooltip(), "Coarse tune");
    field.setModulationTooltipProvider ([] { return juce::String ("Modulating: Key"); }, {});
    // The base text and the modulation text are joined by a line break. With an empty base,
    // checked next, the break goes too, so the tooltip does not start with a blank line.
    EXPECT_EQ (field.getTooltip(), "Coarse tune\nModulating: Key  -  click badge or right-click for depth");
    field.setBaseTooltip ({});
    EXPECT_EQ (field.getTooltip(), "Modulating: Key  -  click badge or right-click for depth");
}
