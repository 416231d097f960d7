#pragma once

// The real editor on a real processor, built without a display, with a settings folder of the
// test's own; and what the settings file holds on disk.

#include "processor/VeskandAudioProcessor.h"
#include "tests/support/ScopedEnvironment.h"
#include "tests/support/ScratchFolder.h"
#include "tests/ui/support/MessageLoop.h"
#include "ui/Editor.h"
#include "ui/EditorSettings.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <optional>

namespace veskand::test
{
// Points VARRIN_SETTINGS_HOME (and HOME, when asked) at fresh folders for its lifetime.
class ScopedSettingsHome : public ScopedEnvironment
{
public:
    explicit ScopedSettingsHome (bool alsoHome = false)
        : root (makeScratchFolder ("veskand-settings-test"))
    {
        root.getChildFile ("settings").createDirectory();
        root.getChildFile ("home").createDirectory();
        set ("VARRIN_SETTINGS_HOME", settingsFolder());
        if (alsoHome)
            set ("HOME", homeFolder());
    }

    ~ScopedSettingsHome() { root.deleteRecursively(); }

    juce::File settingsFolder() const { return root.getChildFile ("settings"); }
    juce::File homeFolder() const { return root.getChildFile ("home"); }
    juce::File editorSettingsFile() const { return ui::settingsFileFor ("Veskand", "settings"); }

private:
    juce::File root;
};

// The value of a key as the settings file on disk holds it; none when the file or the key is absent.
inline std::optional<juce::String> storedSetting (const juce::File& file, const juce::String& key)
{
    const auto xml = juce::parseXML (file);
    if (xml == nullptr)
        return std::nullopt;
    for (auto* value : xml->getChildWithTagNameIterator ("VALUE"))
        if (value->getStringAttribute ("name") == key)
            return value->getStringAttribute ("val");
    return std::nullopt;
}

using StoredSettings = std::map<juce::String, juce::String>;

// Every key of the settings file as written on disk, read with JUCE's own reader.
inline StoredSettings storedSettings (const juce::File& file)
{
    StoredSettings values;
    if (const auto xml = juce::parseXML (file))
        for (auto* value : xml->getChildWithTagNameIterator ("VALUE"))
            values[value->getStringAttribute ("name")] = value->getStringAttribute ("val");
    return values;
}

// Writes a settings file of many keys in the layout of JUCE's properties file (which itself looks
// each key up among all the others as it is set: far too slow for a hundred thousand).
inline void writeManySettings (const juce::File& file, const StoredSettings& values)
{
    juce::XmlElement document ("PROPERTIES");
    for (auto it = values.rbegin(); it != values.rend(); ++it)
    {
        auto* value = new juce::XmlElement ("VALUE");
        value->setAttribute ("name", it->first);
        value->setAttribute ("val", it->second);
        document.prependChildElement (value);
    }
    ASSERT_TRUE (document.writeTo (file)) << file.getFullPathName();
}

// How two sets of many settings differ, the first few keys of it, for a failure's message.
inline juce::String settingsDifference (const StoredSettings& actual, const StoredSettings& expected)
{
    juce::StringArray lines;
    int differing = 0;
    auto note = [&] (const juce::String& key, const juce::String& line)
    {
        if (++differing <= 5)
            lines.add (key + ": " + line);
    };
    for (const auto& [key, value] : expected)
        if (const auto found = actual.find (key); found == actual.end())
            note (key, "missing");
        else if (found->second != value)
            note (key, "\"" + found->second + "\" instead of \"" + value + "\"");
    for (const auto& [key, value] : actual)
        if (expected.count (key) == 0)
            note (key, "not expected");
    return juce::String (differing) + " keys differ of " + juce::String ((int) expected.size()) + "\n" + lines.joinIntoString ("\n");
}

// Writes a settings file as a user's earlier session left it, with JUCE's own properties file.
inline void writeSettings (const juce::File& file, std::initializer_list<std::pair<const char*, juce::var>> values)
{
    juce::PropertiesFile::Options options;
    options.storageFormat = juce::PropertiesFile::storeAsXML;
    juce::PropertiesFile properties (file, options);
    for (const auto& [key, value] : values)
        properties.setValue (key, value);
    ASSERT_TRUE (properties.save()) << file.getFullPathName();
}

class EditorFixture : public ::testing::Test
{
protected:
    // alsoHome: HOME is the test's own as well, for the folders the editor keeps under it
    explicit EditorFixture (bool alsoHome = false) : home (alsoHome) {}

    ScopedSettingsHome home;
    VeskandAudioProcessor processor;
    std::unique_ptr<ui::Editor> editor;

    ui::Editor& open()
    {
        editor = std::make_unique<ui::Editor> (processor);
        return *editor;
    }
    void close() { editor.reset(); }

    juce::File settingsFile() const { return home.editorSettingsFile(); }
    std::optional<juce::String> stored (const juce::String& key) const { return storedSetting (settingsFile(), key); }
};
} // namespace veskand::test
