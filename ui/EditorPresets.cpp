// The editor's side of the preset identity and its two menus: which factory preset the header
// steps from, the name and position it shows, saving and loading user presets, and the workflow
// menu's whole-patch actions. Message thread only; every menu, prompt and chooser callback holds
// the editor by a safe pointer and does nothing once the editor is gone.

#include "processor/VeskandAudioProcessor.h"
#include "ui/Editor.h"
#include "ui/PresetFileReader.h"
#include "ui/views/BrowseView.h"
#include "varrin/widgets/ClickMenu.h"
#include "varrin/widgets/KeyFocus.h"
#include "varrin/widgets/NamePromptDialog.h"

namespace veskand::ui
{
namespace
{
const juce::String factoryPrefix { "factory:" };
const juce::String userPrefix { "user:" };
const juce::String dirtyMarker { " *" };
const juce::String initPresetFile { "init_clean.xml" };

enum PresetMenuItem
{
    savePresetItem = 1,
    savePresetAsItem = 2,
    loadPresetItem = 3,
    revealFolderItem = 4
};

struct RandomiseItem
{
    const char* text;
    const char* group;
};
constexpr RandomiseItem randomiseItems[] = {
    { "Oscillators", "osc" }, { "Filter", "filter" }, { "Drive", "drive" }, { "Movement", "movement" }, { "Full patch", "full" },
};
constexpr float morphSteps[] = { 0.25f, 0.5f, 0.75f };
} // namespace

juce::MessageBoxOptions Editor::problemAlert (const juce::String& title, const juce::String& message)
{
    return juce::MessageBoxOptions()
        .withIconType (juce::MessageBoxIconType::WarningIcon)
        .withTitle (title)
        .withMessage (message)
        .withButton (TRANS ("OK"));
}

juce::MessageBoxOptions Editor::confirmAlert (const juce::String& title, const juce::String& message,
                                              const juce::String& confirmLabel)
{
    return juce::MessageBoxOptions()
        .withIconType (juce::MessageBoxIconType::QuestionIcon)
        .withTitle (title)
        .withMessage (message)
        .withButton (confirmLabel)
        .withButton (TRANS ("Cancel"));
}

// The alert is centred over the canvas, so its window takes the canvas's scale: at every display
// scale it is as large, next to the editor, as the editor's own text and buttons.
void Editor::reportProblem (const juce::String& title, const juce::String& message)
{
    if (showProblem)
    {
        showProblem (title, message);
        return;
    }
    juce::AlertWindow::showAsync (problemAlert (title, message).withAssociatedComponent (&canvas),
                                  juce::ModalCallbackFunction::create ([restore = keyboardFocusRestorer()] (int) { restore(); }));
}

// An alert is a window of its own and takes the keyboard while it is open. When it closes, the
// window system gives the editor's window the focus back late or not at all, and JUCE then hands
// the keys to what its window last held when the window system last took the focus away (often a
// page under the browser). So the keys go back to what held them before the alert (else to the
// overlay or page), and the window remembers them there, for the focus-in that follows. An alert
// opened by a mouse pick from a menu finds the keys nowhere: the menu's click took the window's
// focus, and they were where the window will give them back.
std::function<void()> Editor::keyboardFocusRestorer()
{
    auto* holder = varrin::widgets::keysHolderOf (*this);
    const SafePointer<juce::Component> previous (isParentOf (holder) ? holder : nullptr);
    const SafePointer<Editor> safe (this);
    return [safe, previous]
    {
        auto* editor = safe.getComponent();
        if (editor == nullptr)
            return;
        if (auto* component = previous.getComponent(); component != nullptr && component->isShowing())
            varrin::widgets::giveKeysTo (*component);
        else
            editor->focusOverlayOrPage();
    };
}

// ---- naming and stepping

juce::String Editor::currentPresetName() const
{
    auto name = processor.getPresetName();
    if (name.isEmpty())
    {
        const auto entries = catalogue.getAllEntries();
        if (catalogueIndex >= 1 && catalogueIndex <= (int) entries.size())
            name = entries[(size_t) catalogueIndex - 1]->displayName;
    }
    return name;
}

void Editor::followProcessorPreset()
{
    // read before the source, so a change made meanwhile is taken again at the next tick
    shownPresetIdentity = processor.getPresetIdentityVersion();
    const auto source = processor.getPresetSource();
    if (source.startsWith (factoryPrefix))
        selectCatalogueEntry (source.substring (factoryPrefix.length()));
    refreshPresetName();
}

void Editor::refreshPresetName()
{
    lastDirty = processor.presetDirty.load();
    const auto count = catalogue.getNumEntries();
    header.setPresetPosition (catalogueIndex, count < 2 ? 1 : count);

    auto name = currentPresetName();
    if (lastDirty && name.isNotEmpty())
        name += dirtyMarker;
    header.setPresetName (name);
}

// Stepping stops at both ends of the library: previous on the first entry and next on the last
// reload that entry. An entry whose sound cannot be read changes nothing and says so, instead of
// naming a sound that never loaded.
void Editor::selectFactoryPreset (int position)
{
    const auto entries = catalogue.getAllEntries();
    const auto count = (int) entries.size();
    if (count == 0)
        return;
    position = juce::jlimit (1, count, position);
    const auto& entry = *entries[(size_t) position - 1];

    if (! entry.available)
    {
        catalogueIndex = position;
        processor.setPresetInfo ({}, {});
        refreshPresetName();
        return;
    }

    auto xml = presets::loadResourceXml (entry.xml);
    if (xml == nullptr || ! processor.applyPresetTree (*xml))
    {
        const auto message = "The factory preset \"" + entry.displayName + "\" could not be read. The sound was not changed.";
        reportProblem ("Preset not loaded", message);
        return;
    }
    catalogueIndex = position;
    processor.setPresetInfo (entry.displayName, factoryPrefix + entry.xml);
    refreshPresetName();
}

void Editor::selectCatalogueEntry (const juce::String& xmlFileName)
{
    int position = 1;
    for (const auto* entry : catalogue.getAllEntries())
    {
        if (entry->xml == xmlFileName)
        {
            catalogueIndex = position;
            return;
        }
        ++position;
    }
}

// User presets arrive as full paths inside the user folder, factory presets as the embedded file
// name; a factory id is never looked up on disk.
void Editor::onBrowserPresetLoaded (const juce::String& id)
{
    const auto isUserFile = EditorActions::isUserPresetFile (id);
    if (! isUserFile)
        selectCatalogueEntry (id);

    juce::String name;
    if (isUserFile)
    {
        const juce::File file (id);
        if (const auto read = readPresetFile (file); read.root != nullptr)
            name = EditorActions::presetNameOf (*read.root, file);
    }
    else if (const auto* entry = catalogue.findByXml (id))
    {
        name = entry->displayName;
    }

    processor.setPresetInfo (name, (isUserFile ? userPrefix : factoryPrefix) + id);
    refreshPresetName();
}

void Editor::loadInitPreset()
{
    processor.loadInitPreset();
    selectCatalogueEntry (initPresetFile);
    refreshPresetName();
}

// ---- the workflow menu

juce::PopupMenu Editor::buildWorkflowMenu()
{
    const SafePointer<Editor> safe (this);
    // an item's action: run it on the editor, if the editor still exists
    const auto act = [safe] (std::function<void (Editor&)> fn)
    {
        return [safe, fn]
        {
            if (auto* editor = safe.getComponent())
                fn (*editor);
        };
    };
    // undo, recall, morph and randomise name the preset anew only when they did something
    const auto actThenRefresh = [act] (std::function<bool (Editor&)> fn)
    {
        return act ([fn] (Editor& e)
                    {
                        if (fn (e))
                            e.refreshPresetName();
                    });
    };

    juce::PopupMenu menu;
    menu.addItem ("Undo", actions.canUndo(), false, actThenRefresh ([] (Editor& e) { return e.actions.undo(); }));
    menu.addItem ("Redo", actions.canRedo(), false, actThenRefresh ([] (Editor& e) { return e.actions.redo(); }));
    menu.addSeparator();
    menu.addItem ("Capture A", true, false, act ([] (Editor& e) { e.actions.capture (true); }));
    menu.addItem ("Capture B", true, false, act ([] (Editor& e) { e.actions.capture (false); }));
    menu.addItem ("Recall A", actions.hasCapture (true), false, actThenRefresh ([] (Editor& e) { return e.actions.recall (true); }));
    menu.addItem ("Recall B", actions.hasCapture (false), false, actThenRefresh ([] (Editor& e) { return e.actions.recall (false); }));

    juce::PopupMenu morph;
    for (const auto t : morphSteps)
        morph.addItem (juce::String (juce::roundToInt (t * 100.0f)) + "%", actions.canMorph(), false,
                       actThenRefresh ([t] (Editor& e) { return e.actions.morph (t); }));
    menu.addSubMenu ("Morph A to B", morph);

    juce::PopupMenu randomise;
    for (const auto& item : randomiseItems)
    {
        const juce::String group (item.group);
        randomise.addItem (item.text, true, false, actThenRefresh ([group] (Editor& e) { return e.actions.randomise (group); }));
    }
    menu.addSubMenu ("Randomise", randomise);
    menu.addSeparator();

    menu.addItem ("Load init preset", true, false, act ([] (Editor& e) { e.loadInitPreset(); }));
    menu.addItem ("Open matrix", true, false, act ([] (Editor& e) { e.goToPage (MainPage::Matrix); }));
    menu.addItem ("Browse presets", true, false, act ([] (Editor& e) { e.setOverlay (OverlayMode::Browser); }));
    menu.addSeparator();
    menu.addItem (juce::String::fromUTF8 ("Settings\xe2\x80\xa6"), true, false, act ([] (Editor& e) { e.setOverlay (OverlayMode::Settings); }));
    return menu;
}

void Editor::showWorkflowMenu()
{
    auto menu = buildWorkflowMenu();
    menu.showMenuAsync (varrin::widgets::menuAtPointer (menu, header.getMenuButton()));
}

// ---- the preset menu

juce::PopupMenu Editor::buildPresetMenu()
{
    juce::PopupMenu menu;
    menu.addItem (savePresetItem, "Save preset");
    menu.addItem (savePresetAsItem, "Save preset as...");
    menu.addSeparator();
    menu.addItem (loadPresetItem, "Load preset from file...");
    menu.addSeparator();
    menu.addItem (revealFolderItem, "Reveal user preset folder");
    return menu;
}

void Editor::showPresetMenu (juce::Component& target)
{
    const SafePointer<Editor> safe (this);
    auto menu = buildPresetMenu();
    menu.showMenuAsync (varrin::widgets::menuHangingFrom (menu, target), [safe] (int itemId)
                        {
                            if (auto* editor = safe.getComponent())
                                editor->runPresetMenuItem (itemId);
                        });
}

void Editor::runPresetMenuItem (int itemId)
{
    switch (itemId)
    {
        case savePresetItem: saveCurrentPreset (false); break;
        case savePresetAsItem: saveCurrentPreset (true); break;
        case loadPresetItem: loadPresetFromFile(); break;
        case revealFolderItem: actions.revealUserPresetFolder(); break;
        default: break; // dismissed
    }
}

// ---- saving and loading user presets

void Editor::saveCurrentPreset (bool askName)
{
    const auto folder = EditorActions::userPresetFolder();
    if (! folder.isDirectory())
        folder.createDirectory();

    auto name = processor.getPresetName();
    if (name.isEmpty())
        name = "untitled";

    if (! askName)
    {
        saveUnderName (name, true);
        return;
    }
    const SafePointer<Editor> safe (this);
    promptPresetName (name, [safe] (const juce::String& chosen)
                      {
                          if (auto* editor = safe.getComponent())
                              editor->saveUnderName (chosen, false);
                      });
}

// A save never replaces a file unasked, whatever preset it holds, except "Save preset" writing the
// current user preset back into its own file.
void Editor::saveUnderName (const juce::String& name, bool inPlace)
{
    const auto replaced = actions.presetReplacedBySaving (name, inPlace);
    if (! replaced.has_value())
    {
        writeUserPreset (name);
        return;
    }

    const auto file = EditorActions::userPresetFileFor (name);
    const auto message = replaced->trim() == name.trim()
                             ? "A user preset named \"" + name + "\" already exists. Replace it with the current sound?"
                             : "The file " + file.getFileName() + " holds the preset \"" + *replaced + "\". Replace it with \"" + name + "\"?";
    const SafePointer<Editor> safe (this);
    const auto answer = [safe, name] (bool confirmed)
    {
        if (auto* editor = safe.getComponent(); editor != nullptr && confirmed)
            editor->writeUserPreset (name);
    };
    const juce::String title { "Replace preset?" }, confirmLabel { "Replace" };
    if (askToConfirm)
    {
        askToConfirm (title, message, confirmLabel, answer);
        return;
    }
    // Return replaces, Escape cancels (and so does closing the window)
    juce::AlertWindow::showAsync (confirmAlert (title, message, confirmLabel).withAssociatedComponent (&canvas),
                                  juce::ModalCallbackFunction::create ([answer, restore = keyboardFocusRestorer()] (int result)
                                                                       {
                                                                           restore();
                                                                           answer (result != 0);
                                                                       }));
}

void Editor::writeUserPreset (const juce::String& name)
{
    const auto result = actions.saveUserPreset (name);
    if (result.failed())
    {
        reportProblem ("Preset not saved", result.getErrorMessage());
        return;
    }
    if (browser != nullptr)
        browser->refresh();
    refreshPresetName();
}

void Editor::promptPresetName (const juce::String& initialName, std::function<void (const juce::String&)> onCommit)
{
    varrin::widgets::NamePromptDialog::Config config;
    config.title = "Save preset";
    config.message = "Name your preset";
    config.initialText = initialName;
    config.confirmLabel = "Save";
    config.cancelLabel = "Cancel";
    config.accessibleTitle = "Save preset dialog";
    varrin::widgets::NamePromptDialog::show (*this, config, std::move (onCommit), nullptr);
}

void Editor::loadPresetFromFile()
{
    const auto folder = EditorActions::userPresetFolder();
    if (! folder.isDirectory())
        folder.createDirectory();

    auto chooser = std::make_shared<juce::FileChooser> ("Load Veskand preset", folder, "*.xml", true, false, nullptr);
    const SafePointer<Editor> safe (this);
    chooser->launchAsync (juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles,
                          [safe, chooser] (const juce::FileChooser& done)
                          {
                              if (auto* editor = safe.getComponent())
                                  editor->loadChosenPresetFile (done.getResult());
                          });
}

void Editor::loadChosenPresetFile (const juce::File& file)
{
    if (file == juce::File())
        return; // cancelled
    const auto result = actions.loadUserPresetFile (file);
    if (result.failed())
    {
        reportProblem ("Preset not loaded", result.getErrorMessage());
        return;
    }
    refreshPresetName();
}
} // namespace veskand::ui
