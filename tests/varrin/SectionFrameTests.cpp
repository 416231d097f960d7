/*
 * Builds the section widgets without a window, sets their properties and checks the bounds,
 * colours, pixels and input results they give back. The header works out its title and action
 * areas while it paints, so its tests call paintOnce before they read bounds or expect a click to
 * land. Expected text widths are measured with the theme's own font helper, which keeps them right
 * where another font is in use. One test replaces the shared current theme and puts the default
 * back, because whatever runs after it reads the same theme.
 */
#include "tests/varrin/support/ControlTree.h"
#include "tests/varrin/support/HeadlessInput.h"
#include "varrin/theme/Theme.h"
#include "varrin/theme/Typography.h"
#include "varrin/widgets/SectionFrame.h"
#include "varrin/widgets/SectionHeader.h"

#include <gtest/gtest.h>

using namespace varrin;
using namespace varrin::widgets;
using varrin::test::paintOnce;
using varrin::test::left;
using varrin::test::mouseEvent;

namespace
{
// Stands in for the frame's own resized(), so a layout pass is counted and does nothing else.
// Giving the frame a size already adds to the count, which is why a test compares two readings and
// not an absolute number.
struct CountingFrame : SectionFrame
{
    int layouts = 0;
    void resized() override { ++layouts; }
};

int actionTextWidth (const juce::String& text)
{
    juce::GlyphArrangement glyphs;
    glyphs.addLineOfText (fontForStyle (TextStyle::button), text.toUpperCase(), 0.0f, 0.0f);
    // A glyph count of -1 takes the line to its end, and true counts white space too, so the gaps
    // between words belong to the width.
    return (int) std::ceil (glyphs.getBoundingBox (0, -1, true).getWidth());
}
} // namespace

// Padding comes off both sides of each axis, and an axis that runs out stops at zero while the
// origin still moves in. With 200 x 100 and a padding of 60 the width is 200 - 120 = 80, the
// height would be -20 and becomes 0, and the corner stays at 60, 60. A negative padding counts as
// 0.
TEST (SectionFrame, ContentBoundsArePaddedAndNeverNegative)
{
    struct Case
    {
        int w, h, padding;
        juce::Rectangle<int> expected;
    };
    const Case cases[] = {
        { 200, 100, 12, { 12, 12, 176, 76 } },
        { 200, 100, 60, { 60, 60, 80, 0 } },
        { 200, 100, -5, { 0, 0, 200, 100 } },
        { 10, 10, 12, { 12, 12, 0, 0 } },
    };
    for (const auto& c : cases)
    {
        SectionFrame frame;
        frame.setSize (c.w, c.h);
        frame.setPadding (c.padding);
        EXPECT_EQ (frame.getContentBounds(), c.expected) << c.w << " x " << c.h << " padding " << c.padding;
    }
}

TEST (SectionFrame, ANewPaddingLaysTheChildrenOutAgainOnlyWhenItChanges)
{
    CountingFrame frame;
    frame.setSize (100, 100);
    // Read after setSize, because that call lays the frame out too.
    const auto before = frame.layouts;
    // A new frame already has a padding of 12, so this is no change and must not cost a layout
    // pass.
    frame.setPadding (12);
    EXPECT_EQ (frame.layouts, before);
    frame.setPadding (20);
    EXPECT_EQ (frame.layouts, before + 1);
    // The setter stores the clamped value, so the getter gives back 0 and not -3.
    frame.setPadding (-3);
    EXPECT_EQ (frame.getPadding(), 0);
}

TEST (SectionFrame, KeepsItsThemeColoursUntilItIsRestyled)
{
    // Starts from a known theme, since the frame takes its colours from whichever one is current
    // when it is built.
    setCurrentTheme (defaultTheme());
    SectionFrame frame;
    const auto fill = frame.getFillColour();
    EXPECT_EQ (fill, currentTheme().colour (ColourRole::surfaceRaised));
    EXPECT_EQ (frame.getBorderColour(), currentTheme().colour (ColourRole::borderSubtle));

    // Works on a copy of the default theme; nothing changes for the widgets until setCurrentTheme
    // installs it.
    auto other = defaultTheme();
    other.colours[ColourRole::surfaceRaised] = juce::Colours::orange;
    setCurrentTheme (other);
    EXPECT_EQ (frame.getFillColour(), fill) << "a copy, not a live role";
    // Naming the role again looks it up in the theme that is current now, which is how a frame
    // picks up a new theme.
    frame.setFillRole (ColourRole::surfaceRaised);
    EXPECT_EQ (frame.getFillColour(), juce::Colours::orange);
    // Without this the orange surface would stay current for the tests that follow in the same
    // process.
    setCurrentTheme (defaultTheme());

    frame.setCornerRadius (-4.0f);
    EXPECT_EQ (frame.getCornerRadius(), 0.0f);
    frame.setBorderWidth (-1.0f);
    EXPECT_EQ (frame.getBorderWidth(), 0.0f);
    // Both flags start as the opposite of what is expected, so the checks fail if the call leaves
    // them untouched. A click on the bare frame falls through it, while its children still receive
    // theirs.
    bool self = true, children = false;
    frame.getInterceptsMouseClicks (self, children);
    EXPECT_FALSE (self);
    EXPECT_TRUE (children);
}

