/*
 * Checks a toggle tab and an empty-state placeholder without a window, by painting them into
 * images and by reading their computed layout. Tab's pixels are compared with a directly painted
 * surface recipe or with theme roles, so the painting tests set the default theme first.
 * EmptyState's geometry is compared as exact rectangles, and its icon callback records what it is
 * handed during a paint.
 */
#include "tests/varrin/support/ControlTree.h"
#include "tests/varrin/support/HeadlessInput.h"
#include "varrin/theme/Surfaces.h"
#include "varrin/theme/Theme.h"
#include "varrin/widgets/EmptyState.h"
#include "varrin/widgets/Tab.h"

#include <gtest/gtest.h>

using namespace varrin;
using namespace varrin::widgets;
using varrin::test::paintOnce;
using varrin::test::pumpUntil;

namespace
{
// Sums the differences of red, green and blue, giving 0 to 765; alpha is ignored. For example
// (200, 245, 0) and (190, 245, 10) are 20 apart.
int colourDistance (juce::Colour a, juce::Colour b)
{
    return std::abs (a.getRed() - b.getRed()) + std::abs (a.getGreen() - b.getGreen()) + std::abs (a.getBlue() - b.getBlue());
}
} // namespace

// No size is set here, so 96 x 44 has to come from the constructor.
TEST (Tab, IsAToggleOfItsOwnSize)
{
    Tab tab ("Sound");
    EXPECT_EQ (tab.getWidth(), 96);
    EXPECT_EQ (tab.getHeight(), 44);
    EXPECT_EQ (tab.getTitle(), "Sound");
    EXPECT_TRUE (tab.getWantsKeyboardFocus());
    tab.triggerClick();
    // triggerClick only posts the click as a message, so the toggle state changes once the message
    // loop has been pumped.
    ASSERT_TRUE (pumpUntil ([&] { return tab.getToggleState(); }));
}

TEST (Tab, TheTopBarAndOutlineFollowVariantAndState)
{
    setCurrentTheme (defaultTheme());
    const auto& theme = currentTheme();
    Tab tab ("Panic");
    tab.setSize (96, 44);

    // off, not hovered: the surface recipe alone at the edges
    juce::Image surface (juce::Image::ARGB, 96, 44, true);
    {
        juce::Graphics g (surface);
        paintSurface (g, juce::Rectangle<float> (0.0f, 0.0f, 96.0f, 44.0f), SurfaceRole::controlToggle, 2.0f);
    }
    // The same recipe with the same radius is painted into both images, so the edge pixels must be
    // equal exactly, not just close.
    auto off = paintOnce (tab);
    for (const auto& p : { juce::Point<int> (48, 0), juce::Point<int> (0, 22), juce::Point<int> (48, 43) })
        EXPECT_EQ (off.getPixelAt (p.x, p.y), surface.getPixelAt (p.x, p.y)) << "no outline of its own at " << p.toString();

    tab.setToggleState (true, juce::dontSendNotification);
    // The bar is sampled one row below the top edge. A distance under 30 counts as the bar's
    // colour and one over 60, further down, as its absence, which leaves a clear gap between the
    // two.
    EXPECT_LT (colourDistance (paintOnce (tab).getPixelAt (48, 1), theme.colour (ColourRole::accentPrimary)), 30);

    // The tab is still on here, so only the variant can turn the bar from the accent to the error
    // colour.
    tab.setVariant (Tab::danger);
    EXPECT_LT (colourDistance (paintOnce (tab).getPixelAt (48, 1), theme.colour (ColourRole::semanticError)), 30);
    tab.setToggleState (false, juce::dontSendNotification);
    EXPECT_GT (colourDistance (paintOnce (tab).getPixelAt (48, 1), theme.colour (ColourRole::semanticError)), 60)
        << "a danger tab that is off has no bar";
}

