#include "ui/Header.h"

#include "processor/VeskandAudioProcessor.h"
#include "ui/widgets/EmptyPlace.h"

namespace veskand::ui
{
Header::Header (VeskandAudioProcessor& p) : processor (p), parameters (p.apvts)
{
    juce::ignoreUnused (processor, parameters);
}

Header::~Header() = default;

void Header::refresh() { refreshBpm(); }

void Header::refreshBpm() {}

void Header::setMeterLevel (float levelDb) { meterLevel = levelDb; }

void Header::setPresetPosition (int position, int count) { navigator.setPosition (position, count); }

void Header::setPresetName (const juce::String& name) { navigator.setPresetName (name); }

void Header::paint (juce::Graphics& g) { widgets::paintEmptyPlace (g, getLocalBounds(), "Header"); }
} // namespace veskand::ui
