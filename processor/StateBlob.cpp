#include "processor/VeskandAudioProcessor.h"
#include "processor/KeptText.h"
#include "processor/XmlReading.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

// Saving and restoring the whole instrument: the parameter tree plus the macros, the pattern, the
// MIDI-learn map and the editor's view state, with older documents migrated on the way in.
// Everything read back is treated as untrusted: a host may hand us any bytes at all.

namespace
{
constexpr int currentStateVersion = 2;
constexpr int numEditorPages = 5;
// The disclosure is a collapsed/expanded flag of the editor canvas.
constexpr int maxCanvasDisclosure = 1;
// Step notes beyond this land on the top MIDI note after any transposition and any scale snap, so
// clamping here changes nothing audible and keeps the sequencer's sums far from overflow.
constexpr int maxStoredStepNote = 127 + 127 + 12;

const juce::Identifier stateVersionId ("veskandStateVersion");
const juce::Identifier macrosType ("MACROS"), macroType ("MACRO");
const juce::Identifier patternType ("PATTERN"), stepType ("STEP");
const juce::Identifier midiLearnType ("MIDILEARN"), mapType ("MAP");
const juce::Identifier uiStateType ("UISTATE");
const juce::Identifier parameterTreeType ("PARAMS");

// JUCE 7's approximatelyEqual mishandles negative numbers; this is the usual float tolerance.
bool sameAfterFloatRounding (float a, float b)
{
    const auto difference = std::abs (a - b);
    return difference <= std::numeric_limits<float>::min()
           || difference <= std::numeric_limits<float>::epsilon() * juce::jmax (std::abs (a), std::abs (b));
}

// Integers arrive as text from XML; going through double survives "1e12" and absurd magnitudes.
juce::int64 readInteger (const juce::var& value, juce::int64 fallback, juce::int64 lowest, juce::int64 highest)
{
    if (value.isVoid())
        return fallback;
    const auto number = static_cast<double> (value);
    if (! std::isfinite (number))
        return fallback;
    return (juce::int64) juce::jlimit ((double) lowest, (double) highest, std::trunc (number));
}

float readFinite (const juce::var& value, float fallback)
{
    if (value.isVoid())
        return fallback;
    const auto number = static_cast<float> (value);
    return std::isfinite (number) ? number : fallback;
}

// Our documents are three levels deep.
bool shallowEnough (const juce::XmlElement& element, int depth)
{
    constexpr int maxDepth = 16;
    if (depth > maxDepth)
        return false;
    for (auto* child : element.getChildIterator())
        if (! shallowEnough (*child, depth + 1))
            return false;
    return true;
}

void removeChildrenOfType (juce::ValueTree& tree, const juce::Identifier& type)
{
    for (int i = tree.getNumChildren(); --i >= 0;)
        if (tree.getChild (i).hasType (type))
            tree.removeChild (i, nullptr);
}
} // namespace

juce::ValueTree VeskandAudioProcessor::copyParameterState()
{
    const juce::ScopedLock lock (undoHistoryLock);
    return apvts.copyState();
}

void VeskandAudioProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    auto tree = copyParameterState();
    writeMacros (tree);
    writePattern (tree);
    writeStateVersion (tree);

    removeChildrenOfType (tree, midiLearnType);
    juce::ValueTree midiLearn (midiLearnType);
    for (int cc = 0; cc < 128; ++cc)
    {
        const auto index = midiLearnMap[cc].load (std::memory_order_relaxed);
        if (index >= 0 && index < (int) parameterList.size() && parameterList[(size_t) index] != nullptr)
            midiLearn.appendChild (juce::ValueTree (mapType, { { "cc", cc }, { "param", parameterList[(size_t) index]->getParameterID() } }),
                                   nullptr);
    }
    if (midiLearn.getNumChildren() > 0)
        tree.appendChild (midiLearn, nullptr);

    removeChildrenOfType (tree, uiStateType);
    juce::ValueTree uiState (uiStateType);
    {
        const juce::ScopedLock lock (presetLock);
        if (presetName.isNotEmpty())
            uiState.setProperty ("presetName", presetName, nullptr);
        if (presetSource.isNotEmpty())
            uiState.setProperty ("presetSource", presetSource, nullptr);
    }
    uiState.setProperty ("presetDirty", presetDirty.load (std::memory_order_relaxed), nullptr);
    uiState.setProperty ("activeView", (int) activeView.load (std::memory_order_relaxed), nullptr);
    uiState.setProperty ("canvasDisclosure", (int) canvasDisclosure.load (std::memory_order_relaxed), nullptr);
    tree.appendChild (uiState, nullptr);

    if (auto xml = tree.createXml())
        copyXmlToBinary (*xml, destData);
}

void VeskandAudioProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    if (data == nullptr || sizeInBytes <= 0)
        return;
    const auto read = veskand::readXmlFromBinary (data, sizeInBytes);
    if (read.root == nullptr)
    {
        refuseState (read.problem);
        return;
    }
    if (const auto why = whyNotASound (*read.root, isParameterId()); why.isNotEmpty())
    {
        refuseState (why);
        return;
    }
    auto tree = treeFromXml (*read.root);
    sanitiseState (tree);

    // From here on the tree is the live state, which the editor's undo and the tree's timer write
    // from the message thread while a host restores from its own. The parameters, and so the host,
    // hear the restored values only once the history lock is let go: whoever listens may wait in
    // that call for a save on another thread, and the save takes the lock.
    veskand::LockedParameterTree::HeldValues values;
    {
        const juce::ScopedLock lock (undoHistoryLock);
        loadingState.store (true, std::memory_order_relaxed);
        values = apvts.replaceStateHoldingValues (tree);
        restoreSessionParts (tree);
    }
    apvts.release (values);
    loadingState.store (false, std::memory_order_relaxed);

    // the macros' positions are the parameters' values, which they hold only now
    for (int k = 0; k < numMacroSlots; ++k)
    {
        float v = 0.0f;
        if (auto* parameter = macroValueParameters[(size_t) k])
            v = parameter->getValue();
        else if (auto* raw = macroValueRaw[(size_t) k])
            v = raw->load (std::memory_order_relaxed);
        v = std::isfinite (v) ? juce::jlimit (0.0f, 1.0f, v) : 0.0f;
        macroValues[k].store (v, std::memory_order_relaxed);
        macroTouched[k].store (v > 0.0f, std::memory_order_relaxed);
    }
    macrosChanged.sendChangeMessage();
    patternChanged.sendChangeMessage();

    // no note, hold or running sequence may survive a restore
    resetPending.store (true);
}

// A state of another program (a host hands over whatever its session holds for this slot) or of
// nothing at all would reset every parameter it does not name and be saved back as it came; a
// document nested far deeper than ours is not one either, and building a value tree from it takes
// time that grows with the square of its depth. Each is refused whole: the sound and its name
// stay. The browser asks the same of a user file before it offers it.
juce::String VeskandAudioProcessor::whyNotASound (const juce::XmlElement& xml, const std::function<bool (const juce::String&)>& isParameter)
{
    if (xml.isTextElement())
        return "it is text, not an element";
    if (! shallowEnough (xml, 1))
        return "its elements are nested far too deep";
    // element names are case-sensitive: <params> is not ours
    if (xml.getTagName() != parameterTreeType.toString())
        return "it is a <" + xml.getTagName() + "> document, not a sound of this instrument";
    if (! isParameter)
        return {};
    for (auto* child : xml.getChildIterator())
        if (child->hasAttribute ("id") && isParameter (child->getStringAttribute ("id")))
            return {};
    return "it holds none of this instrument's parameters";
}

std::function<bool (const juce::String&)> VeskandAudioProcessor::isParameterId() const
{
    return [this] (const juce::String& id) { return apvts.getParameter (id) != nullptr; };
}

void VeskandAudioProcessor::refuseState (const juce::String& why)
{
    juce::Logger::writeToLog ("state: not loaded: " + why);
    {
        const juce::ScopedLock lock (stateProblemLock);
        stateLoadProblem = "The state the host handed over could not be loaded: " + why + ". The sound was not changed.";
    }
    stateLoadProblemWaiting.store (true, std::memory_order_release);
}

