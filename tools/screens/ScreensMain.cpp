// veskand_screens <output folder> [--scales 0.75,1,1.25,1.5] [--themes dark,...] [--states sound,...] [--list]
// Builds the real editor on a real processor for every registered theme, state and display scale
// and writes <output>/<theme>/<state>-<scale in percent>.png: the window as the user sees it at
// that scale. Needs no display; reads and writes no settings or presets of the user.

#include "Screens.h"

#include "processor/VeskandAudioProcessor.h"
#include "ui/EditorActions.h"
#include "ui/EditorSettings.h"
#include "varrin/widgets/FrameClock.h"

#include <iostream>

namespace screens
{
std::vector<State>& states()
{
    static std::vector<State> list;
    return list;
}

std::vector<Theme>& themes()
{
    static std::vector<Theme> list;
    return list;
}

void settle (int milliseconds) { juce::MessageManager::getInstance()->runDispatchLoopUntil (milliseconds); }
} // namespace screens

namespace
{
bool writePng (const juce::Image& image, const juce::File& file)
{
    file.getParentDirectory().createDirectory();
    file.deleteFile();
    juce::FileOutputStream out (file);
    return out.openedOk() && juce::PNGImageFormat().writeImageToStream (image, out);
}

// The values after an option ("--scales 1,1.5"), or none when the option is absent.
juce::StringArray option (juce::StringArray& args, const juce::String& name)
{
    const auto i = args.indexOf (name);
    if (i < 0 || i + 1 >= args.size())
        return {};
    auto values = juce::StringArray::fromTokens (args[i + 1], ",", {});
    values.trim();
    values.removeEmptyStrings();
    args.removeRange (i, 2);
    return values;
}

bool wanted (const juce::StringArray& filter, const juce::String& name) { return filter.isEmpty() || filter.contains (name); }

juce::String percent (float scale) { return juce::String (juce::roundToInt (scale * 100.0f)); }

// One shot: a fresh processor and editor, opened with the theme's settings and the scale, then put
// into the state.
juce::Image shoot (const screens::Theme& theme, const screens::State& state, float scale, const juce::File& settingsFile)
{
    settingsFile.deleteFile();
    // every state starts without user presets; a state that shows some writes them
    veskand::ui::EditorActions::userPresetFolder().deleteRecursively();
    {
        auto settings = veskand::ui::openSharedSettingsFile (settingsFile);
        for (const auto& [key, value] : theme.settings)
            settings->setValue (key, value);
        settings->setValue ("displayScale", scale);
        settings->save();
    }

    VeskandAudioProcessor processor;
    veskand::ui::Editor editor (processor);
    screens::settle();
    state.apply (editor);
    screens::settle();
    // off the screen the widgets that only keep pixels current are not ticked: give them the
    // frame a window coming onto the screen gets, so the picture shows what the window would
    varrin::widgets::FrameClock::tickVisibleUnder (editor);
    screens::settle();
    editor.tick();
    auto picture = editor.createComponentSnapshot (editor.getLocalBounds(), true, 1.0f);
    // a state may leave a menu open over the editor: it goes first, as closing the window would
    juce::PopupMenu::dismissAllActiveMenus();
    screens::settle();
    return picture;
}
} // namespace

int main (int argc, char** argv)
{
    juce::ScopedJuceInitialiser_GUI juce;

    juce::StringArray args;
    for (int i = 1; i < argc; ++i)
        args.add (argv[i]);
    const auto listOnly = args.contains ("--list");
    args.removeString ("--list");

    auto scales = std::vector<float> (veskand::ui::Editor::scaleSteps.begin(), veskand::ui::Editor::scaleSteps.end());
    if (const auto chosen = option (args, "--scales"); ! chosen.isEmpty())
    {
        scales.clear();
        for (const auto& s : chosen)
            scales.push_back (veskand::ui::Editor::snapScale (s.getFloatValue()));
    }
    const auto themeFilter = option (args, "--themes");
    const auto stateFilter = option (args, "--states");
    // "--help" (or a misspelt option) is no folder name: writing two thousand pictures into a
    // folder called "--help" is not what was asked for
    if (args.size() > 1 || (args.size() == 1 && args[0].startsWith ("-")))
    {
        std::cerr << "usage: veskand_screens <output folder> [--scales 0.75,1,1.25,1.5] [--themes dark,...] "
                     "[--states sound,...] [--list]\n";
        return args.contains ("--help") || args.contains ("-h") ? 0 : 2;
    }
    const auto out = juce::File::getCurrentWorkingDirectory().getChildFile (args.isEmpty() ? "screens" : args[0]);

    // the editor reads and writes its settings, and finds user presets, in folders of this run only
    juce::TemporaryFile settingsFolder;
    settingsFolder.getFile().createDirectory();
    setenv ("VARRIN_SETTINGS_HOME", settingsFolder.getFile().getFullPathName().toRawUTF8(), 1);
    setenv ("HOME", settingsFolder.getFile().getChildFile ("home").getFullPathName().toRawUTF8(), 1);
    unsetenv ("VESKAND_DEBUG_GRID");
    const auto settingsFile = veskand::ui::settingsFileFor ("Veskand", "settings");

    int written = 0, failures = 0;
    for (const auto& theme : screens::themes())
    {
        if (! wanted (themeFilter, theme.name))
            continue;
        for (const auto& state : screens::states())
        {
            if (! wanted (stateFilter, state.name))
                continue;
            for (const auto scale : scales)
            {
                const auto file = out.getChildFile (theme.name).getChildFile (state.name + "-" + percent (scale) + ".png");
                if (listOnly)
                {
                    std::cout << file.getFullPathName() << "\n";
                    continue;
                }
                if (writePng (shoot (theme, state, scale, settingsFile), file))
                    ++written;
                else
                {
                    std::cerr << "screens: cannot write " << file.getFullPathName() << "\n";
                    ++failures;
                }
            }
        }
    }
    settingsFolder.getFile().deleteRecursively();

    if (! listOnly)
        std::cout << "screens: " << written << " images in " << out.getFullPathName() << "\n";
    return failures == 0 && (listOnly || written > 0) ? 0 : 1;
}
