#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

// The instrument's 361 automatable parameters in their fixed order. The ids are the keys of
// every saved sound; the order is the index hosts and MIDI learn address parameters by.
namespace veskand::params
{
inline constexpr int numParameters = 361;

juce::AudioProcessorValueTreeState::ParameterLayout createParameterLayout();

// A range whose middle sits at the geometric mean of its bounds (or a fixed skew when a bound is
// not positive), for frequencies and times.
juce::NormalisableRange<float> logRange (float min, float max);
} // namespace veskand::params
