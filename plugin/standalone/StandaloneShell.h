#pragma once

// The standalone program's window: JUCE's standalone window around the instrument. The shell keeps
// its own keys (audio setup, window position, last state) in the instrument's settings file
// through the PropertySet of the one settings object of that file in the process, which the editor
// and the preset browser share, so none of them writes back another's older copy.

#include "ui/Editor.h"
#include "ui/EditorSettings.h"

#include <juce_audio_utils/juce_audio_utils.h>
#include <juce_audio_plugin_client/Standalone/juce_StandaloneFilterWindow.h>

namespace veskand::plugin
{
inline std::shared_ptr<ui::SettingsFile> openShellSettings()
{
    return ui::openSharedSettingsFile (ui::defaultSettingsFileFor ("Veskand", "settings"));
}

// JUCE's standalone window, deaf to sizes the window system passes on the way. The window is made
// at 1x1 pixel and sized after; a window manager on a busy machine applies those requests late, and
// JUCE takes whatever size the server has when it hears of a change, so the editor would be shrunk
// to its smallest scale (and remember it). A size smaller than the smallest editor is never one the
// user chose: the window goes back to where it was, as it was, a few times at most. A window
// manager that fits windows to a screen smaller than that asks its size again each time, and the
// two would fight for ever: after those few, the window keeps what it is given, with the editor at
// its smallest scale in it.
class ShellWindow : public juce::StandaloneFilterWindow
{
public:
    using juce::StandaloneFilterWindow::StandaloneFilterWindow;

    void moved() override
    {
        if (! isPassingSize())
            lastChosen = getBounds();
        juce::StandaloneFilterWindow::moved();
    }

    void resized() override
    {
        if (isPassingSize())
        {
            if (! lastChosen.isEmpty() && putBacks < mostPutBacks)
            {
                ++putBacks;
                setBounds (lastChosen);
                return;
            }
        }
        else
        {
            lastChosen = getBounds();
        }
        juce::StandaloneFilterWindow::resized();
    }

private:
    bool isPassingSize()
    {
        auto* processor = pluginHolder != nullptr ? getAudioProcessor() : nullptr;
        auto* editor = processor != nullptr ? processor->getActiveEditor() : nullptr;
        auto* limits = editor != nullptr ? editor->getConstrainer() : nullptr;
        if (limits == nullptr)
            return false;
        const auto border = getContentComponentBorder();
        return getWidth() < limits->getMinimumWidth() + border.getLeftAndRight()
               || getHeight() < limits->getMinimumHeight() + border.getTopAndBottom();
    }

    juce::Rectangle<int> lastChosen;
    int putBacks = 0;
    static constexpr int mostPutBacks = 3;
};

// The window with the instrument and its editor in it; the settings object must outlive it.
inline std::unique_ptr<juce::StandaloneFilterWindow> makeStandaloneWindow (ui::SettingsFile* settings)
{
    const auto background = juce::LookAndFeel::getDefaultLookAndFeel().findColour (juce::ResizableWindow::backgroundColourId);
    return std::make_unique<ShellWindow> ("Veskand", background, settings != nullptr ? &settings->asPropertySet() : nullptr, false);
}

// Tells the user of a problem of the shell's own (its settings file could not be read) in the
// editor's alert, drawn in the editor's look over the editor; in JUCE's own when there is no editor.
inline void reportShellProblem (juce::StandaloneFilterWindow& window, const juce::String& title, const juce::String& message)
{
    if (auto* processor = window.getAudioProcessor())
        if (auto* editor = dynamic_cast<ui::Editor*> (processor->getActiveEditor()))
        {
            editor->reportProblem (title, message);
            return;
        }
    juce::AlertWindow::showMessageBoxAsync (juce::MessageBoxIconType::WarningIcon, title, message);
}
} // namespace veskand::plugin
