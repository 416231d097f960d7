#pragma once

// The window tests' common ground: real pointer and key events sent through the test's private X
// server (WindowInput), the waits, pop-up menu and alert helpers that go with them, and the whole
// editor on a real processor in a real window (EditorWindowFixture).

#include "processor/VeskandAudioProcessor.h"
#include "tests/ui/support/EditorFixture.h"
#include "tests/ui/support/HostEdit.h"
#include "tests/varrin/window/ValueControlWindow.h"
#include "ui/Editor.h"
#include "ui/views/WorkspaceHost.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <typeinfo>
#include <vector>

namespace veskand::test
{
using varrin::test::needsDisplay;

// The row of an enabled item with that text, counting separators as a menu window lays them
// out; -1 when the menu has no such enabled item.
inline int menuRowOf (const juce::PopupMenu& menu, const juce::String& text)
{
    int row = 0;
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next(); ++row)
        if (it.getItem().text == text && it.getItem().isEnabled)
            return row;
    return -1;
}

// The leftmost showing control under root (a knob, a value field: anything with a caption label)
// with that caption, so osc 1's SEMI before osc 2's; null when there is none.
template <typename Control>
Control* findLabelled (juce::Component& root, const juce::String& caption)
{
    Control* found = nullptr;
    for (auto* child : root.getChildren())
    {
        auto* c = dynamic_cast<Control*> (child);
        if (c == nullptr || c->getLabel() != caption || ! c->isShowing())
            c = findLabelled<Control> (*child, caption);
        if (c != nullptr && (found == nullptr || c->getScreenX() < found->getScreenX()))
            found = c;
    }
    return found;
}

// The alert window on the screen, if one is open.
inline juce::AlertWindow* openAlert()
{
    auto& modal = *juce::ModalComponentManager::getInstance();
    for (int i = 0; i < modal.getNumModalComponents(); ++i)
        if (auto* alert = dynamic_cast<juce::AlertWindow*> (modal.getModalComponent (i)))
            return alert;
    return nullptr;
}

// The alert's button with that text, or null.
inline juce::Button* alertButton (juce::AlertWindow& alert, const juce::String& text)
{
    return varrin::test::findDescendant<juce::Button> (alert, [&] (juce::Button& b) { return b.getButtonText() == text; });
}

// Whether the editor's current page (or something on it) has the keyboard.
inline bool pageHasFocus (const ui::Editor& editor)
{
    auto* page = editor.getWorkspace()->getPageComponent (editor.getCurrentPage());
    return page != nullptr && page->hasKeyboardFocus (true);
}

// The fake pointer and keyboard of a window test and the window they go to (see the varrin
// mixin), with the editor's pop-up menus picked from by the pointer.
class WindowInput : protected varrin::test::WindowInput
{
protected:
    // Clicks row `index` (separators count) of the pop-up menu that is open, or about to open.
    void pickOpenMenuRow (int index)
    {
        ASSERT_TRUE (waitFor ([] { return isMenuOpen(); }));
        const juce::Component::SafePointer<juce::Component> window (juce::ModalComponentManager::getInstance()->getModalComponent (0));
        ASSERT_NE (window, nullptr);
        // a menu takes no click in its first moments, so a slow release never picks an item
        input.settle (400);
        ASSERT_NE (window, nullptr) << "the menu closed by itself";
        clickMenuRow (*window, index);
    }

    // Points at row `parentRow` of the open menu, whose submenu opens, and clicks row `index` of
    // that submenu.
    void pickOpenSubmenuRow (int parentRow, int index)
    {
        ASSERT_TRUE (waitFor ([] { return isMenuOpen(); }));
        auto* window = juce::ModalComponentManager::getInstance()->getModalComponent (0);
        ASSERT_NE (window, nullptr);
        input.settle (400);
        const auto menuWindows = []
        {
            std::vector<juce::Component*> windows;
            auto& desktop = juce::Desktop::getInstance();
            for (int i = 0; i < desktop.getNumComponents(); ++i)
                if (auto* c = desktop.getComponent (i); c->isShowing() && juce::String (typeid (*c).name()).contains ("MenuWindow"))
                    windows.push_back (c);
            return windows;
        };
        const auto before = menuWindows();
        const auto parent = menuRows (*window);
        ASSERT_LT (parentRow, (int) parent.size());
        input.moveTo (*parent[(size_t) parentRow], parent[(size_t) parentRow]->getLocalBounds().getCentre());
        juce::Component* submenu = nullptr;
        ASSERT_TRUE (waitFor ([&]
                              {
                                  for (auto* c : menuWindows())
                                      if (std::find (before.begin(), before.end(), c) == before.end())
                                          submenu = c;
                                  return submenu != nullptr;
                              }))
            << "the submenu did not open";
        input.settle (200);
        // a hand's click: a press that comes with the pointer's arrival goes to the menu it left
        clickMenuRow (*submenu, index, false);
    }

