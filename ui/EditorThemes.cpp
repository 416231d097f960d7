// The editor's side of the colour themes: the theme it opens with, a built-in theme chosen in the
// settings panel, a custom theme imported from a JSON file, the themes folder, and the restyling
// that follows every change. Message thread only; the file chooser's callback holds the editor by
// a safe pointer and does nothing once the editor is gone.

#include "ui/BuiltInThemes.h"
#include "ui/Editor.h"
#include "ui/Restyle.h"
#include "ui/ThemeFiles.h"
#include "ui/ThemeLayers.h"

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

juce::String describeRefusals (const std::vector<RefusedColour>& refused)
{
    juce::StringArray lines;
    for (const auto& r : refused)
        lines.add (r.key + ": " + r.reason);
    return "These colours could not be used and were left out of the theme:\n" + lines.joinIntoString ("\n");
}

// Installs a theme text the way it was stored, without telling anyone: the library form only
// when the library reads it cleanly, the token form when it has a token section. The text's
// nesting is bounded first, since a settings file can be edited by hand.
bool installThemeText (const juce::String& text)
{
    if (! jsonNestingWithin (text, maxThemeJsonDepth))
        return false;
    const auto root = juce::JSON::parse (text);
    if (isLibraryThemeForm (root, text))
    {
        juce::String error;
        auto parsed = parseVarrinThemeJson (text, error);
        if (! parsed.has_value() || error.isNotEmpty())
            return false;
        installVarrinTheme (std::move (parsed->theme));
        return true;
    }
    if (! applyThemeTokens (root))
        return false;
    syncVarrinThemeFromPalette();
    return true;
}
} // namespace

void Editor::restyleTree (juce::Component& root) { restyleSubtree (root); }

void Editor::restyleAndRepaint()
{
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
    if (themeName == customThemeKey && settings != nullptr && installThemeText (settings->getValue (themeJsonKey)))
    {
        restyleAndRepaint();
        return;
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

bool Editor::importThemeJson (const juce::String& text)
{
    const auto fail = [this] (const juce::String& why)
    {
        reportProblem (importFailedTitle, why);
        return false;
    };

    if (! jsonNestingWithin (text, maxThemeJsonDepth))
        return fail ("Theme JSON is nested deeper than any theme.");

    const auto root = juce::JSON::parse (text);
    std::vector<RefusedColour> refused;
    if (isLibraryThemeForm (root, text))
    {
        // the library's theme is installed only when it reads cleanly, contrast checks included
        juce::String error;
        auto parsed = parseVarrinThemeJson (text, error);
        if (! parsed.has_value() || error.isNotEmpty())
            return fail (error);
        installVarrinTheme (std::move (parsed->theme));
    }
    else
    {
        // the token reader rejects a wrong shape before it writes anything
        juce::String error;
        if (! applyThemeTokens (root, &error, &refused))
            return fail (error);
        syncVarrinThemeFromPalette();
    }

    storeThemeChoice (customThemeKey, text);
    restyleAndRepaint();
    if (! refused.empty())
        reportProblem (refusedColoursTitle, describeRefusals (refused));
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
