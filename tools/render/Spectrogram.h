#pragma once

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_graphics/juce_graphics.h>

// A picture of a take: time across, a logarithmic frequency axis up, level as colour, with the
// level envelope underneath. For looking at a sound's movement, not for measuring it.
namespace veskand::render
{
juce::Image drawSpectrogram (const juce::AudioBuffer<float>& audio, double sampleRate, const juce::String& title);
bool writePng (const juce::Image& image, const juce::File& file);
} // namespace veskand::render
