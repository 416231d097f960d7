/*
 * Prepares and resets two shelves and a notch together, stores the tilt and notch settings as
 * given, and returns samples unchanged.
 */
#include "dsp/PostEq.h"

#include <juce_core/juce_core.h>

namespace veskand::dsp
{
void PostEq::prepare (double rate)
{
    // Settled first, so that all three filters are prepared with the same positive rate.
    sampleRate = rate > 0.0 ? rate : 44100.0;
    lowShelf.prepare (sampleRate);
    highShelf.prepare (sampleRate);
    notch.prepare (sampleRate);
    updateTilt();
    updateNotch();
}

void PostEq::reset() noexcept
{
    // Clears the filters alone: tilt, notch settings and the enable flag survive a reset.
    lowShelf.reset();
    highShelf.reset();
    notch.reset();
}

void PostEq::setEnabled (bool shouldBeEnabled) noexcept { enabled = shouldBeEnabled; }
void PostEq::setTiltDb (float db) noexcept { tiltDb = db; }
void PostEq::setNotchHz (float hz) noexcept { notchHz = hz; }
void PostEq::setNotchDepth (float amount) noexcept { notchDepth = amount; }
float PostEq::process (float x) noexcept { return x; }
void PostEq::updateTilt() noexcept {}
void PostEq::updateNotch() noexcept {}
float PostEq::equalise (float x) noexcept { return x; }
} // namespace veskand::dsp
