#pragma once

#include "dsp/maths/DspHelpers.h"

// A switched choice (a drive mode, a filter model, the drive position, a routing) that fades from
// the value it had to the new one over 5 ms. The incoming path's weight rises along a smoothstep
// and the outgoing one's falls by as much, so the fade has no corner and, where the two paths
// agree, no change of level; where they differ in phase the mix stays between them. A change asked
// for while a fade runs waits for its end (a later one replaces it; asking for the running target
// drops it). Plain value type; audio thread only.
namespace veskand::dsp
{
class SwitchCrossfade
{
public:
    void prepare (double sampleRate) noexcept
    {
        length = switchFadeLength (sampleRate);
        finish();
    }

    // Starts a fade to value, or queues it behind the running one. Returns whether a fade started.
    bool request (int value) noexcept
    {
        if (remaining <= 0)
        {
            pending = false;
            if (value == target)
                return false;
            from = target;
            target = value;
            remaining = length;
            return true;
        }
        pending = value != target;
        waiting = value;
        return false;
    }

    // For a switch that follows its value at once: a new value starts a fade from the current
    // one straight away. A running fade sent back to the value it came from turns round where it
    // stands (the two swap roles and the weights run back from where they were, so the mix stays
    // continuous); sent anywhere else it starts again from the value that was fading in. Returns
    // whether the value changed.
    bool latch (int value) noexcept
    {
        if (value == target)
            return false;
        pending = false;
        if (remaining > 0 && value == from)
        {
            from = target;
            target = value;
            remaining = std::max (1, length - remaining);
            return true;
        }
        from = target;
        target = value;
        remaining = length;
        return true;
    }

    // Whether a latch to value would turn a running fade round.
    bool wouldTurnRound (int value) const noexcept { return remaining > 0 && value == from && value != target; }

    // At once, without a fade (a note-on).
    void snap (int value) noexcept
    {
        target = from = value;
        remaining = 0;
        pending = false;
    }

    // Ends a running fade on its target and drops a waiting change.
    void finish() noexcept
    {
        from = target;
        remaining = 0;
        pending = false;
    }

    int current() const noexcept { return target; }
    int previous() const noexcept { return from; }
    bool isFading() const noexcept { return remaining > 0; }
    bool isLastStep() const noexcept { return remaining == 1; }
    int fadeLength() const noexcept { return length; }

    // The incoming path's weight at this sample: smoothstep of the share of the fade done before
    // it (0 at the first sample, 1 when no fade runs).
    float incomingWeight() const noexcept
    {
        return remaining > 0 ? smoothstep (1.0f - (float) remaining / (float) length) : 1.0f;
    }

    // After each sample of a fade; a waiting change starts when the fade ends. Returns whether a
    // new fade started.
    bool advance() noexcept
    {
        if (remaining <= 0 || --remaining > 0)
            return false;
        from = target;
        if (! pending)
            return false;
        pending = false;
        return request (waiting);
    }

private:
    int target = 0, from = 0;
    int waiting = 0;
    bool pending = false;
    int length = 1, remaining = 0;
};
} // namespace veskand::dsp
