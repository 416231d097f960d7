#pragma once

// The standalone program's window on a private X server, opened and closed as a user does, with
// HOME and the settings folder the test's own; input comes from the server as real pointer and key
// events.

#include "plugin/standalone/StandaloneShell.h"
#include "processor/VeskandAudioProcessor.h"
#include "tests/ui/support/EditorWindow.h"
#include "ui/views/WorkspaceHost.h"

namespace veskand::test
{
class StandaloneWindow : public ::testing::Test,
                         protected WindowInput
{
protected:
    ScopedSettingsHome home { true };
    std::shared_ptr<ui::SettingsFile> shellSettings;
    std::unique_ptr<juce::StandaloneFilterWindow> window;

    void SetUp() override { ASSERT_TRUE (input.isAvailable()) << needsDisplay; }
    void TearDown() override { closeWindow(); }

    void openWindow()
    {
        shellSettings = plugin::openShellSettings();
        window = plugin::makeStandaloneWindow (shellSettings.get());
        window->setTopLeftPosition (40, 40);
        window->setVisible (true);
        // The test starts once the window is on the screen, has the server's keyboard focus (a
        // window manager hands it over in its own time, and keys sent before go elsewhere) and the
        // page has JUCE's.
        ASSERT_TRUE (waitFor ([this]
                              {
                                  auto* e = editorOrNull();
                                  if (e != nullptr && e->isShowing() && ! window->isActiveWindow())
                                      window->toFront (true);
                                  return e != nullptr && e->isShowing() && window->getPeer()->isFocused() && pageHasFocus();
                              }))
            << "the editor never showed with its page focused";
    }

    // as the window's close button does: the shell stores the instrument's state, then the window goes
    void closeWindow()
    {
        if (window != nullptr)
            window->pluginHolder->savePluginState();
        window.reset();
        if (shellSettings != nullptr)
            shellSettings->saveIfNeeded();
        shellSettings.reset();
        input.settle();
    }

    ui::Editor* editorOrNull() const
    {
        if (window == nullptr || window->getAudioProcessor() == nullptr)
            return nullptr;
        return dynamic_cast<ui::Editor*> (window->getAudioProcessor()->getActiveEditor());
    }
    ui::Editor& editor() const { return *editorOrNull(); }
    VeskandAudioProcessor& processor() const { return *dynamic_cast<VeskandAudioProcessor*> (window->getAudioProcessor()); }

    bool pageHasFocus() const { return test::pageHasFocus (editor()); }

    // Ctrl (and Shift) with a key, as the user's hand presses them.
    void chord (juce::juce_wchar character, bool shift = false)
    {
        input.keyDown (varrin::test::FakeInput::control);
        if (shift)
            input.keyDown (varrin::test::FakeInput::shift);
        input.tap (static_cast<varrin::test::FakeInput::Key> ((unsigned long) character));
        if (shift)
            input.keyUp (varrin::test::FakeInput::shift);
        input.keyUp (varrin::test::FakeInput::control);
    }

    juce::Point<int> editorSize() const { return editor().getBounds().getBottomRight(); }
    juce::Point<int> contentSize() const
    {
        return { window->getContentComponent()->getWidth(), window->getContentComponent()->getHeight() };
    }
};

// The standalone window on a desktop: a suite of these runs each case on the bare X server and
// under a window manager (INSTANTIATE_TEST_SUITE_P with onEveryDesktop). Problems the editor
// would show in an alert are collected in `problems` instead.
class StandaloneWindowOnDesktop : public StandaloneWindow,
                                  public ::testing::WithParamInterface<varrin::test::Desktop>
{
protected:
    void SetUp() override
    {
        StandaloneWindow::SetUp();
        if (! HasFatalFailure())
            useDesktop (GetParam());
        if (! HasFatalFailure())
            openWindow();
        if (! HasFatalFailure())
            editor().showProblem = [this] (const juce::String& title, const juce::String& message) { problems.add (title + ": " + message); };
    }

    // A parameter as the processor holds it, in its own units; and a host's edit of it as one gesture.
    float plain (const juce::String& id) { return plainValue (processor().apvts, id); }
    void setPlain (const juce::String& id, float value) { hostSetPlain (processor().apvts, id, value); }

    juce::StringArray problems;
};
} // namespace veskand::test
