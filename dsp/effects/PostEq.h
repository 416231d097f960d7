#pragma once

#include "dsp/filters/Biquad.h"
#include "dsp/maths/SwitchFade.h"

#include <cmath>

// The voice's tone shaping after the modulation effect: a tilt made of a 200 Hz low shelf and a
// 2.5 kHz high shelf moving in opposite directions, and an 18 dB peaking notch (Q 4). Real-time
// safe; coefficients are recomputed only when a setting moves past its tolerance. Switching on or
// off crossfades with the dry signal over 5 ms.
namespace veskand::dsp
{
class PostEq
{
public:
    void prepare (double rate);
    // Clears the filter states and ends a running crossfade; settings are kept.
    void reset() noexcept;

    void setEnabled (bool shouldBeEnabled) noexcept;
    void setTiltDb (float db) noexcept;       // -12 .. 12: lows by -tilt, highs by +tilt
    void setNotchHz (float hz) noexcept;      // 50 .. 12000
    void setNotchDepth (float amount) noexcept; // 0 .. 1 (1 = 18 dB cut)

    // Inline for the switched-off equaliser, which the voice calls every sample as well.
    float process (float x) noexcept { return blend.isSilent() ? x : processBlended (x); }
    // What numSamples calls of process would give, in place: the left equaliser over `left`, the
    // right one over `right`. Switched on and faded in, both step in one loop with their filters in
    // registers; nothing may be handed in meanwhile.
    static void processPair (PostEq& leftEq, float* left, PostEq& rightEq, float* right, int numSamples) noexcept;

    // Whether process gives its input back; only a switch turned on changes that.
    bool isIdle() const noexcept { return blend.isSilent(); }

    bool isEnabled() const noexcept { return enabled; }
    float getTiltDb() const noexcept { return tiltDb; }
    float getNotchHz() const noexcept { return notchHz; }
    float getNotchDepth() const noexcept { return notchDepth; }

private:
    void updateTilt() noexcept;
    void updateNotch() noexcept;
    float processBlended (float x) noexcept;
    bool isSteady() const noexcept { return enabled && ! blend.isFading() && ! blend.isSilent(); }
    // Whether the shelves and the notch filter; otherwise they only track their input.
    bool isTilted() const noexcept { return std::abs (tiltDb) > 0.01f; }
    bool isNotched() const noexcept { return notchDepth > 0.001f; }
    template <bool tilted, bool notched> static void runSteadyPair (PostEq& leftEq, float* left, PostEq& rightEq, float* right, int numSamples) noexcept;
    float equalise (float x) noexcept;

    double sampleRate = 44100.0;
    bool enabled = false;
    float tiltDb = 0.0f;
    float notchHz = 800.0f;
    float notchDepth = 0.0f;
    Biquad lowShelf, highShelf, notch;

    // 0 dry .. 1 equalised; the filters start from zero states each time it leaves 0.
    SwitchFade blend;
};
} // namespace veskand::dsp
