#pragma once

// The editor's settings file: display scale, tooltips, theme, last page and the browser's
// favourites. Every holder in the process that opens the same file gets the same properties
// object, so one holder's save never writes back another holder's older copy of a key.
// Message thread only.

#include <juce_data_structures/juce_data_structures.h>

#include <memory>

namespace veskand::ui
{
// The file that openSettingsFile opens for these names: in the folder that VARRIN_SETTINGS_HOME
// names (a relative path counts from the home folder; an empty value is ignored), otherwise in
// the product folder of the user's application data.
juce::File settingsFileFor (const juce::String& applicationName, const juce::String& suffix);

// The file in the product folder of the user's application data, whatever VARRIN_SETTINGS_HOME
// says: where the standalone shell keeps its own keys.
juce::File defaultSettingsFileFor (const juce::String& applicationName, const juce::String& suffix);

// The shared properties object of that file, read from disk by its first holder. Null only when
// no file can be named.
std::shared_ptr<juce::PropertiesFile> openSettingsFile (const juce::String& applicationName, const juce::String& suffix);

// The same shared object for a file named directly (the standalone shell's own file).
std::shared_ptr<juce::PropertiesFile> openSharedPropertiesFile (const juce::File& file);

// How every settings file of the instrument is stored.
juce::PropertiesFile::Options settingsFileOptions (const juce::String& applicationName, const juce::String& suffix);
} // namespace veskand::ui
