#include "processor/VeskandAudioProcessor.h"

std::vector<veskand::presets::PresetEntry> VeskandAudioProcessor::getFactoryPrograms()
{
    return getFactoryPrograms (veskand::presets::findEmbeddedResource);
}

std::vector<veskand::presets::PresetEntry> VeskandAudioProcessor::getFactoryPrograms (const veskand::presets::ResourceLookup& resources)
{
    std::vector<veskand::presets::PresetEntry> programs;
    const auto catalogue = veskand::presets::Catalogue::load (resources);
    for (auto* entry : catalogue.getAllEntries())
        if (entry->available)
            programs.push_back (*entry);
    return programs;
}

int VeskandAudioProcessor::getNumPrograms() { return juce::jmax (1, (int) getFactoryPrograms (factoryResources).size()); }

int VeskandAudioProcessor::getCurrentProgram() { return juce::jlimit (0, getNumPrograms() - 1, (int) currentProgram.load()); }

void VeskandAudioProcessor::setCurrentProgram (int index)
{
    const auto programs = getFactoryPrograms (factoryResources);
    if (programs.empty())
    {
        currentProgram = 0;
        return;
    }
    const auto chosen = juce::jlimit (0, (int) programs.size() - 1, index);
    const auto& program = programs[(size_t) chosen];
    // a program whose file is broken is skipped silently: the host keeps the sound it had
    auto xml = veskand::presets::loadResourceXml (program.xml, factoryResources);
    if (xml == nullptr || ! applyPresetTree (*xml))
        return;
    setPresetInfo (program.displayName, "factory:" + program.xml);
    currentProgram = chosen;

    // How the host hears the new values depends on the thread. On our message thread the plug-in
    // client tells it of each at once. From any other thread (a VST3 host's own UI thread on Linux
    // until an editor is attached) the client hands them to the host with the next block, as
    // parameter changes coming from the processor, which the host passes on to its controller.
    // Nothing is sent again later from our message thread: there it would reach the host from a
    // thread that is neither its UI thread nor its audio thread.
}

const juce::String VeskandAudioProcessor::getProgramName (int index)
{
    const auto programs = getFactoryPrograms (factoryResources);
    if (programs.empty())
        return "Init";
    if (index < 0 || index >= (int) programs.size())
        return {};
    return programs[(size_t) index].displayName;
}

void VeskandAudioProcessor::changeProgramName (int, const juce::String&) {}
