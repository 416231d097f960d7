/*
 * Drives a FloatingPanel in a real window with simulated keys and clicks, and checks its focus,
 * closing, modal state and opening animation. The fixture's button holds the focus first, and the
 * panel covers the stage below it once shown. Tests open the panel, send input through the window
 * driver and wait, because focus changes, animation and delivered clicks need turns of the message
 * loop. Dismissals and clicks on the button are counted, so closing once can be told from closing
 * twice.
 */
#include "WindowDriver.h"
#include "varrin/widgets/FloatingPanel.h"

#include <gtest/gtest.h>

using namespace varrin::widgets;
using varrin::test::pumpFor;
using varrin::test::waitUntil;

namespace
{
// A window with a focused button above a stage; the panel covers the stage, and its content is a
// row of three buttons.
class PanelWindow : public ::testing::Test
{
protected:
    // Members are destroyed in reverse order, so the window goes first, and the panel goes before
    // the content and stage it is tied to.
    juce::Component root, stage, content;
    juce::TextButton before { "before" }, a { "a" }, b { "b" }, c { "c" };
    FloatingPanel panel;
    std::unique_ptr<varrin::test::WindowDriver> window;
    int dismissals = 0, beforeClicks = 0;

    void SetUp() override
    {
        root.setSize (600, 400);
        before.setBounds (10, 10, 80, 24);
        before.onClick = [this] { ++beforeClicks; };
        root.addAndMakeVisible (before);
        stage.setBounds (0, 50, 600, 350);
        root.addAndMakeVisible (stage);

        content.setSize (300, 200);
        for (auto* button : { &a, &b, &c })
        {
            button->setWantsKeyboardFocus (true);
            content.addAndMakeVisible (*button);
        }
        a.setBounds (10, 10, 60, 24);
        b.setBounds (80, 10, 60, 24);
        c.setBounds (150, 10, 60, 24);
        panel.setContent (&content);
        panel.onDismiss = [this] { ++dismissals; };
        // Added hidden: show() makes the panel visible, and a test may first set an entry edge or
        // other content.
        stage.addChildComponent (panel);

        window = std::make_unique<varrin::test::WindowDriver> (root);
        // A component can take the focus only when it is on screen, so this comes after the
        // window. Closing the panel then has a known place to return the focus to.
        before.grabKeyboardFocus();
        ASSERT_TRUE (waitUntil ([this] { return before.hasKeyboardFocus (false); }));
    }

    void TearDown() override
    {
        panel.hide();
        window.reset();
    }

    // Waits for the animations of all components, not just the panel's. A failed ASSERT in here
    // leaves only this helper, and the calling test goes on.
    void openAndSettle()
    {
        panel.show();
        ASSERT_TRUE (waitUntil ([] { return ! juce::Desktop::getInstance().getAnimator().isAnimating(); }));
    }

    juce::Component* focused() const { return juce::Component::getCurrentlyFocusedComponent(); }
};
} // namespace

TEST_F (PanelWindow, OpeningFocusesTheContentAndTabWrapsInsideThePanel)
{
    openAndSettle();
    EXPECT_TRUE (panel.isOpen());
    EXPECT_TRUE (panel.isCurrentlyModal (true));
    ASSERT_TRUE (waitUntil ([this] { return focused() == &a; })) << "the content's first button";

    window->key (juce::KeyPress::tabKey);
    EXPECT_EQ (focused(), &b);
    window->key (juce::KeyPress::tabKey);
    EXPECT_EQ (focused(), &c);
    window->key (juce::KeyPress::tabKey);
    EXPECT_EQ (focused(), &a) << "Tab on the last wraps to the first";
    window->key (juce::KeyPress::tabKey, juce::ModifierKeys::shiftModifier);
    EXPECT_EQ (focused(), &c) << "Shift+Tab on the first wraps to the last";
    window->key (juce::KeyPress::tabKey, juce::ModifierKeys::shiftModifier);
    EXPECT_EQ (focused(), &b);
}