juce::String VeskandAudioProcessor::takeStateLoadProblem()
{
    if (! stateLoadProblemWaiting.exchange (false, std::memory_order_acq_rel))
        return {};
    const juce::ScopedLock lock (stateProblemLock);
    return std::exchange (stateLoadProblem, {});
}

// The parts of a restored state outside the parameters: the MIDI-learn map, the editor's view
// state and the preset's identity, the macro slots and the pattern.
void VeskandAudioProcessor::restoreSessionParts (const juce::ValueTree& tree)
{
    for (auto& entry : midiLearnMap)
        entry.store (-1, std::memory_order_relaxed);
    const auto midiLearn = tree.getChildWithName (midiLearnType);
    for (const auto& map : midiLearn)
    {
        if (! map.hasType (mapType))
            continue;
        const auto cc = readInteger (map.getProperty ("cc"), -1, -1, 128);
        const auto index = findParameterIndex (map.getProperty ("param").toString());
        if (cc >= 0 && cc < 128 && index >= 0)
            midiLearnMap[cc].store (index, std::memory_order_relaxed);
    }

    const auto uiState = tree.getChildWithName (uiStateType);
    setPresetInfo (uiState.getProperty ("presetName").toString(), uiState.getProperty ("presetSource").toString());
    presetDirty.store ((bool) uiState.getProperty ("presetDirty", false), std::memory_order_relaxed);
    activeView.store ((int32_t) readInteger (uiState.getProperty ("activeView"), 0, 0, numEditorPages - 1), std::memory_order_relaxed);
    canvasDisclosure.store ((int32_t) readInteger (uiState.getProperty ("canvasDisclosure"), 0, 0, maxCanvasDisclosure),
                           std::memory_order_relaxed);

    readMacros (tree);
    readPattern (tree);
}

void VeskandAudioProcessor::sanitiseState (juce::ValueTree& tree)
{
    migrateState (tree);

    for (auto child : tree)
    {
        if (! child.hasProperty ("id") || ! child.hasProperty ("value"))
            continue;
        auto* parameter = apvts.getParameter (child.getProperty ("id").toString());
        if (parameter == nullptr)
            continue;

        const auto v = static_cast<float> (child.getProperty ("value"));
        if (! std::isfinite (v))
        {
            child.setProperty ("value", (double) parameter->convertFrom0to1 (parameter->getDefaultValue()), nullptr);
            continue;
        }

        const auto& r = parameter->getNormalisableRange();
        // the range's own snap: its snapping function, else the nearest step (halfway rounds up)
        const auto c = juce::jlimit (r.start, r.end, r.snapToLegalValue (juce::jlimit (r.start, r.end, v)));
        if (! sameAfterFloatRounding (c, v))
            child.setProperty ("value", (double) c, nullptr);
    }
}

void VeskandAudioProcessor::migrateState (juce::ValueTree& tree)
{
    const auto version = (int) readInteger (tree.getProperty (stateVersionId), 0, -1, currentStateVersion + 1);
    if (version > currentStateVersion)
        return; // written by a newer instrument: take it as it is

    if (version <= 0)
    {
        // the stereo switch became a width, the drive switch a dry/wet mix
        if (! findParamChild (tree, "stereoWidth").isValid())
            if (auto stereoMode = findParamChild (tree, "stereoMode"); stereoMode.isValid())
                appendParamChild (tree, "stereoWidth", (double) stereoMode.getProperty ("value") < 0.5 ? 1.0 : 0.0);
        if (! findParamChild (tree, "driveMix").isValid())
            if (auto driveEnabled = findParamChild (tree, "driveEnabled"); driveEnabled.isValid())
                appendParamChild (tree, "driveMix", (double) driveEnabled.getProperty ("value") >= 0.5 ? 1.0 : 0.0);
        migrateModSlotsFromV1 (tree);
    }
    else if (version == 1)
    {
        migrateModSlotsFromV1 (tree);
    }

    writeStateVersion (tree);
}

