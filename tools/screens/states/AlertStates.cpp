// The editor's alerts over the editor, each with the words the editor's own code finds: a settings
// file that cannot be read, a preset file that cannot be loaded, a save that cannot be written and
// a save that would replace another preset.

#include "Screens.h"

#include "processor/VeskandAudioProcessor.h"
#include "ui/EditorActions.h"
#include "ui/EditorSettings.h"

namespace
{
using veskand::ui::Editor;

const juce::String presetName { "Night drive" };

// An alert painted as its window paints it, with its buttons, centred over the canvas as the
// window is centred over it.
class AlertPicture : public screens::CanvasPicture
{
public:
    AlertPicture (Editor& e, juce::MessageBoxOptions alert) : screens::CanvasPicture (e), content (std::move (alert))
    {
        layout = look().layoutAlert (content);
        std::vector<juce::Button*> placed;
        for (int i = 0; i < content.getNumButtons(); ++i)
        {
            placed.push_back (buttons.add (new juce::TextButton (content.getButtonText (i))));
            addAndMakeVisible (placed.back());
        }
        veskand::ui::LookAndFeel::placeAlertButtons (layout, placed);
        showOnCanvas (layout.box.withCentre (editor.getCanvas().getLocalBounds().getCentre()));
    }

    void paint (juce::Graphics& g) override { look().paintAlert (g, content, layout); }

private:
    veskand::ui::LookAndFeel& look() { return dynamic_cast<veskand::ui::LookAndFeel&> (editor.getLookAndFeel()); }

    juce::MessageBoxOptions content;
    veskand::ui::AlertLayout layout;
    juce::OwnedArray<juce::TextButton> buttons;
};

// The editor's problems come out as pictures of its alert.
void pictureProblems (Editor& e)
{
    e.showProblem = [&e] (const juce::String& title, const juce::String& message) { new AlertPicture (e, Editor::problemAlert (title, message)); };
}

const screens::StateRegistration alertStates ({
    // the editor reads its file once, when it opens: a second reader of the same file, damaged
    // since, finds what the editor would have found
    { "alert-settings", [] (Editor& e)
      {
          const auto file = veskand::ui::settingsFileFor ("Veskand", "settings");
          // the file an earlier shot kept aside, so that this one is kept under the same name
          for (const auto& kept : file.getParentDirectory().findChildFiles (juce::File::findFiles, false, file.getFileName() + ".damaged*"))
              kept.deleteFile();
          file.replaceWithText ("\x01\x02 not a settings file");
          veskand::ui::SettingsFile damaged (file);
          if (damaged.hasProblem())
              new AlertPicture (e, Editor::problemAlert (damaged.getProblemTitle(), damaged.takeProblem()));
      } },
    { "alert-preset-not-loaded", [] (Editor& e)
      {
          pictureProblems (e);
          const auto file = veskand::ui::EditorActions::userPresetFileFor (presetName);
          file.getParentDirectory().createDirectory();
          file.replaceWithText ("not a preset");
          e.loadChosenPresetFile (file);
      } },
    // a folder where the preset's file would go: the save cannot replace it
    { "alert-preset-not-saved", [] (Editor& e)
      {
          pictureProblems (e);
          veskand::ui::EditorActions::userPresetFileFor (presetName).createDirectory();
          screens::processorOf (e).setPresetName (presetName);
          e.saveCurrentPreset (false);
      } },
    // a user preset of that name saved earlier, and the factory sound renamed to it
    { "alert-replace", [] (Editor& e)
      {
          e.askToConfirm = [&e] (const juce::String& title, const juce::String& message, const juce::String& confirmLabel, auto)
          { new AlertPicture (e, Editor::confirmAlert (title, message, confirmLabel)); };
          e.getActions().saveUserPreset (presetName);
          screens::processorOf (e).setPresetInfo (presetName, "factory:init_clean.xml");
          e.saveCurrentPreset (false);
      } },
});
} // namespace
