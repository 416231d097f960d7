// What a closed menu, alert or window of the program uncovers in the standalone program's window,
// on the bare X server and under a window manager: neither keeps the contents of a covered window,
// so the editor has to draw the area anew, and it must do so at once, whatever the pick did. Once
// the closing input is sent the events are left to the program's own message loop, and the screen
// is read in every frame of the editor's window.

#include "tests/support/ScreenGrab.h"
#include "tests/ui/window/StandaloneWindow.h"
#include "ui/EditorActions.h"
#include "ui/Header.h"
#include "varrin/widgets/Knob.h"
#include "varrin/widgets/WindowPlace.h"
#include "varrin/window/WindowSystemEvents.h"

#include <gtest/gtest.h>

#include <vector>

namespace uncovered_area_window_tests
{
using varrin::test::FakeInput;
using veskand::test::grabScreen;
using veskand::test::shareChanged;

namespace
{
// The frames of the editor's window from the first in which nothing of the program covers the area
// any more: in each, the area as the screen shows it once the server has done all the program
// asked of it before that frame.
class UncoveredFrames
{
public:
    UncoveredFrames (juce::Component& editorToWatch, void* testDisplay, juce::Rectangle<int> areaToRead, int framesToRead)
        : editor (editorToWatch), display (testDisplay), area (areaToRead), frames (framesToRead),
          vBlank (&editorToWatch, [this] { frame(); })
    {
    }

    bool isDone() const { return (int) shots.size() >= frames; }

    // The first frame (0 for the one in which the area was first seen uncovered) whose picture
    // matches, or -1.
    int firstMatching (const juce::Image& picture) const
    {
        for (size_t i = 0; i < shots.size(); ++i)
            if (shareChanged (shots[i], picture) < allowedShare)
                return (int) i;
        return -1;
    }

    juce::String describe (const juce::Image& picture) const
    {
        juce::StringArray shares;
        for (const auto& shot : shots)
            shares.add (juce::String (shareChanged (shot, picture), 3));
        return "share differing from the editor, frame by frame: " + shares.joinIntoString (", ");
    }

    // Pixels the editor may change on its own meanwhile (a focus ring, a value that settles).
    static constexpr float allowedShare = 0.02f;

private:
    void frame()
    {
        if (isDone() || (shots.empty() && ! uncovered()))
            return;
        varrin::test::waitForTheServer();
        shots.push_back (grabScreen (display, area));
    }

    // The screen shows the editor's window at every corner and the centre of the area, as it does
    // at a corner of the editor that nothing opens over.
    bool uncovered() const
    {
        const auto editorWindow = veskand::test::topLevelWindowAt (display, editor.getScreenBounds().getBottomRight() - juce::Point<int> (4, 4));
        const auto inner = area.reduced (2);
        for (const auto p : { inner.getTopLeft(), inner.getTopRight(), inner.getBottomLeft(), inner.getBottomRight(), inner.getCentre() })
            if (veskand::test::topLevelWindowAt (display, p) != editorWindow)
                return false;
        return true;
    }

    juce::Component& editor;
    void* display;
    juce::Rectangle<int> area;
    int frames;
    std::vector<juce::Image> shots;
    juce::VBlankAttachment vBlank;
};

// A window of the program's own over the editor, closed by Escape on its cancel button and gone
// with its modal state, as the file chooser's is where the desktop offers no chooser of its own.
class DialogOfTheProgram : public juce::ResizableWindow
{
public:
    explicit DialogOfTheProgram (juce::Component& over) : juce::ResizableWindow ("Open", juce::Colours::lightgrey, true)
    {
        cancel.addShortcut (juce::KeyPress (juce::KeyPress::escapeKey));
        cancel.onClick = [this] { exitModalState (0); };
        cancel.setBounds (360, 270, 100, 30);
        panel.setSize (480, 320);
        panel.addAndMakeVisible (cancel);
        setContentNonOwned (&panel, true);
        centreAroundComponent (&over, getWidth(), getHeight());
        // over the editor, where the test reads the screen, as the editor's alerts are kept
        place.keepWhereItIs();
        setVisible (true);
        enterModalState (true, nullptr, true);
    }

private:
    juce::Component panel;
    juce::TextButton cancel { "Cancel" };
    varrin::widgets::WindowPlace place { *this };
};

class UncoveredArea : public veskand::test::StandaloneWindowOnDesktop
{
protected:
    // The frame in which the area is first seen uncovered lets the program hear of it; the next
    // draws it, and the one after reads it back. One more, for the exposure a window manager's
    // unmapping of its frame sends while that first frame is being read.
    static constexpr int framesAllowed = 4;

