#pragma once

// One control's edits of a host parameter during one pointer drag, as the host sees them: the
// change gesture opens at the first write that moves the value, every later write lies inside it,
// and it is ended exactly once, when the drag ends or when its owner goes away mid-drag (an editor
// closed under the pointer). A drag that moves nothing sends nothing. Message thread only.

#include <juce_audio_processors/juce_audio_processors.h>

namespace varrin::apvts
{
class ParameterGesture
{
public:
    ParameterGesture() = default;
    ~ParameterGesture() { end(); }

    // Writes a normalised value, clamped to 0..1, notifying the host. A value that is not a
    // number, a missing parameter or a value the parameter already holds writes nothing. A write
    // to another parameter than the open gesture's ends that gesture first.
    bool write (juce::RangedAudioParameter* parameter, float normalised);

    // Ends the open gesture, if any.
    void end();

    bool isOpen() const noexcept { return openOn != nullptr; }
    juce::RangedAudioParameter* parameter() const noexcept { return openOn; }

    // Differences below this (normalised) count as no move.
    static constexpr float unchanged = 1.0e-7f;

private:
    juce::RangedAudioParameter* openOn = nullptr;

    JUCE_DECLARE_NON_COPYABLE (ParameterGesture)
};
} // namespace varrin::apvts
