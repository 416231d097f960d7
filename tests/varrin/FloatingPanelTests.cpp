/*
 * Checks an overlay panel that dims its parent and holds one piece of content in a card. The card
 * and the content area are worked out from the panel's size, and the content follows them on a
 * resize. The panel starts closed; show() covers the parent and makes the panel modal, and hide()
 * undoes this and reports one dismissal. Nothing here is on the desktop, so the tests run without
 * a window.
 */
#include "varrin/theme/Theme.h"
#include "varrin/widgets/FloatingPanel.h"

#include <gtest/gtest.h>

using namespace varrin::widgets;

TEST (FloatingPanel, CardIsInsetUpToTwentyFourPixelsAndFillsASmallPanel)
{
    struct Case
    {
        int w, h;
        juce::Rectangle<int> card, content;
    };
    // The card is inset by 24 on each side as long as at least 96 px remain both ways: 144 - 48 =
    // 96 is enough, 143 - 48 = 95 is not. If one direction falls short, the card fills the panel
    // in both. The content lies another 12 px inside the card and its size stops at 0.
    const Case cases[] = {
        { 1332, 878, { 24, 24, 1284, 830 }, { 36, 36, 1260, 806 } },
        { 143, 600, { 0, 0, 143, 600 }, { 12, 12, 119, 576 } },  // 143 - 48 = 95 is too narrow for a card
        { 144, 144, { 24, 24, 96, 96 }, { 36, 36, 72, 72 } },
        { 200, 120, { 0, 0, 200, 120 }, { 12, 12, 176, 96 } },    // 120 - 2 x 24 = 72 is too low
        { 400, 300, { 24, 24, 352, 252 }, { 36, 36, 328, 228 } },
        { 20, 10, { 0, 0, 20, 10 }, { 12, 12, 0, 0 } },
        { 0, 0, { 0, 0, 0, 0 }, { 12, 12, 0, 0 } },
    };
    for (const auto& c : cases)
    {
        FloatingPanel panel;
        panel.setSize (c.w, c.h);
        EXPECT_EQ (panel.cardBounds(), c.card) << c.w << " x " << c.h;
        EXPECT_EQ (panel.contentBounds(), c.content) << c.w << " x " << c.h;
    }
}

TEST (FloatingPanel, ContentIsHostedInTheCardAndCanBeReplaced)
{
    FloatingPanel panel;
    juce::Component first, second;
    panel.setSize (400, 300);
    panel.setContent (&first);
    EXPECT_EQ (first.getParentComponent(), &panel);
    EXPECT_TRUE (first.isVisible());
    EXPECT_EQ (first.getBounds(), panel.contentBounds());

    panel.setSize (600, 500);
    EXPECT_EQ (first.getBounds(), panel.contentBounds()) << "follows the panel's size";

    panel.setContent (&second);
    EXPECT_EQ (first.getParentComponent(), nullptr);
    EXPECT_EQ (second.getParentComponent(), &panel);
    // A null pointer takes the content out and leaves the panel empty.
    panel.setContent (nullptr);
    EXPECT_EQ (panel.getNumChildComponents(), 0);
}

TEST (FloatingPanel, StartsClosedInvisibleAndTransparent)
{
    FloatingPanel panel;
    EXPECT_FALSE (panel.isOpen());
    EXPECT_FALSE (panel.isVisible());
    EXPECT_FLOAT_EQ (panel.getAlpha(), 0.0f);
    EXPECT_EQ (panel.getTitle(), "Floating panel");
    EXPECT_EQ (panel.getEntryEdge(), 4);
    panel.setTitle ("Rename");
    EXPECT_EQ (panel.getTitle(), "Rename");

    auto dismissed = 0;
    panel.onDismiss = [&] { ++dismissed; };
    panel.hide();
    EXPECT_EQ (dismissed, 0) << "hiding a closed panel does nothing";
}

TEST (FloatingPanel, BackdropIsDimmedOutsideTheCardOnly)
{
    juce::Component parent;
    parent.setSize (300, 200);
    FloatingPanel panel;
    parent.addChildComponent (panel);
    panel.setBounds (parent.getLocalBounds());
    // A new panel is hidden and transparent, so both are set by hand to paint it without going
    // through show().
    panel.setVisible (true);
    panel.setAlpha (1.0f);

    juce::Image image (juce::Image::ARGB, 300, 200, true);
    {
        // The scope ends the drawing before any pixel is read from the image.
        juce::Graphics g (image);
        g.fillAll (juce::Colours::white);
        panel.paintEntireComponent (g, true);
    }
    const auto base = varrin::currentTheme().colour (varrin::ColourRole::surfaceBase);
    // The expected colour is the theme's base laid over white at 62 percent.
    const auto dimmed = juce::Colours::white.overlaidWith (base.withAlpha (0.62f));
    // For 300 x 200 the card covers 24 to 276 across and 24 to 176 down. The point (5, 5) is
    // outside it and (150, 100) is in the middle. The tolerance of 2 allows for rounding in the
    // blend.
    const auto corner = image.getPixelAt (5, 5);
    EXPECT_NEAR (corner.getRed(), dimmed.getRed(), 2);
    EXPECT_NEAR (corner.getGreen(), dimmed.getGreen(), 2);
    EXPECT_NEAR (corner.getBlue(), dimmed.getBlue(), 2);
    EXPECT_NE (image.getPixelAt (150, 100), corner) << "the card itself is not dimmed";
}

TEST (FloatingPanel, OffScreenItOpensModalWithoutFocusAndClosesOnce)
{
    juce::Component parent;
    parent.setSize (400, 300);
    FloatingPanel panel;
    parent.addChildComponent (panel);
    auto dismissed = 0;
    panel.onDismiss = [&] { ++dismissed; };

    panel.show();
    EXPECT_TRUE (panel.isOpen());
    EXPECT_TRUE (panel.isVisible());
    EXPECT_EQ (panel.getBounds(), parent.getLocalBounds()) << "covers its parent";
    // With true only the foremost modal component counts. After hiding, false is passed to ask
    // whether the panel is still anywhere among the modal ones.
    EXPECT_TRUE (panel.isCurrentlyModal (true));

    panel.hide();
    // The second call finds the panel already closed and must not report again.
    panel.hide();
    EXPECT_EQ (dismissed, 1);
    EXPECT_FALSE (panel.isVisible());
    EXPECT_FALSE (panel.isCurrentlyModal (false));
    // The animator is shared by the whole process, so whatever is still running is cancelled here
    // and does not carry over into later tests.
    juce::Desktop::getInstance().getAnimator().cancelAllAnimations (false);
}