TEST_F (PanelWindow, EscapeClosesAndGivesTheFocusBackShiftEscapeDoesNot)
{
    openAndSettle();
    ASSERT_TRUE (waitUntil ([this] { return focused() == &a; }));

    // Shift+Escape has to come first, while the panel is still open; after the plain Escape it
    // would prove nothing.
    EXPECT_FALSE (window->key (juce::KeyPress::escapeKey, juce::ModifierKeys::shiftModifier));
    EXPECT_TRUE (panel.isOpen());
    EXPECT_TRUE (window->key (juce::KeyPress::escapeKey)) << "consumed";
    EXPECT_FALSE (panel.isOpen());
    EXPECT_FALSE (panel.isVisible());
    EXPECT_EQ (dismissals, 1);
    EXPECT_EQ (juce::ModalComponentManager::getInstance()->getNumModalComponents(), 0);
    EXPECT_TRUE (waitUntil ([this] { return before.hasKeyboardFocus (false); })) << "the focus before opening returns";
}

TEST_F (PanelWindow, ClickOnTheDimmedAreaClosesOnceAndClickInTheCardFrameDoesNot)
{
    openAndSettle();
    // The stage starts 50 pixels down the root, so (30, 30) in the stage is clicked at (30, 80)
    // and (5, 5) at (5, 55).
    const auto inStage = [this] (int x, int y) { return root.getLocalPoint (&stage, juce::Point<int> (x, y)); };

    window->click (inStage (30, 30)); // inside the card, outside the content
    EXPECT_TRUE (panel.isOpen());
    window->click (inStage (5, 5));
    EXPECT_FALSE (panel.isOpen());
    EXPECT_EQ (dismissals, 1);
    panel.hide();
    EXPECT_EQ (dismissals, 1) << "a second hide does nothing";
}

TEST_F (PanelWindow, ClickOutsideTheParentClosesThePanelAndGoesOnToWhatWasClicked)
{
    openAndSettle();
    // The button ends at y 34 and the stage starts at y 50, so this click misses the panel's
    // bounds; it concerns the panel only because the panel is modal.
    window->click (before);
    EXPECT_FALSE (panel.isOpen());
    EXPECT_EQ (dismissals, 1);
    EXPECT_EQ (juce::ModalComponentManager::getInstance()->getNumModalComponents(), 0);
    EXPECT_TRUE (waitUntil ([this] { return beforeClicks == 1; }))
        << "once the panel has left the modal state, the click is delivered like any other";
}

namespace
{
// Samples the panel at every turn of the message loop until its animation ends: the frames a busy
// machine shows differ, the path they lie on does not.
struct Frames
{
    // bounds[i] and alphas[i] belong to the same sample.
    std::vector<juce::Rectangle<int>> bounds;
    std::vector<float> alphas;
    double millis = 0.0;
};

// Samples only while the panel is animating: called after the end it returns empty lists, and
// loops over them check nothing. The time is counted from startedAt, so it includes what ran
// before the call.
Frames recordAnimation (FloatingPanel& panel, double startedAt)
{
    Frames f;
    auto& animator = juce::Desktop::getInstance().getAnimator();
    // An animation that never ends cannot hang the test.
    const auto end = startedAt + 3000.0;
    while (animator.isAnimating (&panel) && juce::Time::getMillisecondCounterHiRes() < end)
    {
        juce::MessageManager::getInstance()->runDispatchLoopUntil (2);
        f.bounds.push_back (panel.getBounds());
        f.alphas.push_back (panel.getAlpha());
    }
    f.millis = juce::Time::getMillisecondCounterHiRes() - startedAt;
    return f;
}
} // namespace

TEST_F (PanelWindow, SlideFromTheBottomStartsOnePanelHeightBelowOpaqueAndSettlesInPlace)
{
    panel.setEntryEdge (1);
    const auto start = juce::Time::getMillisecondCounterHiRes();
    panel.show();
    // Read before the message loop turns, so this is the starting position: the stage is 350 high,
    // and the panel begins at y 350, just below it.
    EXPECT_EQ (panel.getBounds(), juce::Rectangle<int> (0, 350, 600, 350));
    EXPECT_FLOAT_EQ (panel.getAlpha(), 1.0f);

    // The panel must have left its start first; at y 350 a restart would look the same as no
    // restart.
    ASSERT_TRUE (waitUntil ([this] { return panel.getY() < 350; }));
    const auto moved = panel.getBounds();
    panel.show();
    EXPECT_EQ (panel.getBounds(), moved) << "showing an open panel again does not send it back to the start";

    const auto frames = recordAnimation (panel, start);
    EXPECT_EQ (panel.getBounds(), juce::Rectangle<int> (0, 0, 600, 350));
    EXPECT_FLOAT_EQ (panel.getAlpha(), 1.0f);
    // The limit leaves some room below 240 ms. There is no upper limit, since a busy machine may
    // take longer.
    EXPECT_GE (frames.millis, 200.0) << "about 240 ms";
    for (size_t i = 1; i < frames.bounds.size(); ++i)
    {
        EXPECT_LE (frames.bounds[i].getY(), frames.bounds[i - 1].getY()) << "only upwards";
        EXPECT_EQ (frames.bounds[i].getX(), 0);
        EXPECT_EQ (frames.bounds[i].getHeight(), 350);
    }
}

