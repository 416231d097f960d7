/*
 * Opens an inline value editor in a real window and checks that it takes the focus and commits its
 * text once, whether Return or a loss of focus ends it. The fixture owns the editor and deletes it
 * inside the commit callback, so a null editor is the sign that it has closed.
 */
#include "WindowDriver.h"
#include "varrin/widgets/InlineValueEditor.h"

#include <gtest/gtest.h>

using namespace varrin::widgets;
using varrin::test::pumpFor;
using varrin::test::waitUntil;

namespace
{
// A real window holding a value control and a neighbour that can take the focus away.
class Window : public ::testing::Test
{
protected:
    juce::Component host;
    juce::TextButton neighbour { "next" };
    std::unique_ptr<juce::TextEditor> editor;
    juce::StringArray commits;
    std::unique_ptr<varrin::test::WindowDriver> window;

    void SetUp() override
    {
        host.setSize (240, 80);
        neighbour.setBounds (160, 10, 60, 24);
        neighbour.setWantsKeyboardFocus (true);
        host.addAndMakeVisible (neighbour);
        window = std::make_unique<varrin::test::WindowDriver> (host);
    }

    void TearDown() override
    {
        editor.reset();
        window.reset();
    }

    // The callback deletes the editor that is calling it, so the editor must not touch itself
    // after reporting. The text is stored first, as the reference may point into the editor.
    inline_value_editor::Config config()
    {
        inline_value_editor::Config c;
        c.text = "440 Hz";
        c.onCommit = [this] (const juce::String& text)
        {
            commits.add (text);
            editor.reset();
        };
        return c;
    }
};
} // namespace

TEST_F (Window, TheEditorTakesTheKeyboardFocusWhenItOpens)
{
    editor = inline_value_editor::begin (host, { 10, 10, 120, 24 }, config());
    ASSERT_TRUE (waitUntil ([this] { return editor != nullptr && editor->hasKeyboardFocus (false); }));
}

TEST_F (Window, LosingTheFocusCommitsOnceAndTheOwnerMayCloseTheEditorThen)
{
    editor = inline_value_editor::begin (host, { 10, 10, 120, 24 }, config());
    ASSERT_TRUE (waitUntil ([this] { return editor != nullptr && editor->hasKeyboardFocus (false); }));
    editor->setText ("880 Hz", false);

    neighbour.grabKeyboardFocus();
    ASSERT_TRUE (waitUntil ([this] { return commits.size() == 1; }));
    // A second commit would come from the closing editor's own focus loss, so the loop runs on
    // before the list is compared.
    pumpFor (100);
    EXPECT_EQ (commits, juce::StringArray ("880 Hz"));
    EXPECT_EQ (editor, nullptr);
}

TEST_F (Window, ReturnCommitsAndTheFocusLossOfTheClosingEditorAddsNothing)
{
    editor = inline_value_editor::begin (host, { 10, 10, 120, 24 }, config());
    ASSERT_TRUE (waitUntil ([this] { return editor != nullptr && editor->hasKeyboardFocus (false); }));
    // Return is handed straight to the editor, and the text is untouched, so the starting "440 Hz"
    // is what gets committed.
    editor->keyPressed (juce::KeyPress (juce::KeyPress::returnKey));
    ASSERT_TRUE (waitUntil ([this] { return editor == nullptr; }));
    pumpFor (100);
    EXPECT_EQ (commits, juce::StringArray ("440 Hz"));
}