// An outline needs both a width above zero and a border colour that can be seen. The second case
// has a width of 2 but a fully transparent colour, so the blue fill has to reach the edge.
TEST (SectionFrame, DrawsItsOutlineOnlyWhenItHasAWidthAndAVisibleColour)
{
    struct Case
    {
        float width;
        juce::Colour border;
        bool outlined;
    };
    const Case cases[] = {
        { 0.0f, juce::Colours::red, false },
        { 2.0f, juce::Colours::transparentBlack, false },
        { 1.0f, juce::Colours::red, true },
        { 2.0f, juce::Colours::red, true },
    };
    for (const auto& c : cases)
    {
        SectionFrame frame;
        frame.setSize (40, 30);
        frame.setCornerRadius (0.0f);
        frame.setFillColour (juce::Colours::blue);
        frame.setBorderColour (c.border);
        frame.setBorderWidth (c.width);
        // This pixel is in the middle of the top edge, clear of the corners. The blue fill has no
        // red in it, so a red value above 100 can come only from the outline, and the limit leaves
        // room for a line that covers the pixel partly.
        const auto edge = paintOnce (frame).getPixelAt (20, 0);
        EXPECT_EQ (edge.getRed() > 100, c.outlined) << "width " << c.width << " border " << c.border.toString();
        // The middle of the frame is out of the outline's reach, so the fill must show there in
        // each case, outlined or not.
        EXPECT_GT (paintOnce (frame).getPixelAt (20, 15).getBlue(), 200) << "fill";
    }

    // The image starts out cleared, so an alpha above zero at the end would mean that paintFrame
    // drew something.
    juce::Image image (juce::Image::ARGB, 10, 10, true);
    juce::Graphics g (image);
    paintFrame (g, { 0, 0, 0, 10 }, juce::Colours::blue, juce::Colours::red, 2.0f, 1.0f);
    // The pixel right beside the empty rectangle, where a stroke laid along its edge would spill
    // over.
    EXPECT_EQ (image.getPixelAt (0, 5).getAlpha(), 0) << "a frame without width draws nothing";
}

// The action is right-aligned and takes its text width plus 4, up to half the header; the title
// gets the rest less a gap of 4. Both share a row at the top that is at most 44 high, so a 60 high
// header leaves its lower 16 pixels unused by them.
TEST (SectionHeader, TheActionTakesItsTextWidthButAtMostHalfTheHeader)
{
    struct Case
    {
        int width, height;
        juce::String text;
    };
    const Case cases[] = {
        { 300, 44, "modulation matrix settings and more" },  // wider than half: capped at 150
        { 420, 44, "clear" },
        { 300, 30, "clear" },                                 // a short header draws its row that high
        { 300, 60, "clear" },                                 // a tall one in its top 44 px
    };
    for (const auto& c : cases)
    {
        SectionHeader header;
        header.setSize (c.width, c.height);
        header.setTitle ("Slots");
        header.setTrailingText (c.text);
        paintOnce (header);

        const auto a = juce::jmin (actionTextWidth (c.text) + 4, c.width / 2);
        const auto row = juce::jmin (44, c.height);
        EXPECT_EQ (header.getActionBounds(), juce::Rectangle<int> (c.width - a, 0, a, row)) << c.text;
        EXPECT_EQ (header.getTitleArea(), juce::Rectangle<int> (0, 0, c.width - a - 4, row)) << c.text;
    }

    // Repeats the capped case with plain numbers, so that a slip in the formula above cannot hide:
    // 300 / 2 = 150 for the action, 300 - 150 - 4 = 146 for the title.
    SectionHeader capped;
    capped.setSize (300, 44);
    capped.setTrailingText ("modulation matrix settings and more");
    paintOnce (capped);
    // Stops the test if the font makes the text narrower than the cap, because the fixed numbers
    // below would then describe another case.
    ASSERT_GE (actionTextWidth ("modulation matrix settings and more"), 150);
    EXPECT_EQ (capped.getActionBounds().getX(), 150);
    EXPECT_EQ (capped.getTitleArea().getWidth(), 146);

    // With no trailing text the gap goes as well, and the title gets the whole 300 instead of 296.
    capped.setTrailingText ({});
    paintOnce (capped);
    EXPECT_TRUE (capped.getActionBounds().isEmpty());
    EXPECT_EQ (capped.getTitleArea().getWidth(), 300);
}