    // One row per item, separators included, top to bottom.
    static std::vector<juce::Component*> menuRows (juce::Component& window)
    {
        std::vector<juce::Component*> rows;
        for (auto* child : window.getChildren())
            if (child->isVisible())
                rows.push_back (child);
        std::sort (rows.begin(), rows.end(), [] (auto* a, auto* b) { return a->getY() < b->getY(); });
        return rows;
    }

    void clickMenuRow (juce::Component& window, int index, bool quick = true)
    {
        const auto rows = menuRows (window);
        ASSERT_GE (index, 0) << "no such row";
        ASSERT_LT (index, (int) rows.size());
        input.moveTo (*rows[(size_t) index], rows[(size_t) index]->getLocalBounds().getCentre());
        input.settle (100);
        const juce::Component::SafePointer<juce::Component> menu (&window);
        // a quick click: the pick runs before the window has heard that the menu took its focus
        if (quick)
        {
            input.quickClick();
        }
        else
        {
            input.press();
            input.release();
        }
        // this menu closes; what its item opens (a prompt, a dialog) may be modal in turn
        ASSERT_TRUE (waitFor ([&] { return menu == nullptr || ! menu->isShowing(); })) << "the menu stayed open";
        input.settle (60);
    }

    // Opens a menu with a click on `opener` and clicks its enabled item with that text; `menu` is
    // the menu the click opens, as its owner builds it.
    void pickMenuItem (juce::Component& opener, juce::Point<int> at, const juce::PopupMenu& menu, const juce::String& text)
    {
        const auto row = menuRowOf (menu, text);
        ASSERT_GE (row, 0) << text << " is not an enabled item";
        input.click (opener, at);
        pickOpenMenuRow (row);
    }
};

// The whole editor on a real processor, in a window at the screen's corner, with HOME and the
// settings folder the test's own. Problems the editor would show in an alert are collected in
// `problems` instead (a test that wants the real alert clears editor->showProblem).
class EditorWindowFixture : public EditorFixture,
                            protected WindowInput
{
protected:
    EditorWindowFixture() : EditorFixture (true) {}

    void SetUp() override
    {
        ASSERT_TRUE (input.isAvailable()) << needsDisplay;
        openEditorWindow();
    }

    void TearDown() override { closeEditorWindow(); }

    ui::Editor& openEditorWindow()
    {
        auto& e = open();
        e.setTopLeftPosition (0, 0);
        e.showProblem = [this] (const juce::String& title, const juce::String& message) { problems.add (title + ": " + message); };
        putOnScreen (e);
        return e;
    }

    void closeEditorWindow()
    {
        takeOffScreen();
        close();
    }

    bool pageHasFocus() const { return veskand::test::pageHasFocus (*editor); }

    // Switches the editor to a page and gives back that page's component.
    template <typename Page>
    Page& showPage (ui::MainPage page)
    {
        editor->setPage (page);
        input.settle (60);
        return *dynamic_cast<Page*> (editor->getWorkspace()->getPageComponent (page));
    }

    // A parameter as the processor holds it, in its own units; and a host's edit of it as one gesture.
    float plain (const juce::String& id) { return plainValue (processor.apvts, id); }
    void setPlain (const juce::String& id, float value) { hostSetPlain (processor.apvts, id, value); }

    juce::StringArray problems;
};

// The editor window on a desktop: a suite of these runs each case on the bare X server and under
// a window manager (INSTANTIATE_TEST_SUITE_P with onEveryDesktop).
class EditorWindowOnDesktop : public EditorWindowFixture,
                              public ::testing::WithParamInterface<varrin::test::Desktop>
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE (input.isAvailable()) << needsDisplay;
        useDesktop (GetParam());
        if (! HasFatalFailure())
            EditorWindowFixture::SetUp();
    }
};

inline const auto onEveryDesktop = ::testing::Values (varrin::test::Desktop::bare, varrin::test::Desktop::openbox);
} // namespace veskand::test
