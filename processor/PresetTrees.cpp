#include "processor/VeskandAudioProcessor.h"
#include "processor/KeptText.h"

// A preset is the sound part of the state: parameters, macro slots and pattern. It never carries
// the MIDI-learn map or the editor's view state, which after a host restore sit in the parameter
// tree too (the view state names the user's own files).
std::unique_ptr<juce::XmlElement> VeskandAudioProcessor::buildPresetTree()
{
    auto tree = copyParameterState();
    for (int i = tree.getNumChildren(); --i >= 0;)
        if (tree.getChild (i).hasType ("MIDILEARN") || tree.getChild (i).hasType ("UISTATE"))
            tree.removeChild (i, nullptr);
    writeMacros (tree);
    writePattern (tree);
    writeStateVersion (tree);
    return tree.createXml();
}

bool VeskandAudioProcessor::applyPresetTree (const juce::XmlElement& xml, juce::String* whyNot)
{
    const auto refuse = [whyNot] (const juce::String& why)
    {
        juce::Logger::writeToLog ("preset: not applied: " + why);
        if (whyNot != nullptr)
            *whyNot = why;
        return false;
    };
    if (const auto why = whyNotASound (xml, isParameterId()); why.isNotEmpty())
        return refuse (why);
    auto tree = treeFromXml (xml);
    sanitiseState (tree);

    // A preset starts with its macros at rest. Zeroing them in the incoming tree lets the
    // parameter tree, the host and the saved state all see 0; setting the parameters behind the
    // tree's back would leave the preset's stored value in the next saved state.
    for (int k = 1; k <= numMacroSlots; ++k)
    {
        const auto id = "macro" + juce::String (k) + "Value";
        if (auto macro = findParamChild (tree, id); macro.isValid())
            macro.setProperty ("value", 0.0, nullptr);
        else
            appendParamChild (tree, id, 0.0);
    }

    // A host's program change arrives on the host's thread while the editor may be undoing, so the
    // tree takes the preset under the history lock; the parameters, and so the host, hear its
    // values only once the lock is let go (a host may wait in that call for a save on another
    // thread, and the save takes the lock).
    veskand::LockedParameterTree::HeldValues values;
    {
        const juce::ScopedLock lock (undoHistoryLock);
        loadingState.store (true, std::memory_order_relaxed);
        values = apvts.replaceStateHoldingValues (tree);
        readMacros (apvts.state);
        readPattern (apvts.state);
    }
    apvts.release (values);
    loadingState.store (false, std::memory_order_relaxed);
    presetDirty.store (false, std::memory_order_relaxed);

    for (int k = 0; k < numMacroSlots; ++k)
    {
        macroValues[k].store (0.0f, std::memory_order_relaxed);
        macroTouched[k].store (false, std::memory_order_relaxed);
    }
    macrosChanged.sendChangeMessage();
    patternChanged.sendChangeMessage();
    return true;
}

void VeskandAudioProcessor::loadInitPreset()
{
    static constexpr const char* initFile = "init_clean.xml";
    auto xml = veskand::presets::loadResourceXml (initFile, factoryResources);
    if (xml == nullptr || ! applyPresetTree (*xml))
        return;

    juce::String name ("init clean");
    const auto catalogue = veskand::presets::Catalogue::load (factoryResources);
    if (auto* entry = catalogue.findByXml (initFile))
        name = entry->displayName;
    setPresetInfo (name, juce::String ("factory:") + initFile);
}

juce::String VeskandAudioProcessor::getPresetName() const
{
    const juce::ScopedLock lock (presetLock);
    return presetName;
}

juce::String VeskandAudioProcessor::getPresetSource() const
{
    const juce::ScopedLock lock (presetLock);
    return presetSource;
}

void VeskandAudioProcessor::setPresetName (const juce::String& name)
{
    const juce::ScopedLock lock (presetLock);
    presetName = veskand::keptText (name, veskand::maxKeptNameLength);
    presetIdentityVersion.fetch_add (1, std::memory_order_release);
}

void VeskandAudioProcessor::setPresetInfo (const juce::String& name, const juce::String& source)
{
    {
        const juce::ScopedLock lock (presetLock);
        presetName = veskand::keptText (name, veskand::maxKeptNameLength);
        presetSource = veskand::keptText (source, veskand::maxKeptSourceLength);
        presetIdentityVersion.fetch_add (1, std::memory_order_release);
    }
    presetDirty.store (false, std::memory_order_relaxed);
}
