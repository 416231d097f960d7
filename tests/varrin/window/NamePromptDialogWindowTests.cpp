/*
 * Opens a NamePromptDialog over an editor-like parent in a real window and checks that it reports
 * one result at most, a commit or a cancel. The fixture keeps no handle on the dialog: it finds
 * the dialog's host as the parent's first child and searches below it for the panel, field and
 * buttons. Tests open the dialog, wait until it is focused and faded in, send input, and then read
 * the recorded commits and cancels. Closing has two stages, the report and the later deletion of
 * the host, and several tests wait for the second.
 */
#include "WindowDriver.h"
#include "varrin/widgets/FloatingPanel.h"
#include "varrin/widgets/NamePromptDialog.h"

#include <gtest/gtest.h>

using namespace varrin::widgets;
using varrin::test::findDescendant;
using varrin::test::pumpFor;
using varrin::test::waitUntil;

namespace
{
// Counts the modal components of the whole application, not just those in this window.
int modalCount()
{
    return juce::ModalComponentManager::getInstance()->getNumModalComponents();
}

// A window holding an editor-like parent for the dialog and, above it, a button of its own.
class PromptWindow : public ::testing::Test
{
protected:
    juce::Component root;
    // Held by pointer so that a test can delete the parent while the dialog is open; the helpers
    // below therefore check it for null.
    std::unique_ptr<juce::Component> editor = std::make_unique<juce::Component>();
    juce::TextButton outside { "outside" };
    std::unique_ptr<varrin::test::WindowDriver> window;
    juce::StringArray commits;
    int cancels = 0, outsideClicks = 0;

    void SetUp() override
    {
        root.setSize (640, 480);
        outside.setBounds (10, 5, 80, 24);
        outside.onClick = [this] { ++outsideClicks; };
        root.addAndMakeVisible (outside);
        editor->setBounds (0, 40, 640, 440);
        root.addAndMakeVisible (*editor);
        window = std::make_unique<varrin::test::WindowDriver> (root);
    }

    void TearDown() override
    {
        // Deleting the parent dismisses a dialog that is still open. Waiting until no modal
        // component is left keeps it from blocking the next test's window.
        editor.reset();
        waitUntil ([] { return modalCount() == 0; });
        window.reset();
    }

    // Returns once the field has the focus and no animation runs, so keys reach the field and a
    // later fade is the closing one. A failed ASSERT ends only this helper, not the test that
    // called it.
    void open (NamePromptDialog::Config config)
    {
        NamePromptDialog::show (*editor, std::move (config), [this] (const juce::String& name) { commits.add (name); },
                                [this] { ++cancels; });
        ASSERT_TRUE (waitUntil ([this] { return field() != nullptr && field()->hasKeyboardFocus (false); }));
        ASSERT_TRUE (waitUntil ([] { return ! juce::Desktop::getInstance().getAnimator().isAnimating(); })) << "faded in";
    }

    void open (const juce::String& initialText, const juce::String& message = "Give the sound a name.")
    {
        NamePromptDialog::Config config;
        config.title = "Save preset";
        config.message = message;
        config.initialText = initialText;
        open (config);
    }

    // The dialog's host, the one child it adds to the parent.
    juce::Component* owner() const { return editor != nullptr && editor->getNumChildComponents() > 0 ? editor->getChildComponent (0) : nullptr; }
    FloatingPanel* panel() const { return owner() != nullptr ? findDescendant<FloatingPanel> (*owner()) : nullptr; }
    juce::TextEditor* field() const { return owner() != nullptr ? findDescendant<juce::TextEditor> (*owner()) : nullptr; }
    juce::Button* button (const juce::String& label) const
    {
        return owner() != nullptr ? findDescendant<juce::Button> (*owner(), [label] (juce::Button& b) { return b.getButtonText() == label; })
                                  : nullptr;
    }
    // The parent starts 40 pixels down the root, so (5, 5) in it is clicked at (5, 45), on the
    // dimmed area outside the card.
    juce::Point<int> inEditor (int x, int y) const { return root.getLocalPoint (editor.get(), juce::Point<int> (x, y)); }
};
} // namespace

TEST_F (PromptWindow, BlankInitialTextDisablesConfirmUntilALetterIsTyped)
{
    open ("   ");
    ASSERT_NE (button ("Save"), nullptr);
    EXPECT_FALSE (button ("Save")->isEnabled());
    EXPECT_TRUE (button ("Cancel")->isEnabled());

    window->key (juce::KeyPress::returnKey);
    pumpFor (50);
    EXPECT_TRUE (commits.isEmpty()) << "a blank name is refused";
    EXPECT_TRUE (panel()->isOpen());

    // Drops any selection and puts the letter after the three spaces, giving "   b", which is no
    // longer blank once trimmed.
    field()->moveCaretToEnd();
    window->key ('b', {}, 'b');
    EXPECT_TRUE (waitUntil ([this] { return button ("Save")->isEnabled(); }));
}

TEST_F (PromptWindow, ReturnTwiceCommitsTheTrimmedNameOnce)
{
    open ("  Acid Line  ");
    window->key (juce::KeyPress::returnKey);
    // Sent without waiting for the first commit to arrive, so the dialog itself has to ignore the
    // repeat.
    window->key (juce::KeyPress::returnKey);
    ASSERT_TRUE (waitUntil ([this] { return commits.size() == 1; }));
    pumpFor (100);
    EXPECT_EQ (commits, juce::StringArray ("Acid Line"));
    EXPECT_EQ (cancels, 0);
    EXPECT_EQ (modalCount(), 0);
}

