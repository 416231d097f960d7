/*
 * Leaves the buffer and the samples passed to its stages as they are and reads each parameter as
 * 0, so the sample rate set in prepare is the one setting it takes in.
 */
#include "dsp/MasterFx.h"

namespace veskand::dsp
{
MasterFx::MasterFx() {}
void MasterFx::bindParameters (juce::AudioProcessorValueTreeState&) {}
// Zero, a negative rate and NaN all fail the comparison and become 44100, so sampleRate is above
// zero afterwards.
void MasterFx::prepare (double rate) { sampleRate = rate > 0.0 ? rate : 44100.0; }
void MasterFx::reset() {}
void MasterFx::updateParameters() {}
void MasterFx::process (juce::AudioBuffer<float>&) {}
float MasterFx::read (ParameterIndex) const noexcept { return 0.0f; }
void MasterFx::resetDelay() noexcept {}
void MasterFx::updateDelayCoefficients() noexcept {}
float MasterFx::quantise (float x, float&) noexcept { return x; }
void MasterFx::processDelay (float&, float&) noexcept {}
void MasterFx::processCrusher (float&, float&) noexcept {}
void MasterFx::processLimiter (float&, float&) noexcept {}
void MasterFx::skipRamps() noexcept {}
void MasterFx::Crusher::restart() noexcept {}
uint32_t MasterFx::Crusher::nextRandom() noexcept { return randomState; }
void MasterFx::Limiter::updateReleaseCoefficient() noexcept {}
} // namespace veskand::dsp
