#pragma once

#include "dsp/modulation/Envelope.h"

#include <atomic>

// How the voice turns envelope parameters and their modulation into envelope settings, and hands
// them to the envelopes only when they really changed (setting them recomputes three rates per
// envelope). Audio thread, no allocation; binding happens in prepare.
namespace veskand::dsp
{
// Pointers to the four parameters of one envelope group ("amp", "filter", "osc1Dcw", "osc2Dcw");
// null when the parameter does not exist.
struct EnvelopeBinding
{
    const std::atomic<float>* attack = nullptr;
    const std::atomic<float>* decay = nullptr;
    const std::atomic<float>* sustain = nullptr;
    const std::atomic<float>* release = nullptr;

    // getRawValue (id) returns the parameter's atomic value or null.
    template <typename Lookup>
    void bind (Lookup&& getRawValue, const juce::String& prefix)
    {
        attack = getRawValue (prefix + "Attack");
        decay = getRawValue (prefix + "Decay");
        sustain = getRawValue (prefix + "Sustain");
        release = getRawValue (prefix + "Release");
    }

    // The current parameter values; an unbound parameter reads as 0.
    Envelope::Parameters read() const noexcept;
};

// Modulation of one group: time offsets in octaves, the sustain offset additive.
struct EnvelopeOffsets
{
    float attack = 0.0f, decay = 0.0f, sustain = 0.0f, release = 0.0f;
};

// attack x 2^offset, decay x 2^offset, clamp (sustain + offset, 0, 1), release x 2^offset;
// non-finite results become 0.
Envelope::Parameters modulatedEnvelopeSettings (const Envelope::Parameters& base, const EnvelopeOffsets& offsets) noexcept;

// The settings last handed to the envelopes of one group.
class EnvelopeSettings
{
public:
    // Hands the settings to every envelope unconditionally (note-on) and remembers them.
    template <typename... Envelopes>
    void apply (const Envelope::Parameters& settings, Envelopes&... envelopes) noexcept
    {
        (envelopes.setParameters (settings), ...);
        last = settings;
        applied = true;
    }

    // Hands the settings on only when nothing was applied yet or any value differs from the last
    // applied ones (exact comparison). Returns whether it did.
    template <typename... Envelopes>
    bool update (const Envelope::Parameters& settings, Envelopes&... envelopes) noexcept
    {
        if (applied && sameAs (settings))
            return false;
        apply (settings, envelopes...);
        return true;
    }

    void markNotApplied() noexcept { applied = false; }
    bool isApplied() const noexcept { return applied; }
    const Envelope::Parameters& getLast() const noexcept { return last; }

private:
    bool sameAs (const Envelope::Parameters& settings) const noexcept;

    Envelope::Parameters last;
    bool applied = false;
};
} // namespace veskand::dsp
