#pragma once

// Reading and writing modulation routes straight in the processor's parameters: the editor keeps
// no copy of the matrix, so the host's automation, undo and saved state see every change. Every
// write is one whole host gesture on its parameter. Message thread only.

#include <juce_audio_processors/juce_audio_processors.h>

class VeskandAudioProcessor;

namespace veskand::ui::matrix
{
constexpr int slotCount = 8;
constexpr int targetsPerSlot = 8;
constexpr int macroCount = 4;
constexpr float newRouteDepth = 0.35f;
// A route whose depth is below this is silent, and is raised to newRouteDepth when made again.
constexpr float silentDepth = 0.001f;

juce::String modSourceId (int slot);
juce::String modTargetDestId (int slot, int target);
juce::String modTargetDepthId (int slot, int target);
juce::String matrixModeId (int slot);
juce::String matrixCurveId (int slot);
juce::String macroTargetDestId (int macro, int target);
juce::String macroTargetDepthId (int macro, int target);

// Every parameter id of the matrix slots and macro targets, for listeners.
juce::StringArray matrixParameterIds();

// The index of a choice parameter, -1 when the id names none.
int choiceIndex (juce::AudioProcessorValueTreeState& state, const juce::String& id);
// A parameter's value in its own units, 0 when the id names none.
float parameterValue (juce::AudioProcessorValueTreeState& state, const juce::String& id);
float parameterValue (VeskandAudioProcessor& processor, const juce::String& id);

// One gesture each. The choice is left alone (no gesture) when it already has that index.
void setChoiceIndex (juce::AudioProcessorValueTreeState& state, const juce::String& id, int index);
// Writes even an unchanged value; the value is snapped and limited by the parameter's range.
void setParameterValue (juce::AudioProcessorValueTreeState& state, const juce::String& id, float value);

// Searches, lowest slot and target first; 0 when nothing matches.
int firstSlotForDestination (juce::AudioProcessorValueTreeState& state, int destination);
int targetIndexForDestination (juce::AudioProcessorValueTreeState& state, int slot, int destination);
int findModSlot (juce::AudioProcessorValueTreeState& state, int source, int destination);
juce::RangedAudioParameter* routeDepthParameter (juce::AudioProcessorValueTreeState& state, int source, int destination);
juce::RangedAudioParameter* depthParameterForDestination (juce::AudioProcessorValueTreeState& state, int destination);

int firstSlotForDestination (VeskandAudioProcessor& processor, int destination);
int targetIndexForDestination (VeskandAudioProcessor& processor, int slot, int destination);
int findModSlot (VeskandAudioProcessor& processor, int source, int destination);
juce::RangedAudioParameter* routeDepthParameter (VeskandAudioProcessor& processor, int source, int destination);
juce::RangedAudioParameter* depthParameterForDestination (VeskandAudioProcessor& processor, int destination);

// Makes the route exist: an existing one is kept (a silent one raised to the new-route depth), else
// it becomes the next free target of a slot of that source, else it takes the first empty slot.
// A slot taken afresh starts clean: up mode, linear curve, no target left over from an earlier
// use. False, with nothing written, when there is no room (or an id is 0 or less).
bool assignSourceToDestination (juce::AudioProcessorValueTreeState& state, int source, int destination);
bool routeSourceToDestination (VeskandAudioProcessor& processor, int source, int destination);

// True when a route from the source to the destination exists or could be made without
// overwriting anything.
bool hasRoomForRoute (juce::AudioProcessorValueTreeState& state, int source, int destination);

// Removes every route to the destination, from any source. A slot left with no route at all is
// freed (source off), so it is ready for another source.
void clearDestination (juce::AudioProcessorValueTreeState& state, int destination);
void clearDestination (VeskandAudioProcessor& processor, int destination);

// A depth as its parameter holds it, in its own units (-1..1).
float depthOf (const juce::RangedAudioParameter& depthParameter);
// Writes a depth in own units without a gesture of its own: callers bracket it.
void writeDepth (juce::RangedAudioParameter& depthParameter, float depth);
} // namespace veskand::ui::matrix
