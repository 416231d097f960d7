/*
 * Checks a toggle chip tied to an on/off parameter, and a panel that dims while it is bypassed. A
 * click writes the parameter as one gesture, and a change from the click or from another thread
 * comes back through onStateChange on the message thread. The tests therefore pump messages before
 * they look at the result. The panel takes its state from an installed chip and passes it on as
 * alpha to its title and its registered children. The last test checks the arithmetic of the
 * header row.
 */
#include "tests/varrin/support/ControlTree.h"
#include "tests/varrin/support/HeadlessInput.h"
#include "varrin/widgets/BypassablePanel.h"

#include <gtest/gtest.h>

using namespace varrin::widgets;
using varrin::test::GestureCounter;
using varrin::test::pumpFor;
using varrin::test::pumpUntil;
using varrin::test::setFromAnotherThread;

namespace
{
// Each test gets a fresh tree, so no parameter value carries over. The tree must stay declared
// before the two references, which are initialised from it.
class BypassTest : public ::testing::Test
{
protected:
    varrin::test::ControlTree tree;
    juce::RangedAudioParameter& legato = tree.parameter ("legato");   // starts at 1
    juce::RangedAudioParameter& delayOn = tree.parameter ("delayOn"); // starts at 0

    // Takes any id, including one that has no parameter. The caller owns the chip and can destroy
    // it in the middle of a test.
    std::unique_ptr<BypassToggleChip> chip (const juce::String& id)
    {
        return std::make_unique<BypassToggleChip> (tree.state, id, "Delay", "Switches the delay.");
    }
};
} // namespace

TEST_F (BypassTest, AChipStartsFromItsParameterAndAMissingOneStartsOn)
{
    EXPECT_TRUE (chip ("legato")->getToggleState());
    EXPECT_FALSE (chip ("delayOn")->getToggleState());
    EXPECT_TRUE (chip ("nothing")->getToggleState());

    auto c = chip ("legato");
    EXPECT_EQ (c->getWidth(), 22);
    EXPECT_EQ (c->getHeight(), 22);
    EXPECT_EQ (c->getTitle(), "Delay");
    EXPECT_EQ (c->getHelpText(), "Switches the delay.");
    EXPECT_TRUE (c->getWantsKeyboardFocus());
}

TEST_F (BypassTest, AClickWritesTheParameterAsOneGestureAndReportsBackOnTheMessageThread)
{
    auto c = chip ("legato");
    std::vector<bool> reported;
    c->onStateChange = [&reported] (bool on)
    {
        EXPECT_TRUE (juce::MessageManager::getInstance()->isThisTheMessageThread());
        reported.push_back (on);
    };
    GestureCounter counter (legato);

    // triggerClick() only posts the click, so nothing has changed until messages are pumped.
    c->triggerClick();
    ASSERT_TRUE (pumpUntil ([&] { return ! reported.empty(); }));
    EXPECT_EQ (legato.getValue(), 0.0f);
    EXPECT_TRUE (counter.balanced (1));
    EXPECT_EQ (reported, std::vector<bool> { false });

    setFromAnotherThread (legato, 1.0f);
    // Checked before any pumping, while the second change can only be waiting.
    EXPECT_EQ (reported.size(), 1u) << "nothing runs on the host's thread";
    ASSERT_TRUE (pumpUntil ([&] { return reported.size() == 2; }));
    EXPECT_TRUE (c->getToggleState());
    EXPECT_TRUE (reported.back());
    EXPECT_EQ (counter.begins, 1) << "following the host writes nothing back";
}

TEST_F (BypassTest, AChipWithoutItsParameterWritesNothingAndHearsNothing)
{
    auto c = chip ("nothing");
    int reports = 0;
    c->onStateChange = [&reports] (bool) { ++reports; };
    // Watches a real parameter, to show that a chip with an unknown id does not write to another
    // one.
    GestureCounter counter (legato);
    c->triggerClick();
    // There is no event to wait for when nothing should happen, so the test pumps for a fixed time
    // instead.
    pumpFor (100);
    EXPECT_EQ (reports, 0);
    EXPECT_EQ (counter.writes, 0);
}

TEST_F (BypassTest, AChangeArrivingAfterTheChipIsGoneIsDropped)
{
    auto c = chip ("legato");
    int reports = 0;
    c->onStateChange = [&reports] (bool) { ++reports; };
    setFromAnotherThread (legato, 0.0f);
    // The order matters: the change is made while the chip exists, and the chip goes before
    // messages are pumped, so a notice still under way finds it gone.
    c.reset();
    pumpFor (100);
    EXPECT_EQ (reports, 0);
}