TEST_F (PromptWindow, EscapeCancelsOnceAndTheCardFadesOutBeforeTheDialogIsDeleted)
{
    open ("Bass");
    // Becomes null when the host is deleted, so the test can watch for that without touching a
    // dead component.
    juce::Component::SafePointer<juce::Component> host (owner());
    window->key (juce::KeyPress::escapeKey);
    ASSERT_TRUE (waitUntil ([this] { return cancels == 1; }));
    const auto cancelledAt = juce::Time::getMillisecondCounterHiRes();

    ASSERT_NE (host, nullptr);
    EXPECT_TRUE (juce::Desktop::getInstance().getAnimator().isAnimating (panel())) << "the card is fading out";
    EXPECT_EQ (host->getNumChildComponents(), 2) << "the panel and the image that fades in its place";

    ASSERT_TRUE (waitUntil ([&host] { return host == nullptr; }));
    // The clock starts only when the cancel has been noticed, a little into the fade, so the limit
    // is a loose one.
    EXPECT_GE (juce::Time::getMillisecondCounterHiRes() - cancelledAt, 150.0) << "deleted only after the fade";
    EXPECT_EQ (editor->getNumChildComponents(), 0);
    EXPECT_TRUE (commits.isEmpty());
    EXPECT_EQ (cancels, 1);
}

TEST_F (PromptWindow, ClickOnTheDimmedAreaCancelsOnce)
{
    open ("Bass");
    window->click (inEditor (5, 5));
    EXPECT_TRUE (waitUntil ([this] { return cancels == 1; }));
    // Repeats the click without waiting for the host to be deleted: a dialog that has already
    // reported must not cancel again.
    window->click (inEditor (5, 5));
    pumpFor (100);
    EXPECT_EQ (cancels, 1);
    EXPECT_TRUE (commits.isEmpty());
}

TEST_F (PromptWindow, TheButtonsConfirmAndCancel)
{
    open ("Reese");
    window->click (*button ("Save"));
    ASSERT_TRUE (waitUntil ([this] { return commits.size() == 1; }));
    EXPECT_EQ (commits[0], "Reese");
    // owner() returns the parent's first child, so a dialog still fading out would be mistaken for
    // the next one.
    ASSERT_TRUE (waitUntil ([this] { return owner() == nullptr; }));

    open ("Reese");
    window->click (*button ("Cancel"));
    ASSERT_TRUE (waitUntil ([this] { return cancels == 1; }));
    EXPECT_EQ (commits.size(), 1);
}

TEST_F (PromptWindow, WithoutAMessageTheFieldMovesUpByTheMessageRow)
{
    open ("Sub", "Give the sound a name.");
    const auto withMessage = field()->getY();
    window->key (juce::KeyPress::escapeKey);
    ASSERT_TRUE (waitUntil ([this] { return owner() == nullptr; }));

    open ("Sub", "");
    // The message row is 22 pixels high. getY() is relative to the field's own parent, so the
    // card's place in the window does not enter into it.
    EXPECT_EQ (field()->getY(), withMessage - 22);
}

TEST_F (PromptWindow, TabStaysInsideTheDialog)
{
    open ("Sub");
    // Six presses go further than the field and the two buttons, so wrapping round is covered as
    // well.
    for (int i = 0; i < 6; ++i)
    {
        window->key (juce::KeyPress::tabKey);
        auto* focused = juce::Component::getCurrentlyFocusedComponent();
        ASSERT_NE (focused, nullptr);
        EXPECT_TRUE (panel()->isParentOf (focused)) << "after " << (i + 1) << " tabs";
    }
}

TEST_F (PromptWindow, AccessibilityPresentsADialogWhosePressConfirmsAndToggleCancels)
{
    NamePromptDialog::Config config;
    config.title = "Rename macro";
    config.message = "Up to twelve letters.";
    config.initialText = "GROWL";
    open (config);
    auto* content = panel()->getContent();
    ASSERT_NE (content, nullptr);
    auto* handler = content->getAccessibilityHandler();
    ASSERT_NE (handler, nullptr);
    EXPECT_EQ (handler->getRole(), juce::AccessibilityRole::dialogWindow);
    EXPECT_EQ (handler->getTitle(), "Rename macro");
    EXPECT_EQ (handler->getDescription(), "Up to twelve letters.");
    EXPECT_EQ (panel()->getTitle(), "Name prompt dialog");

    // invoke() tells whether an action is registered, not whether it had an effect, so the toggle
    // gives true as well although the dialog has already committed.
    EXPECT_TRUE (handler->getActions().invoke (juce::AccessibilityActionType::press));
    EXPECT_TRUE (handler->getActions().invoke (juce::AccessibilityActionType::toggle));
    EXPECT_EQ (commits, juce::StringArray ("GROWL"));
    EXPECT_EQ (cancels, 0) << "after the commit, cancelling does nothing";
}

TEST_F (PromptWindow, ClosingItsParentDismissesTheDialogSilentlyAndFreesTheWindow)
{
    open ("Bass");
    juce::Component::SafePointer<juce::Component> host (owner());
    EXPECT_EQ (modalCount(), 1);

    // A juce::Component does not delete its children, so the dialog's host outlives its parent
    // here and has to end its modal state and its own life by itself.
    editor.reset();
    EXPECT_EQ (modalCount(), 0) << "no modal card left behind by the closed editor";
    EXPECT_TRUE (waitUntil ([&host] { return host == nullptr; })) << "the orphaned dialog deletes itself";

    window->click (outside);
    EXPECT_TRUE (waitUntil ([this] { return outsideClicks == 1; })) << "later clicks reach the window";
    EXPECT_TRUE (commits.isEmpty());
    EXPECT_EQ (cancels, 0) << "nothing is reported to the closed editor";
}
