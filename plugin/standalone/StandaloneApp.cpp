// The standalone program: one window with the instrument, its settings shared with the editor's.
// Built into the standalone program only.

#include "plugin/standalone/StandaloneShell.h"

namespace
{
class StandaloneApp : public juce::JUCEApplication
{
public:
    const juce::String getApplicationName() override { return JucePlugin_Name; }
    const juce::String getApplicationVersion() override { return JucePlugin_VersionString; }
    bool moreThanOneInstanceAllowed() override { return true; }
    void anotherInstanceStarted (const juce::String&) override {}

    void initialise (const juce::String&) override
    {
        settings = veskand::plugin::openShellSettings();
        mainWindow = veskand::plugin::makeStandaloneWindow (settings.get());
        mainWindow->setVisible (true);
        // the editor tells of its own file; the shell's is told of here when the editor's lives elsewhere
        if (settings != nullptr && settings->hasProblem() && settings->getFile() != veskand::ui::settingsFileFor ("Veskand", "settings"))
        {
            const auto title = settings->getProblemTitle();
            veskand::plugin::reportShellProblem (*mainWindow, title, settings->takeProblem());
        }
    }

    void shutdown() override
    {
        mainWindow = nullptr;
        if (settings != nullptr)
            settings->saveIfNeeded();
        settings = nullptr;
    }

    void systemRequestedQuit() override
    {
        if (mainWindow != nullptr)
            mainWindow->pluginHolder->savePluginState();

        // a modal dialog still open is closed first, then the quit is asked again
        if (juce::ModalComponentManager::getInstance()->cancelAllModalComponents())
        {
            juce::Timer::callAfterDelay (100, []
                                         {
                                             if (auto* app = juce::JUCEApplicationBase::getInstance())
                                                 app->systemRequestedQuit();
                                         });
        }
        else
        {
            quit();
        }
    }

private:
    std::shared_ptr<veskand::ui::SettingsFile> settings;
    std::unique_ptr<juce::StandaloneFilterWindow> mainWindow;
};
} // namespace

juce::JUCEApplicationBase* juce_CreateApplication() { return new StandaloneApp(); }
