#pragma once

#include <juce_core/juce_core.h>

// The texts of every choice parameter. A choice parameter stores an index into its list, so the
// order of each list is part of every saved sound and must never change.
namespace ParameterChoiceLists
{
extern const juce::StringArray waveChoices;
extern const juce::StringArray detuneModeChoices;
extern const juce::StringArray oscRelationChoices;
extern const juce::StringArray subModeChoices;
extern const juce::StringArray subOctaveChoices;
extern const juce::StringArray subRoutingChoices;
extern const juce::StringArray noiseColourChoices;
extern const juce::StringArray modeChoices;
extern const juce::StringArray driveModeChoices;
extern const juce::StringArray drivePositionChoices;
extern const juce::StringArray feedbackPositionChoices;
extern const juce::StringArray filterModelChoices;
extern const juce::StringArray phaseModeChoices;
extern const juce::StringArray stereoModeChoices;
extern const juce::StringArray octaveChoices;
extern const juce::StringArray lfoShapeChoices;
extern const juce::StringArray lfoSyncChoices;
extern const juce::StringArray lfoRetrigChoices;
extern const juce::StringArray mbdModeChoices;
extern const juce::StringArray modFxModeChoices;
extern const juce::StringArray delayModeChoices;
extern const juce::StringArray crushDitherChoices;
extern const juce::StringArray keyRootChoices;
extern const juce::StringArray keyScaleChoices;
extern const juce::StringArray performModeChoices;
extern const juce::StringArray holdReleaseChoices;
extern const juce::StringArray divisionChoices;
extern const juce::StringArray arpModeChoices;
extern const juce::StringArray modModeChoices;
extern const juce::StringArray modCurveChoices;
extern const juce::StringArray modSourceChoices;
extern const juce::StringArray modDestinationChoices;
} // namespace ParameterChoiceLists
