/*
 * Checks drawn pixels under the editor's look-and-feel, for controls that hold real keyboard
 * focus. A fixture puts the controls on one root component, hands that root to a window driver,
 * and tears both down in reverse. The tests change focus or edit a label, wait for the change to
 * arrive, then compare pixels from component snapshots.
 */
#include "tests/ui/PaintProbe.h"
#include "tests/varrin/window/WindowDriver.h"
#include "ui/CanonicalButtons.h"
#include "ui/IconLibrary.h"
#include "ui/LookAndFeel.h"

#include <gtest/gtest.h>

using namespace veskand::ui;
using varrin::test::waitUntil;

namespace
{
using P = ThemePalette;

// A window on the editor's look-and-feel holding a focusable chip, a combo box and a label.
class EditorLookWindow : public ::testing::Test
{
protected:
    // Declared before the components, so it is destroyed after them.
    LookAndFeel lookAndFeel;
    juce::Component root;
    primitives::canonical::LabeledChipButton chip { "Browse" };
    primitives::canonical::IconButton icon { "Settings", IconLibrary::painter (Icon::settings, 16) };
    juce::ComboBox box;
    juce::Label label { "name", "osc one" };
    juce::Component elsewhere; // takes the focus away from the controls
    std::unique_ptr<varrin::test::WindowDriver> window;

    void SetUp() override
    {
        // Set on the root alone; the children inherit it as long as they have none of their own.
        root.setLookAndFeel (&lookAndFeel);
        root.setSize (320, 120);
        chip.setBounds (10, 10, 100, 28);
        icon.setBounds (120, 10, 28, 28);
        box.setBounds (10, 50, 150, 28);
        box.addItemList ({ "low pass", "band pass" }, 1);
        box.setSelectedId (1, juce::dontSendNotification);
        label.setBounds (170, 50, 140, 28);
        label.setEditable (true);
        elsewhere.setBounds (10, 90, 20, 20);
        elsewhere.setWantsKeyboardFocus (true);
        for (auto* c : std::initializer_list<juce::Component*> { &chip, &icon, &box, &label, &elsewhere })
            root.addAndMakeVisible (c);
        window = std::make_unique<varrin::test::WindowDriver> (root);
    }

    void TearDown() override
    {
        // The window goes first, while the root it was given still exists; then the root lets go
        // of the look-and-feel.
        window.reset();
        root.setLookAndFeel (nullptr);
    }

    juce::Image snapshot (juce::Component& c) { return c.createComponentSnapshot (c.getLocalBounds()); }
};
} // namespace

TEST_F (EditorLookWindow, AFocusedButtonOrComboBoxShowsTheFocusRingInsteadOfItsOutline)
{
    for (juce::Component* c : std::initializer_list<juce::Component*> { &chip, &icon, &box })
    {
        SCOPED_TRACE (c->getName());
        // The middle of the left edge, away from the corners: a control 28 high is read at (0,
        // 14).
        const auto edge = juce::Point<int> (0, c->getHeight() / 2);
        elsewhere.grabKeyboardFocus();
        ASSERT_TRUE (waitUntil ([this] { return elsewhere.hasKeyboardFocus (false); }));
        const auto before = snapshot (*c).getPixelAt (edge.x, edge.y);
        // The tolerance is wider here than after the focus, 8 against 3, so even a colour close to
        // the ring's fails as an unfocused outline.
        EXPECT_FALSE (veskand::test::coloursMatch (before, P::borderFocus, 8));

        c->grabKeyboardFocus();
        ASSERT_TRUE (waitUntil ([c] { return c->hasKeyboardFocus (false); }));
        EXPECT_TRUE (veskand::test::coloursMatch (snapshot (*c).getPixelAt (edge.x, edge.y), P::borderFocus, 3));
    }
}

TEST_F (EditorLookWindow, AnEditedLabelShowsItsTextAsTypedAndInCapitalsOnceDone)
{
    window->click (label); // one click opens the editor of an editable label
    ASSERT_TRUE (waitUntil ([this] { return label.getCurrentTextEditor() != nullptr; }));
    auto* editor = label.getCurrentTextEditor();
    EXPECT_EQ (editor->getText(), "osc one");
    editor->setText ("osc two", true);
    editor->keyPressed (juce::KeyPress (juce::KeyPress::returnKey));
    // The label deletes its editor on closing, so the editor pointer is not to be used after this
    // wait.
    ASSERT_TRUE (waitUntil ([this] { return label.getCurrentTextEditor() == nullptr; }));
    EXPECT_EQ (label.getText(), "osc two") << "the label keeps the text as typed";

    // drawn in capitals: the same pixels as a label holding the capitals
    juce::Label capitals ("c", "OSC TWO");
    // Equal bounds give both snapshots the same size, which the pixel loop relies on when it
    // indexes both by the first one's width and height.
    capitals.setBounds (label.getBounds());
    root.addAndMakeVisible (capitals);
    label.setVisible (false);
    const auto a = snapshot (capitals);
    label.setVisible (true);
    const auto b = snapshot (label);
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
            ASSERT_EQ (a.getPixelAt (x, y), b.getPixelAt (x, y)) << x << ", " << y;
}
