#include "ui/EditorSettings.h"

#include <map>

namespace veskand::ui
{
namespace
{
juce::String fileNameFor (const juce::String& applicationName, const juce::String& suffix)
{
    return suffix.startsWithChar ('.') ? applicationName + suffix : applicationName + "." + suffix;
}

// Live properties objects by full path. Entries of closed files expire with their last holder.
std::map<juce::String, std::weak_ptr<juce::PropertiesFile>>& openFiles()
{
    static std::map<juce::String, std::weak_ptr<juce::PropertiesFile>> files;
    return files;
}
} // namespace

juce::PropertiesFile::Options settingsFileOptions (const juce::String& applicationName, const juce::String& suffix)
{
    juce::PropertiesFile::Options options;
    options.applicationName = applicationName;
    options.filenameSuffix = suffix;
    options.folderName = {};
    options.osxLibrarySubFolder = "Application Support";
    options.commonToAllUsers = false;
    options.storageFormat = juce::PropertiesFile::storeAsXML;
    return options;
}

juce::File settingsFileFor (const juce::String& applicationName, const juce::String& suffix)
{
    const auto fileName = fileNameFor (applicationName, suffix);
    const auto home = juce::SystemStats::getEnvironmentVariable ("VARRIN_SETTINGS_HOME", {}).trim();
    if (home.isNotEmpty())
        return juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile (home).getChildFile (fileName);

    return defaultSettingsFileFor (applicationName, suffix);
}

// The product folder of the user's application data on every platform (JUCE's own default on
// Linux would be a hidden folder in the home folder instead).
juce::File defaultSettingsFileFor (const juce::String& applicationName, const juce::String& suffix)
{
    return juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory)
        .getChildFile (applicationName)
        .getChildFile (fileNameFor (applicationName, suffix));
}

std::shared_ptr<juce::PropertiesFile> openSharedPropertiesFile (const juce::File& file)
{
    if (file == juce::File())
        return nullptr;
    auto& files = openFiles();
    const auto key = file.getFullPathName();
    if (auto existing = files[key].lock())
        return existing;

    const auto options = settingsFileOptions (file.getFileNameWithoutExtension(), file.getFileExtension());
    auto opened = std::make_shared<juce::PropertiesFile> (file, options);
    files[key] = opened;
    return opened;
}

std::shared_ptr<juce::PropertiesFile> openSettingsFile (const juce::String& applicationName, const juce::String& suffix)
{
    return openSharedPropertiesFile (settingsFileFor (applicationName, suffix));
}
} // namespace veskand::ui
