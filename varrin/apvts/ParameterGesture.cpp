/*
 * Filters out writes that change nothing and opens the host gesture only when a real change
 * arrives.
 */
#include "varrin/apvts/ParameterGesture.h"

#include <cmath>

namespace varrin::apvts
{
bool ParameterGesture::write (juce::RangedAudioParameter* parameter, float normalised)
{
    if (parameter == nullptr || ! std::isfinite (normalised))
        return false;
    const auto value = juce::jlimit (0.0f, 1.0f, normalised);
    const auto current = parameter->getValue();
    if (std::isfinite (current) && std::abs (value - current) < unchanged)
        return false;

    // The gesture must open before the first value is sent.
    if (openOn != parameter)
    {
        end();
        openOn = parameter;
        openOn->beginChangeGesture();
    }
    parameter->setValueNotifyingHost (value);
    return true;
}

void ParameterGesture::end()
{
    if (openOn == nullptr)
        return;
    auto* p = openOn;
    // Cleared before the host is told, so a nested call to end finds nothing open.
    openOn = nullptr;
    p->endChangeGesture();
}
} // namespace varrin::apvts
