#include "processor/VeskandAudioProcessor.h"
#include "ui/Editor.h"

// The factory both deliverables call: the standalone shell and the VST3 client each own the
// instance they get.
juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new VeskandAudioProcessor();
}

// Defined here, above both layers, so the processor never includes the editor's headers.
juce::AudioProcessorEditor* VeskandAudioProcessor::createEditor()
{
    return new veskand::ui::Editor (*this);
}
