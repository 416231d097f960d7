// The editor's side of the colour themes: the theme it opens with, a built-in theme chosen in the
// settings panel, a custom theme imported from a JSON file, the themes folder, and the restyling
// that follows every change. Message thread only; the file chooser's callback and the report of a
// stored theme that cannot be used hold the editor by a safe pointer and do nothing once it is gone.

#include "ui/BuiltInThemes.h"
#include "ui/Editor.h"
#include "ui/Restyle.h"
#include "ui/ThemeFiles.h"
#include "ui/ThemeLayers.h"
#include "ui/ThemePalette.h"

#include <set>

namespace veskand::ui
{
namespace
{
const juce::String themeNameKey { "themeName" };
const juce::String themeJsonKey { "themeJson" };
const juce::String darkThemeKey { "dark" };
const juce::String customThemeKey { "custom" };

const juce::String importFailedTitle { "Theme import failed" };
const juce::String refusedColoursTitle { "Theme imported without some colours" };
const juce::String storedThemeUnusedTitle { "Custom theme not used" };

// The stored themes already reported in this process (by hash): a theme that cannot be used is
// said once, not at every opening of every editor.
std::set<juce::int64>& reportedStoredThemes()
{
    static std::set<juce::int64> reported;
    return reported;
}
} // namespace

void Editor::restyleTree (juce::Component& root) { restyleSubtree (root); }

void Editor::restyleAndRepaint()
{
    // a dropdown makes its text box anew, in this colour, whenever anything around it changes
    lookAndFeel.setColour (juce::ComboBox::textColourId, ThemePalette::controlText);
    restyleTree (canvas);
    footer.refreshColours();
    repaint();
}

void Editor::applyTheme()
{
    if (applyBuiltInTheme (themeName))
    {
        syncVarrinThemeFromPalette();
        restyleAndRepaint();
        return;
    }
    if (themeName == customThemeKey && settings != nullptr)
    {
        const auto stored = settings->getValue (themeJsonKey);
        const auto install = stored.isEmpty() ? ThemeInstall { "No custom theme is stored.", {} } : installThemeText (stored);
        if (install.error.isEmpty())
        {
            restyleAndRepaint();
            return;
        }
        reportUnusableStoredTheme (stored, install.error);
    }
    // what the settings file holds stays as it is: a later editor may read it again
    applyBuiltInTheme (darkThemeKey);
    themeName = darkThemeKey;
    syncVarrinThemeFromPalette();
    restyleAndRepaint();
}

void Editor::chooseBuiltInTheme (const juce::String& key)
{
    const auto known = applyBuiltInTheme (key);
    if (! known)
        applyBuiltInTheme (darkThemeKey);
    syncVarrinThemeFromPalette();
    storeThemeChoice (known ? key : darkThemeKey, {});
    restyleAndRepaint();
}

// Said after the editor is built and shown, without holding up its opening.
void Editor::reportUnusableStoredTheme (const juce::String& stored, const juce::String& reason)
{
    const auto hash = stored.hashCode64();
    if (reportedStoredThemes().count (hash) != 0)
        return;
    const auto message = "The custom theme kept in the settings could not be used, so the editor opened with the Dark theme. " + reason;
    juce::MessageManager::callAsync ([safe = juce::Component::SafePointer<Editor> (this), hash, message]
                                     {
                                         // another editor may have said it in the meantime
                                         auto* editor = safe.getComponent();
                                         if (editor == nullptr || ! reportedStoredThemes().insert (hash).second)
                                             return;
                                         editor->reportProblem (storedThemeUnusedTitle, message);
                                     });
}

bool Editor::importThemeJson (const juce::String& text)
{
    const auto install = installThemeText (text, true);
    if (install.error.isNotEmpty())
    {
        reportProblem (importFailedTitle, install.error);
        return false;
    }

    storeThemeChoice (customThemeKey, text);
    restyleAndRepaint();
    if (! install.refused.empty())
        reportProblem (refusedColoursTitle, "These colours could not be used and were left out of the theme:\n"
                                                + describeRefusedColours (install.refused));
    return true;
}

bool Editor::importThemeFile (const juce::File& file)
{
    juce::String text;
    if (const auto read = readThemeFile (file, text); read.failed())
    {
        reportProblem (importFailedTitle, read.getErrorMessage());
        return false;
    }
    return importThemeJson (text);
}

void Editor::chooseThemeJson()
{
    const auto folder = prepareThemesFolder();
    auto chooser = std::make_shared<juce::FileChooser> ("Import Veskand theme", folder, "*.json", true);
    chooser->launchAsync (juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles,
                          [safe = juce::Component::SafePointer<Editor> (this), chooser] (const juce::FileChooser& fc)
                          {
                              const auto file = fc.getResult();
                              if (auto* editor = safe.getComponent(); editor != nullptr && file != juce::File())
                                  editor->importThemeFile (file);
                          });
}

juce::File Editor::prepareThemesFolder() { return actions.ensureThemesFolder (exportCustomTheme()); }

void Editor::revealThemesFolder()
{
    const auto folder = prepareThemesFolder();
    if (revealFolder)
        revealFolder (folder);
    else
        folder.revealToUser();
}

void Editor::storeThemeChoice (const juce::String& name, const juce::String& json)
{
    themeName = name;
    if (settings != nullptr)
    {
        settings->setValue (themeNameKey, name);
        if (json.isNotEmpty())
            settings->setValue (themeJsonKey, json);
        settings->save();
    }
    settingsPanel.setThemeName (name);
}
} // namespace veskand::ui
