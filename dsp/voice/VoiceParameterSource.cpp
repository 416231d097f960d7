/*
 * Looks up the voice's parameters in the JUCE tree. The value comes back as a pointer to the
 * tree's own atomic, the range as a copy.
 */
#include "dsp/voice/VoiceParameterSource.h"

namespace veskand::dsp
{
std::atomic<float>* ApvtsVoiceParameterSource::getRawValue (const char* parameterId) const
{
    return state->getRawParameterValue (parameterId);
}

juce::NormalisableRange<float> ApvtsVoiceParameterSource::getRange (const char* parameterId,
                                                                    juce::NormalisableRange<float> fallback) const
{
    if (auto* parameter = state->getParameter (parameterId))
        return parameter->getNormalisableRange();

    return fallback;
}
} // namespace veskand::dsp
