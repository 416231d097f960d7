/*
 * Keeps two kinds of macro state. Each value lives in an atomic that can be read without a lock,
 * and again in a host parameter; the names, destinations and depths sit in macroSlots and are read
 * and written under macroLock. A new value goes into the atomic first and then through
 * setMacroParameter to the host. An index outside the four slots reads as zero or an empty string
 * and writes nothing.
 */
#include "processor/MacroSlots.h"
#include "processor/VeskandAudioProcessor.h"
#include "processor/KeptText.h"

std::array<MacroSlot, numMacroSlots> defaultMacroSlots()
{
    // The second pair of braces belongs to the array inside std::array; slots that are braced
    // lists themselves need it.
    return { { { "GROW", "drive", 0.35f },
               { "MOTION", "oscDrift", 0.4f },
               { "WEIGHT", "filterCutoff", -0.4f },
               { "AIR", "noiseLevel", 0.55f } } };
}

namespace
{
bool isMacroIndex (int i) { return i >= 0 && i < numMacroSlots; }
}

float VeskandAudioProcessor::getMacroValue (int index) const
{
    return isMacroIndex (index) ? macroValues[index].load (std::memory_order_relaxed) : 0.0f;
}

void VeskandAudioProcessor::setMacroValue (int index, float value, int gesture)
{
    if (! isMacroIndex (index))
        return;
    const auto clamped = juce::jlimit (0.0f, 1.0f, value);
    macroValues[index].store (clamped, std::memory_order_relaxed);
    setMacroParameter (index, clamped, gesture);
}

void VeskandAudioProcessor::setMacroParameter (int index, float value, int gesture)
{
    if (! isMacroIndex (index))
        return;
    // Parameter ids count from 1, so index 0 is "macro1Value". A drag must send 0 first and 2
    // last, or the host is left with a gesture still open.
    auto* parameter = apvts.getParameter ("macro" + juce::String (index + 1) + "Value");
    if (parameter == nullptr)
        return;
    // gesture 0 opens a drag, 1 continues it, 2 closes it; anything else is a single set
    if (gesture == 0)
        parameter->beginChangeGesture();
    parameter->setValueNotifyingHost (juce::jlimit (0.0f, 1.0f, value));
    if (gesture == 2)
        parameter->endChangeGesture();
}

void VeskandAudioProcessor::resetMacros()
{
    // Names, destinations and depths stay as they are; the change message goes out once, after all
    // four values are zero.
    for (int k = 0; k < numMacroSlots; ++k)
    {
        macroValues[k].store (0.0f, std::memory_order_relaxed);
        if (auto* parameter = macroValueParameters[(size_t) k])
            parameter->setValueNotifyingHost (0.0f);
    }
    macrosChanged.sendChangeMessage();
}

juce::String VeskandAudioProcessor::getMacroName (int index) const
{
    if (! isMacroIndex (index))
        return {};
    const juce::ScopedLock lock (macroLock);
    return macroSlots[(size_t) index].name;
}

void VeskandAudioProcessor::setMacroName (int index, const juce::String& name)
{
    if (! isMacroIndex (index))
        return;
    {
        const juce::ScopedLock lock (macroLock);
        macroSlots[(size_t) index].name = veskand::keptText (name, veskand::maxKeptNameLength);
    }
    // The lock is already released here, so the message is not sent while holding it.
    presetDirty.store (true, std::memory_order_relaxed);
    macrosChanged.sendChangeMessage();
}

juce::String VeskandAudioProcessor::getMacroDestination (int index) const
{
    if (! isMacroIndex (index))
        return {};
    const juce::ScopedLock lock (macroLock);
    return macroSlots[(size_t) index].destination;
}

juce::String VeskandAudioProcessor::getMacroDestinationName (int index) const
{
    // The getter takes and releases macroLock itself, so the lock is free during the parameter
    // lookup. An id with no parameter is shown as it stands.
    const auto destination = getMacroDestination (index);
    if (destination.isEmpty())
        return {};
    if (auto* parameter = apvts.getParameter (destination))
        return parameter->getName (64);
    return destination;
}

float VeskandAudioProcessor::getMacroDepth (int index) const
{
    if (! isMacroIndex (index))
        return 0.0f;
    const juce::ScopedLock lock (macroLock);
    return macroSlots[(size_t) index].depth;
}
