/*
 * Gives tests static functions that read or set a processor's private members directly, plus a
 * table of fake resources to feed it. A test fills the table by file name, makes a lookup from it
 * and hands that to the processor in place of the one it holds. The lookup and the data it returns
 * point into the table, so the table must outlive every use of them.
 */
#pragma once

#include "processor/VeskandAudioProcessor.h"

#include <map>
#include <string>

// Reaches the processor's private state that the state, preset and program tests observe or set.
class VeskandStateTestAccess
{
public:
    static void useResources (VeskandAudioProcessor& p, veskand::presets::ResourceLookup lookup) { p.factoryResources = std::move (lookup); }
    static void sanitise (VeskandAudioProcessor& p, juce::ValueTree& tree) { p.sanitiseState (tree); }
    static bool macroTouched (VeskandAudioProcessor& p, int k) { return p.macroTouched[k].load(); }
    static void touchMacro (VeskandAudioProcessor& p, int k) { p.macroTouched[k] = true; }
    static int canvasDisclosure (VeskandAudioProcessor& p) { return p.canvasDisclosure.load(); }
    static void setCanvasDisclosure (VeskandAudioProcessor& p, int value) { p.canvasDisclosure = value; }
    static void learn (VeskandAudioProcessor& p, int cc, const juce::String& parameterID) { p.midiLearnMap[cc] = p.findParameterIndex (parameterID); }
    static int learnedIndex (VeskandAudioProcessor& p, int cc) { return p.midiLearnMap[cc].load(); }
    // Clears the flag while reading it, so a second call gives false until something sets it
    // again.
    static bool takeResetPending (VeskandAudioProcessor& p) { return p.resetPending.exchange (false); }
    static int currentProgramMember (VeskandAudioProcessor& p) { return p.currentProgram; }
};

namespace veskand::test
{
// A small table of named resources standing in for the embedded data.
struct FakeResources
{
    std::map<juce::String, std::string> files; // resource name ("a_xml") -> bytes

    void add (const juce::String& fileName, const std::string& bytes) { files[veskand::presets::resourceNameFor (fileName)] = bytes; }

    veskand::presets::ResourceLookup lookup() const
    {
        return [this] (const juce::String& name) -> veskand::presets::ResourceData
        {
            auto found = files.find (name);
            if (found == files.end())
                return {};
            // Points at the stored bytes without copying them. Adding other names leaves them in
            // place, but adding the same name again may move them.
            return { found->second.data(), (int) found->second.size() };
        };
    }
};
} // namespace veskand::test
