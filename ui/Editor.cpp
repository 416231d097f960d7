#include "ui/Editor.h"

#include "processor/VeskandAudioProcessor.h"
#include "ui/matrix/RoutingCheckPanel.h"

namespace veskand::ui
{
Editor::Editor (VeskandAudioProcessor& p) : juce::AudioProcessorEditor (p), processor (p)
{
    setSize (designWidth, designHeight);
    matrix::addRoutingCheckPanelIfRequested (*this, processor);
}

Editor::~Editor() = default;

void Editor::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (0xff15171c));
    g.setColour (juce::Colour (0xffd8dce6));
    g.setFont (28.0f);
    g.drawText ("Veskand", getLocalBounds(), juce::Justification::centred);
}

void Editor::timerCallback() {}
} // namespace veskand::ui