TEST_F (BypassTest, ThePanelDimsItsTitleAndRegisteredChildrenWhileBypassedAndRestoresThem)
{
    BypassablePanel panel ("Delay");
    panel.setSize (400, 200);
    juce::Component time, feedback, untouched;
    auto removed = std::make_unique<juce::Component>();
    panel.addDimmableChild (time);
    panel.addDimmableChild (feedback);
    panel.addDimmableChild (*removed);
    // The panel is disabled at once because delayOn starts at 0. The returned pointer keeps the
    // chip alive for the rest of the test.
    const auto power = panel.installEnableControl (tree.state, "delayOn", "Delay", "Switches the delay.", 22);
    EXPECT_FALSE (panel.isPanelEnabled()) << "the chip's state at once";
    // A component stores its alpha in 8 bits, so 0.5 comes back as about 0.502 or 0.498. Full
    // alpha survives exactly and can be compared with equality.
    EXPECT_NEAR (time.getAlpha(), 0.5f, 0.005f);
    EXPECT_NEAR (feedback.getAlpha(), 0.5f, 0.005f);
    EXPECT_NEAR (panel.titleComponent().getAlpha(), 0.5f, 0.005f);
    EXPECT_EQ (untouched.getAlpha(), 1.0f);

    removed.reset(); // a child destroyed later is skipped
    setFromAnotherThread (delayOn, 1.0f);
    ASSERT_TRUE (pumpUntil ([&] { return panel.isPanelEnabled(); }));
    EXPECT_EQ (time.getAlpha(), 1.0f);
    EXPECT_EQ (feedback.getAlpha(), 1.0f);
    EXPECT_EQ (panel.titleComponent().getAlpha(), 1.0f);

    power->triggerClick();
    ASSERT_TRUE (pumpUntil ([&] { return ! panel.isPanelEnabled(); }));
    EXPECT_EQ (delayOn.getValue(), 0.0f);
    EXPECT_NEAR (time.getAlpha(), 0.5f, 0.005f);

    juce::Component late;
    panel.addDimmableChild (late);
    EXPECT_NEAR (late.getAlpha(), 0.5f, 0.005f) << "a child added while bypassed dims at once";
}

TEST_F (BypassTest, SettingTheCurrentStateChangesNothing)
{
    BypassablePanel panel ("Reverb");
    panel.titleComponent().setTrailingText ("plate");
    // The panel is enabled from the start, so this call changes nothing and the note stays.
    panel.setPanelEnabled (true);
    EXPECT_EQ (panel.titleComponent().getTrailingText(), "plate");
    panel.setPanelEnabled (false);
    EXPECT_TRUE (panel.titleComponent().getTrailingText().isEmpty()) << "a real change clears the note";
}

TEST_F (BypassTest, TheHeaderRowPlacesTitleAndEnableControl)
{
    struct Case
    {
        int w, h, controlWidth; // 0: no control
        juce::Rectangle<int> control, title;
        int headerWidth;
    };
    // With a width of 400, a margin of 20 and a control of 22, the control starts at 400 - 20 - 22
    // = 358. A gap of 4 makes the header width 26, which leaves the title 400 - 40 - 26 = 334. At
    // a width of 30 the margins use up everything and both widths stop at 0.
    const Case cases[] = {
        { 400, 200, 22, { 358, 12, 22, 22 }, { 20, 8, 334, 22 }, 26 },
        { 400, 200, -1, {}, { 20, 8, 312, 22 }, 0 },   // no control: 48 px kept free
        { 400, 20, 22, { 358, 12, 22, 12 }, { 20, 8, 334, 12 }, 26 },
        { 30, 200, 22, { 20, 12, 0, 22 }, { 20, 8, 0, 22 }, 26 },
    };
    for (const auto& c : cases)
    {
        BypassablePanel panel ("Drive");
        juce::Component control;
        // A negative width stands for a panel without a control; its expected control bounds are
        // then not compared.
        if (c.controlWidth >= 0)
        {
            panel.addAndMakeVisible (control);
            panel.setEnableControl (&control, c.controlWidth);
        }
        panel.setSize (c.w, c.h);
        if (c.controlWidth >= 0)
        {
            EXPECT_EQ (control.getBounds().toString(), c.control.toString()) << c.w << " x " << c.h;
        }
        EXPECT_EQ (panel.titleComponent().getBounds().toString(), c.title.toString()) << c.w << " x " << c.h;
        EXPECT_EQ (panel.headerControlWidth(), c.controlWidth >= 0 ? c.headerWidth : 48);
    }

    BypassablePanel narrow ("Drive");
    const auto chip = narrow.installEnableControl (tree.state, "delayOn", "Drive", "", 0);
    // The requested width of 0 is raised to 1, and the gap of 4 is added.
    EXPECT_EQ (narrow.headerControlWidth(), 5) << "at least 1 px for the chip";
    EXPECT_EQ (chip->getParentComponent(), &narrow);
}