// Goes through the states in order: not painted, painted without a callback, then with one. The
// counter must stay at 0 until a callback is set and the press lands on the action.
TEST (SectionHeader, TheActionRunsOnAClickOnItsTextOrOnReturnAndSpace)
{
    SectionHeader header;
    header.setSize (300, 44);
    header.setTrailingText ("clear");
    int runs = 0;

    // before the first paint nothing is hit, and without a callback the text is a plain note
    header.mouseDown (mouseEvent (header, { 290.0f, 20.0f }, left));
    paintOnce (header);
    header.mouseDown (mouseEvent (header, { 290.0f, 20.0f }, left));
    // Returning false leaves the key unconsumed, so a parent component can still make use of it.
    EXPECT_FALSE (header.keyPressed (juce::KeyPress (juce::KeyPress::returnKey)));

    header.onAction = [&runs] { ++runs; };
    // The action ends at the right edge, so x = 20 lies in the title and x = 290 in the action.
    header.mouseDown (mouseEvent (header, { 20.0f, 20.0f }, left));
    EXPECT_EQ (runs, 0) << "a click on the title";
    header.mouseDown (mouseEvent (header, { 290.0f, 20.0f }, left));
    EXPECT_EQ (runs, 1);

    struct Key
    {
        juce::KeyPress key;
        bool runs;
    };
    // Return and Space run the action only when pressed plain. With a modifier they are refused
    // and also left unconsumed.
    const Key keys[] = {
        { juce::KeyPress (juce::KeyPress::returnKey), true },
        { juce::KeyPress (juce::KeyPress::spaceKey), true },
        { juce::KeyPress (juce::KeyPress::returnKey, juce::ModifierKeys::shiftModifier, 0), false },
        { juce::KeyPress (juce::KeyPress::spaceKey, juce::ModifierKeys::ctrlModifier, 0), false },
        { juce::KeyPress (juce::KeyPress::returnKey, juce::ModifierKeys::altModifier, 0), false },
        { juce::KeyPress ('a'), false },
    };
    for (const auto& k : keys)
    {
        // The earlier click already counted one run, so each key is judged by the difference it
        // makes.
        const auto before = runs;
        EXPECT_EQ (header.keyPressed (k.key), k.runs) << k.key.getTextDescription();
        EXPECT_EQ (runs - before, k.runs ? 1 : 0) << k.key.getTextDescription();
    }
}

// The tooltip and the pointing hand belong to the action area and not to the whole header, so both
// change as the pointer moves within the widget.
TEST (SectionHeader, HoveringTheActionShowsItsTooltipAndLeavingClearsIt)
{
    SectionHeader header;
    header.setSize (300, 44);
    header.setTrailingText ("clear");
    header.onAction = [] {};
    header.actionTooltip = "Clears every slot.";
    paintOnce (header);

    header.mouseMove (mouseEvent (header, { 290.0f, 20.0f }, left));
    EXPECT_EQ (header.getTooltip(), "Clears every slot.");
    EXPECT_EQ (header.getMouseCursor(), juce::MouseCursor (juce::MouseCursor::PointingHandCursor));
    header.mouseMove (mouseEvent (header, { 20.0f, 20.0f }, left));
    EXPECT_TRUE (header.getTooltip().isEmpty());
    // Returns to the action first, so that the exit below has a tooltip and a cursor to clear.
    header.mouseMove (mouseEvent (header, { 290.0f, 20.0f }, left));
    header.mouseExit (mouseEvent (header, { 290.0f, 60.0f }, left));
    EXPECT_TRUE (header.getTooltip().isEmpty());
    EXPECT_EQ (header.getMouseCursor(), juce::MouseCursor (juce::MouseCursor::NormalCursor));
}

TEST (SectionTitle, IsDecorationOnlyNoClicksNoKeysNoFocusStop)
{
    SectionTitle title ("Filter");
    title.setSize (300, 44);
    title.setTrailingText ("24 dB");
    paintOnce (title);

    EXPECT_EQ (title.getTitleStyle(), static_cast<int> (TextStyle::dialogTitle));
    EXPECT_EQ (title.getTitleArea().getX(), 4) << "the tick mark sits before the title";
    // Both flags start as true, so a call that wrote nothing would fail the checks.
    bool self = true, children = true;
    title.getInterceptsMouseClicks (self, children);
    EXPECT_FALSE (self);
    EXPECT_FALSE (children);
    EXPECT_FALSE (title.keyPressed (juce::KeyPress (juce::KeyPress::returnKey)));

    // A card of a title, an actionable header and a control: tabbing reaches the two that do
    // something, never the title.
    juce::Component card;
    SectionHeader header;
    header.onAction = [] {};
    juce::TextButton button ("go");
    // The casts give the list a single element type; three different widget pointers would not
    // deduce to one.
    for (auto* c : { static_cast<juce::Component*> (&title), static_cast<juce::Component*> (&header),
                     static_cast<juce::Component*> (&button) })
        card.addAndMakeVisible (c);
    button.setWantsKeyboardFocus (true);
    // The traverser is a temporary, but the list it returns is held by value and can be searched
    // after it is gone.
    const auto stops = card.createKeyboardFocusTraverser()->getAllComponents (&card);
    EXPECT_EQ (std::count (stops.begin(), stops.end(), &title), 0);
    EXPECT_EQ (std::count (stops.begin(), stops.end(), &header), 1);
}