    // The part of the editor a window covers, its frame included where the window manager drew one.
    juce::Rectangle<int> areaOverEditor (juce::Component& window)
    {
        auto bounds = window.getScreenBounds();
        if (auto* peer = window.getPeer())
            bounds = peer->getFrameSize().addedTo (bounds);
        return bounds.getIntersection (editor().getScreenBounds());
    }

    juce::Image screen (juce::Rectangle<int> area) { return grabScreen (input.getDisplay(), area); }

    // The area as the editor draws it when asked to draw all of itself, after a few frames.
    juce::Image drawnAnew (juce::Rectangle<int> area)
    {
        editor().repaint();
        int frames = 0;
        juce::VBlankAttachment count (&editor(), [&frames] { ++frames; });
        EXPECT_TRUE (waitFor ([&frames] { return frames >= 3; }));
        varrin::test::waitForTheServer();
        return screen (area);
    }

    // A knob moved with its arrow keys, so Undo has something to take back.
    void raiseResonance()
    {
        auto* reso = veskand::test::findLabelled<varrin::widgets::Knob> (*editor().getWorkspace()->getPageComponent (editor().getCurrentPage()), "RESO");
        ASSERT_NE (reso, nullptr);
        input.click (*reso, reso->getFaceCentre().roundToInt());
        for (int i = 0; i < 3; ++i)
            input.tap (FakeInput::up);
        input.settle (100);
    }

    juce::Component* openWorkflowMenu()
    {
        input.click (editor().getHeader().getMenuButton(), { 22, 22 });
        EXPECT_TRUE (waitFor ([] { return isMenuOpen(); }));
        return juce::ModalComponentManager::getInstance()->getModalComponent (0);
    }

    // A quick click, as in the menu tests: the pick runs before the window hears of the focus.
    void quickClickOn (juce::Component& c)
    {
        input.moveTo (c, c.getLocalBounds().getCentre());
        input.quickClick();
    }
};
} // namespace

TEST_P (UncoveredArea, WhatAClosedMenuAlertOrWindowUncoversIsDrawnInTheNextFrame)
{
    struct Case
    {
        const char* what;
        std::function<juce::Component*()> open;
        std::function<void (juce::Component& window)> close;
    };
    const Case cases[] {
        { "Undo picked from the workflow menu", [this]
          {
              raiseResonance();
              return openWorkflowMenu();
          },
          [this] (juce::Component& menu) { quickClickOn (*menuRows (menu)[(size_t) veskand::test::menuRowOf (editor().buildWorkflowMenu(), "Undo")]); } },
        { "an alert closed with its button", [this]() -> juce::Component*
          {
              editor().showProblem = nullptr; // the real alert
              const auto file = veskand::ui::EditorActions::userPresetFolder().getChildFile ("damaged.xml");
              file.getParentDirectory().createDirectory();
              file.replaceWithText ("not a preset");
              editor().loadChosenPresetFile (file);
              EXPECT_TRUE (waitFor ([] { return veskand::test::openAlert() != nullptr; }));
              return veskand::test::openAlert();
          },
          [this] (juce::Component& alert) { quickClickOn (*veskand::test::alertButton (dynamic_cast<juce::AlertWindow&> (alert), "OK")); } },
        { "a window of the program closed with Escape", [this] { return new DialogOfTheProgram (editor()); },
          [this] (juce::Component&) { input.tap (FakeInput::escape); } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        const juce::Component::SafePointer<juce::Component> window (c.open());
        ASSERT_NE (window, nullptr);
        // where its window stands once a window manager has taken it in: over the editor
        ASSERT_TRUE (waitUntilOnScreen (*window, [&] { return editor().getScreenBounds().contains (window->getScreenBounds()); }));
        // a menu takes no click in its first moments
        input.settle (400);
        const auto area = areaOverEditor (*window);
        ASSERT_FALSE (area.isEmpty());
        varrin::test::waitForTheServer();
        const auto covered = screen (area);

        UncoveredFrames frames (editor(), input.getDisplay(), area, framesAllowed);
        input.leaveEventsToTheProgram (true);
        c.close (*window);
        const auto uncovered = waitFor ([&] { return frames.isDone(); });
        input.leaveEventsToTheProgram (false);
        ASSERT_TRUE (uncovered) << "the window never went";

        const auto editorPicture = drawnAnew (area);
        EXPECT_GT (shareChanged (covered, editorPicture), 0.3f) << "the window hid little of the editor: this shows nothing";
        const auto first = frames.firstMatching (editorPicture);
        EXPECT_GE (first, 0) << "the picture of the window stays on the editor; " << frames.describe (editorPicture);
    }
}
INSTANTIATE_TEST_SUITE_P (Desktops, UncoveredArea, veskand::test::onEveryDesktop, varrin::test::desktopName);
} // namespace uncovered_area_window_tests
