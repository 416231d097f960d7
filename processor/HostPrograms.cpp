#include "processor/VeskandAudioProcessor.h"

std::vector<veskand::presets::PresetEntry> VeskandAudioProcessor::getFactoryPrograms()
{
    std::vector<veskand::presets::PresetEntry> programs;
    const auto catalogue = veskand::presets::Catalogue::loadEmbedded();
    for (auto* entry : catalogue.getAllEntries())
        if (entry->available)
            programs.push_back (*entry);
    return programs;
}

int VeskandAudioProcessor::getNumPrograms() { return juce::jmax (1, (int) getFactoryPrograms().size()); }

int VeskandAudioProcessor::getCurrentProgram() { return juce::jlimit (0, getNumPrograms() - 1, currentProgram); }

void VeskandAudioProcessor::setCurrentProgram (int) { currentProgram = 0; }

const juce::String VeskandAudioProcessor::getProgramName (int index)
{
    const auto programs = getFactoryPrograms();
    if (programs.empty())
        return "Init";
    if (index < 0 || index >= (int) programs.size())
        return {};
    return programs[(size_t) index].displayName;
}

void VeskandAudioProcessor::changeProgramName (int, const juce::String&) {}