TEST (EmptyState, CentresAColumnOfAtMost312Px)
{
    struct Case
    {
        int w, h;
        bool icon;
        juce::String message;
        juce::Rectangle<int> column, icon_, title, messageArea;
    };
    // Content is centred both ways while it fits: at 600 x 100 the column starts at (600 - 312) /
    // 2 = 144 and the 22 px title at (100 - 22) / 2 = 39. With icon and message, 32 + 12 + 22 + 4
    // + 22 = 92 px start at (200 - 92) / 2 = 54. At 60 px high, icon and gap take 44, leaving 16
    // for the title and none for the message.
    const Case cases[] = {
        // narrow: the column is the whole width from the left edge
        { 200, 100, false, {}, { 0, 39, 200, 22 }, {}, { 0, 39, 200, 22 }, {} },
        // wide: a 312 px column in the middle
        { 600, 100, false, {}, { 144, 39, 312, 22 }, {}, { 144, 39, 312, 22 }, {} },
        // icon, gap 12, title, gap 4, one line of message: 92 px of content
        { 400, 200, true, "Nothing here.", { 44, 54, 312, 92 }, { 184, 54, 32, 32 }, { 44, 98, 312, 22 }, { 44, 124, 312, 22 } },
        // lower than its content: starts at the top and gives up the message first
        { 400, 60, true, "Nothing here.", { 44, 0, 312, 60 }, { 184, 0, 32, 32 }, { 44, 44, 312, 16 }, { 44, 60, 312, 0 } },
        { 400, 20, true, "Nothing here.", { 44, 0, 312, 20 }, { 184, 0, 32, 20 }, { 44, 20, 312, 0 }, { 44, 20, 312, 0 } },
    };
    for (const auto& c : cases)
    {
        EmptyState e;
        e.setSize (c.w, c.h);
        e.setTitle ("No presets");
        e.setMessage (c.message);
        // The callback draws nothing; having one set is what reserves the icon's area.
        if (c.icon)
            e.setIcon ([] (juce::Graphics&, const juce::Rectangle<float>&, juce::Colour) {});
        const auto l = e.layout();
        const auto label = juce::String (c.w) + " x " + juce::String (c.h);
        // Comparing as text makes a failure print the position and size of both rectangles.
        EXPECT_EQ (l.column.toString(), c.column.toString()) << label;
        EXPECT_EQ (l.icon.toString(), c.icon_.toString()) << label;
        EXPECT_EQ (l.title.toString(), c.title.toString()) << label;
        EXPECT_EQ (l.message.toString(), c.messageArea.toString()) << label;
    }
}

TEST (EmptyState, AMessageReservesWholeLinesUpToThree)
{
    EmptyState e;
    // Without a message no height is reserved; with one, each line takes 22 px, so three lines
    // give the 66 below. A width of 0 gives 0 even when there is text.
    EXPECT_EQ (e.messageHeight (312), 0);
    e.setMessage ("Nothing here.");
    EXPECT_EQ (e.messageHeight (312), 22);
    EXPECT_EQ (e.messageHeight (0), 0);
    juce::String longText;
    for (int i = 0; i < 60; ++i)
        longText << "nothing matches ";
    e.setMessage (longText);
    EXPECT_EQ (e.messageHeight (312), 66) << "never more than three lines";
    // The limit applies to the space only: the description still holds the full text.
    EXPECT_EQ (e.getDescription(), longText);

    e.setTitle ("Empty");
    EXPECT_EQ (e.getTitle(), "Empty");
    // Both flags start as the opposite of what is expected, so the checks below cannot pass on the
    // initial values.
    bool self = true, children = false;
    e.getInterceptsMouseClicks (self, children);
    // The placeholder lets clicks through itself but still passes them to child components.
    EXPECT_FALSE (self);
    EXPECT_TRUE (children);
    EXPECT_FALSE (e.isOpaque());
}

TEST (EmptyState, TheIconIsPaintedInItsAreaInTheMutedColour)
{
    setCurrentTheme (defaultTheme());
    EmptyState e;
    e.setSize (400, 200);
    juce::Rectangle<float> area;
    juce::Colour colour;
    e.setIcon ([&] (juce::Graphics&, const juce::Rectangle<float>& a, juce::Colour c)
    {
        area = a;
        colour = c;
    });
    // The callback runs during painting, so area and colour hold their initial values until this
    // call.
    paintOnce (e);
    EXPECT_EQ (area, e.layout().icon.toFloat());
    // The alpha is multiplied, not replaced: an opaque muted colour ends at 0.62 x 255, about 158.
    EXPECT_EQ (colour, currentTheme().colour (ColourRole::textMuted).withMultipliedAlpha (0.62f));
}
