// The editor's side of the preset identity: which factory preset the header steps from, and the
// name and position it shows.

#include "processor/VeskandAudioProcessor.h"
#include "ui/Editor.h"

namespace veskand::ui
{
namespace
{
const juce::String factoryPrefix { "factory:" };
const juce::String userPrefix { "user:" };
const juce::String dirtyMarker { " *" };
} // namespace

void Editor::refreshPresetName()
{
    const auto count = catalogue.getNumEntries();
    header.setPresetPosition (catalogueIndex, count < 2 ? 1 : count);

    auto name = processor.getPresetName();
    if (name.isEmpty())
    {
        const auto entries = catalogue.getAllEntries();
        if (catalogueIndex >= 1 && catalogueIndex <= (int) entries.size())
            name = entries[(size_t) catalogueIndex - 1]->displayName;
    }
    if (processor.presetDirty.load() && name.isNotEmpty())
        name += dirtyMarker;
    header.setPresetName (name);
}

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

    if (auto xml = presets::loadResourceXml (entry.xml))
        processor.applyPresetTree (*xml);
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

void Editor::onBrowserPresetLoaded (const juce::String& id)
{
    const auto file = juce::File::isAbsolutePath (id) ? juce::File (id) : juce::File();
    const auto isUserFile = file.existsAsFile();
    if (! isUserFile)
        selectCatalogueEntry (id);

    juce::String name;
    if (isUserFile)
    {
        if (auto xml = juce::parseXML (file))
            name = xml->getStringAttribute ("displayName", file.getFileNameWithoutExtension());
    }
    else if (const auto* entry = catalogue.findByXml (id))
    {
        name = entry->displayName;
    }

    processor.setPresetInfo (name, (isUserFile ? userPrefix : factoryPrefix) + id);
    refreshPresetName();
}

// SEAM: the workflow and preset menus arrive with the header.
void Editor::showWorkflowMenu() {}
void Editor::showPresetMenu (juce::Component&) {}
} // namespace veskand::ui
