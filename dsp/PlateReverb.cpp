/*
 * Leaves both channels as they are and stores the enable flag, bandwidth, decay, damping and mix
 * without clamping, so an out-of-range amount stays in its field as given.
 */
#include "dsp/PlateReverb.h"

#include <juce_core/juce_core.h>

namespace veskand::dsp
{
void ReverbLine::build (int, float, int) {}
void ReverbLine::clear() noexcept {}
float ReverbLine::allpass (float x) noexcept { return x; }
float ReverbLine::delayStep (float x) noexcept { return x; }
float ReverbLine::processModulated (float x, float) noexcept { return x; }
// A tap is given no input sample to hand back, so it returns silence, which adds nothing to a sum.
float ReverbLine::tap (int, float) const noexcept { return 0.0f; }

PlateReverb::PlateReverb() {}
// Written as a test for above zero so that NaN falls back to 44100 along with zero and negative
// rates.
void PlateReverb::prepare (double rate) { sampleRate = rate > 0.0 ? rate : 44100.0; }
void PlateReverb::reset() noexcept {}
void PlateReverb::process (float&, float&) noexcept {}
void PlateReverb::setEnabled (bool shouldBeEnabled) noexcept { enabled = shouldBeEnabled; }
void PlateReverb::setPredelaySeconds (float) noexcept {}
void PlateReverb::setBandwidth (float amount) noexcept { bandwidth = amount; }
void PlateReverb::setDecay (float amount) noexcept { decay = amount; }
void PlateReverb::setDamping (float amount) noexcept { damping = amount; }
void PlateReverb::setMix (float amount) noexcept { mix = amount; }
void PlateReverb::skipRamps() noexcept {}
float PlateReverb::runTank (ReverbTank&, float input, float) noexcept { return input; }
} // namespace veskand::dsp
