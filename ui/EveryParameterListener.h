#pragma once

// Hears every parameter of a processor through each parameter's own listener list. The editor's
// objects come and go while the audio thread notifies; this JUCE version walks the processor-wide
// listener list without its lock, so a listener added or removed there while a host automates can
// be called after it is gone. A parameter's own list is walked and changed under one lock.
// An owner registers after its members are made and unregisters first thing in its destructor.

#include <juce_audio_processors/juce_audio_processors.h>

namespace veskand::ui
{
inline void listenToEveryParameter (juce::AudioProcessor& processor, juce::AudioProcessorParameter::Listener& listener)
{
    for (auto* parameter : processor.getParameters())
        parameter->addListener (&listener);
}

inline void stopListeningToEveryParameter (juce::AudioProcessor& processor, juce::AudioProcessorParameter::Listener& listener)
{
    for (auto* parameter : processor.getParameters())
        parameter->removeListener (&listener);
}
} // namespace veskand::ui