void VeskandAudioProcessor::migrateModSlotsFromV1 (juce::ValueTree& tree)
{
    // each slot had one destination and one amount; they become the slot's first target
    for (int n = 1; n <= 8; ++n)
    {
        const auto slot = "mod" + juce::String (n);
        if (auto dest = findParamChild (tree, slot + "Dest"); dest.isValid() && ! findParamChild (tree, slot + "Target1Dest").isValid())
            appendParamChild (tree, slot + "Target1Dest", (double) dest.getProperty ("value"));
        if (auto amount = findParamChild (tree, slot + "Amount"); amount.isValid() && ! findParamChild (tree, slot + "Target1Depth").isValid())
            appendParamChild (tree, slot + "Target1Depth", (double) amount.getProperty ("value"));
    }
}

juce::ValueTree VeskandAudioProcessor::findParamChild (const juce::ValueTree& tree, const juce::String& id)
{
    for (const auto& child : tree)
        if (child.hasProperty ("id") && child.getProperty ("id").toString() == id)
            return child;
    return {};
}

void VeskandAudioProcessor::appendParamChild (juce::ValueTree& tree, const juce::String& id, double value)
{
    tree.appendChild (juce::ValueTree ("PARAM", { { "id", id }, { "value", value } }), nullptr);
}

// A document from outside becomes a value tree here. Stray text inside a hand-edited document has
// no place in a value tree and is dropped rather than handed to JUCE, which refuses it. A document
// nested far deeper than ours makes no tree.
//
// Of the entries naming one id only the last is kept: it is the one the parameter tree connects its
// parameter to (whatever the entry's element name), so the one every lookup of ours must find. The
// rest would only travel along in every saved state, while the parameter tree's restore looks at
// each of them once for every entry (a state with 100,000 copies of one parameter took seconds).
// The first of each element the restore reads by name (macros, pattern, learn map, view state)
// stays whatever its id.
juce::ValueTree VeskandAudioProcessor::treeFromXml (const juce::XmlElement& xml)
{
    if (xml.isTextElement() || ! shallowEnough (xml, 1))
        return {};

    std::function<void (juce::XmlElement&)> dropText = [&dropText] (juce::XmlElement& element)
    {
        element.deleteAllTextElements();
        for (auto* child : element.getChildIterator())
            dropText (*child);
    };

    juce::XmlElement rootAlone (xml);
    rootAlone.deleteAllChildElements();
    auto tree = juce::ValueTree::fromXml (rootAlone);

    std::vector<juce::ValueTree> entries;
    std::unordered_map<juce::String, size_t> lastOfId;
    for (auto* child : xml.getChildIterator())
    {
        if (child->isTextElement())
            continue;
        juce::XmlElement elementsOnly (*child);
        dropText (elementsOnly);
        entries.push_back (juce::ValueTree::fromXml (elementsOnly));
        if (entries.back().hasProperty ("id"))
            lastOfId[entries.back().getProperty ("id").toString()] = entries.size() - 1;
    }

    std::unordered_set<juce::String> partsRead;
    for (size_t i = 0; i < entries.size(); ++i)
    {
        const auto& entry = entries[i];
        const auto type = entry.getType();
        const auto lastOfItsId = ! entry.hasProperty ("id") || lastOfId[entry.getProperty ("id").toString()] == i;
        const auto isReadByName = type == macrosType || type == patternType || type == midiLearnType || type == uiStateType;
        const auto firstReadByName = isReadByName && partsRead.insert (type.toString()).second;
        if (lastOfItsId || firstReadByName)
            tree.appendChild (entry, nullptr);
    }
    return tree;
}

void VeskandAudioProcessor::writeStateVersion (juce::ValueTree& tree) { tree.setProperty (stateVersionId, currentStateVersion, nullptr); }

