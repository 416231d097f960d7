#pragma once

// Points HOME (and the editor's settings folder) at a fresh temporary folder for the life of the
// object, so user presets, themes and settings written by a test never reach the real user's.

#include <juce_core/juce_core.h>

#include <cstdlib>

namespace veskand::test
{
class IsolatedHome
{
public:
    IsolatedHome()
        : previousHome (juce::SystemStats::getEnvironmentVariable ("HOME", {})),
          previousSettings (juce::SystemStats::getEnvironmentVariable ("VARRIN_SETTINGS_HOME", {})),
          hadSettings (std::getenv ("VARRIN_SETTINGS_HOME") != nullptr)
    {
        folder = juce::File::getSpecialLocation (juce::File::tempDirectory).getNonexistentChildFile ("veskand-home", "");
        folder.createDirectory();
        setenv ("HOME", folder.getFullPathName().toRawUTF8(), 1);
        setenv ("VARRIN_SETTINGS_HOME", folder.getChildFile ("settings").getFullPathName().toRawUTF8(), 1);
    }

    ~IsolatedHome()
    {
        setenv ("HOME", previousHome.toRawUTF8(), 1);
        if (hadSettings)
            setenv ("VARRIN_SETTINGS_HOME", previousSettings.toRawUTF8(), 1);
        else
            unsetenv ("VARRIN_SETTINGS_HOME");
        folder.setReadOnly (false, true);
        folder.deleteRecursively();
    }

    juce::File folder;

private:
    juce::String previousHome, previousSettings;
    bool hadSettings;
};
} // namespace veskand::test