TEST_F (PanelWindow, FadeStaysInPlaceAndRisesFromTransparent)
{
    // No entry edge is set in this test, which gives the fade. The time is taken before show(), so
    // the whole animation lies within the measurement.
    const auto start = juce::Time::getMillisecondCounterHiRes();
    panel.show();
    EXPECT_EQ (panel.getBounds(), stage.getLocalBounds());
    EXPECT_FLOAT_EQ (panel.getAlpha(), 0.0f);

    const auto frames = recordAnimation (panel, start);
    EXPECT_FLOAT_EQ (panel.getAlpha(), 1.0f);
    EXPECT_GE (frames.millis, 200.0) << "about 240 ms";
    for (size_t i = 0; i < frames.bounds.size(); ++i)
    {
        EXPECT_EQ (frames.bounds[i], stage.getLocalBounds());
        if (i > 0)
            EXPECT_GE (frames.alphas[i], frames.alphas[i - 1]) << "only rising";
    }
}

TEST_F (PanelWindow, PanelFollowsItsParentsSize)
{
    openAndSettle();
    stage.setSize (500, 300);
    // No message loop turn lies between, so the panel and its content have to be laid out within
    // setSize() itself.
    EXPECT_EQ (panel.getBounds(), juce::Rectangle<int> (0, 0, 500, 300));
    EXPECT_EQ (content.getBounds(), panel.contentBounds());
}

TEST_F (PanelWindow, APanelWithoutContentTakesTheFocusItself)
{
    panel.setContent (nullptr);
    openAndSettle();
    EXPECT_TRUE (waitUntil ([this] { return panel.hasKeyboardFocus (false); }));
    window->key (juce::KeyPress::tabKey);
    EXPECT_TRUE (panel.isOpen());
    EXPECT_FALSE (before.hasKeyboardFocus (false)) << "Tab never leaves an open panel";
}

TEST_F (PanelWindow, DestroyingAnOpenPanelLeavesNoModalComponent)
{
    auto extra = std::make_unique<FloatingPanel>();
    auto dismissed = 0;
    extra->onDismiss = [&] { ++dismissed; };
    stage.addChildComponent (*extra);
    extra->show();
    EXPECT_EQ (juce::ModalComponentManager::getInstance()->getNumModalComponents(), 1);
    // Deleted while open and before the message loop has turned, so the opening animation has not
    // run its course.
    extra.reset();
    EXPECT_EQ (juce::ModalComponentManager::getInstance()->getNumModalComponents(), 0);
    EXPECT_EQ (dismissed, 0) << "destruction is no dismissal";
    // Outlasts the animation of about 240 ms, so an update still meant for the deleted panel would
    // come while the test runs.
    pumpFor (300);
    window->click (before);
    EXPECT_TRUE (waitUntil ([this] { return beforeClicks == 1; }));
}

// A window regaining the focus (from a menu that just closed, say) hands the keys to what last had
// them, which may be a control behind the open panel: the panel takes them back to where they were
// inside it, and once closed lets them go where they are given.
TEST_F (PanelWindow, KeysHandedBehindTheOpenPanelComeBackToIt)
{
    openAndSettle();
    ASSERT_TRUE (waitUntil ([this] { return focused() == &a; }));
    // Moves on to b, so that a return to the last holder can be told from a fresh start at the
    // first button.
    window->key (juce::KeyPress::tabKey);
    ASSERT_EQ (focused(), &b);
    pumpFor (50);

    before.grabKeyboardFocus(); // as the window's focus-in does
    EXPECT_TRUE (waitUntil ([this] { return focused() == &b; }, 5000)) << "the keys stayed behind the panel";

    panel.hide();
    before.grabKeyboardFocus();
    // Gives a late attempt to take the focus back time to show itself.
    pumpFor (50);
    EXPECT_EQ (focused(), &before) << "a closed panel keeps nothing";
}