void VeskandAudioProcessor::readMacros (const juce::ValueTree& tree)
{
    auto slots = defaultMacroSlots();
    const auto macros = tree.getChildWithName (macrosType);
    for (const auto& macro : macros)
    {
        if (! macro.hasType (macroType))
            continue;
        const auto i = readInteger (macro.getProperty ("index"), -1, -1, numMacroSlots);
        if (i < 0 || i >= numMacroSlots)
            continue;
        auto& slot = slots[(size_t) i];
        slot.name = veskand::keptText (macro.getProperty ("name", slot.name).toString(), veskand::maxKeptNameLength);
        slot.destination = veskand::keptText (macro.getProperty ("dest", slot.destination).toString(), veskand::maxKeptNameLength);
        slot.depth = juce::jlimit (-1.0f, 1.0f, readFinite (macro.getProperty ("depth"), slot.depth));
    }

    const juce::ScopedLock lock (macroLock);
    macroSlots = slots;
}

void VeskandAudioProcessor::writeMacros (juce::ValueTree& tree)
{
    removeChildrenOfType (tree, macrosType);
    juce::ValueTree macros (macrosType);
    const juce::ScopedLock lock (macroLock);
    for (int i = 0; i < numMacroSlots; ++i)
    {
        const auto& slot = macroSlots[(size_t) i];
        macros.appendChild (juce::ValueTree (macroType, { { "index", i },
                                                          { "name", slot.name },
                                                          { "dest", slot.destination },
                                                          { "depth", (double) slot.depth } }),
                            nullptr);
    }
    tree.appendChild (macros, nullptr);
}

void VeskandAudioProcessor::readPattern (const juce::ValueTree& tree)
{
    struct Step
    {
        int32_t note = -1, flags = 0;
        float velocity = PatternStep::defaultVelocity;
    };
    Step steps[PerformSequencer::maxSteps];
    int stepCount = 16;

    const auto pattern = tree.getChildWithName (patternType);
    if (pattern.isValid())
    {
        stepCount = (int) readInteger (pattern.getProperty ("stepCount"), 16, 1, PerformSequencer::maxSteps);
        for (const auto& step : pattern)
        {
            if (! step.hasType (stepType))
                continue;
            const auto index = readInteger (step.getProperty ("index"), -1, -1, PerformSequencer::maxSteps);
            const auto note = readInteger (step.getProperty ("note"), -1, -1, maxStoredStepNote);
            if (index < 0 || index >= PerformSequencer::maxSteps || note < 0)
                continue;
            const bool tie = step.getProperty ("tie", false);
            const bool accent = step.getProperty ("accent", false);
            const auto velocity = readFinite (step.getProperty ("vel"), PatternStep::defaultVelocity);
            steps[index] = { (int32_t) note, (accent ? PatternStep::accentFlag : 0) | (tie ? PatternStep::tieFlag : 0),
                             juce::jlimit (0.0f, 1.0f, velocity) };
        }
    }

    for (int i = 0; i < PerformSequencer::maxSteps; ++i)
    {
        sequencer.steps[i].note.store (steps[i].note, std::memory_order_relaxed);
        sequencer.steps[i].flags.store (steps[i].flags, std::memory_order_relaxed);
        sequencer.steps[i].velocity.store (steps[i].velocity, std::memory_order_relaxed);
    }
    sequencer.settings.stepCount.store (stepCount, std::memory_order_relaxed);
}

void VeskandAudioProcessor::writePattern (juce::ValueTree& tree)
{
    removeChildrenOfType (tree, patternType);
    juce::ValueTree pattern (patternType);
    pattern.setProperty ("stepCount", getPatternLength(), nullptr);
    for (int i = 0; i < PerformSequencer::maxSteps; ++i)
    {
        const auto note = sequencer.steps[i].note.load (std::memory_order_relaxed);
        if (note < 0)
            continue;
        const auto flags = sequencer.steps[i].flags.load (std::memory_order_relaxed);
        pattern.appendChild (juce::ValueTree (stepType, { { "index", i },
                                                          { "note", note },
                                                          { "tie", (flags & PatternStep::tieFlag) != 0 },
                                                          { "accent", (flags & PatternStep::accentFlag) != 0 },
                                                          { "vel", (double) sequencer.steps[i].velocity.load (std::memory_order_relaxed) } }),
                             nullptr);
    }
    tree.appendChild (pattern, nullptr);
}
