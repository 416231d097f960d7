#pragma once

// A random monophonic phrase for the pattern page: rests, ties and notes that stay inside the
// phrase grid's visible rows and inside a key and scale, with random accents and velocities. The
// random numbers come from a source the caller hands in, so a phrase can be reproduced from its
// seed. Message thread; no allocation.

#include "varrin/widgets/StepPhraseGrid.h"

#include <juce_core/juce_core.h>

#include <array>

namespace veskand::ui::widgets
{
using PhraseStep = varrin::widgets::StepPhraseGrid::Step;
using Phrase = std::array<PhraseStep, varrin::widgets::StepPhraseGrid::maxSteps>;

// The uniform numbers the phrase is drawn from.
class PhraseRandomSource
{
public:
    virtual ~PhraseRandomSource() = default;
    virtual float nextFloat() = 0;       // 0 <= value < 1
    virtual int nextInt (int range) = 0; // 0 <= value < range
};

// juce::Random behind the source: seeded for a phrase that can be drawn again, or seeded afresh
// (every default-constructed source starts elsewhere, so every phrase differs).
class SeededPhraseRandom final : public PhraseRandomSource
{
public:
    SeededPhraseRandom() = default;
    explicit SeededPhraseRandom (juce::int64 seed) : random (seed) {}

    float nextFloat() override { return random.nextFloat(); }
    int nextInt (int range) override { return random.nextInt (juce::jmax (1, range)); }

private:
    juce::Random random;
};

// Where the phrase may go: the key and scale, the grid's visible rows and its step count.
struct PhraseFrame
{
    int keyRoot = 0;       // pitch class of the key, 0 = C
    int scaleMask = 0xFFF; // bit n: the pitch class n semitones above the key is in the scale
    int lowestNote = 36;   // lowest visible row
    int rows = 13;         // visible rows
    int stepCount = 16;    // steps to write, 1..128
};

struct PhraseOdds
{
    static constexpr float rest = 0.18f;        // a step below this is a rest
    static constexpr float tie = 0.28f;         // below this (and not a rest), after a note: a tie
    static constexpr float accent = 0.18f;
    static constexpr float velocityBase = 0.55f;
    static constexpr float velocitySpread = 0.40f;
    static constexpr float velocityLow = 0.40f, velocityHigh = 1.0f;
    static constexpr float restVelocity = 0.72f;
    static constexpr float tieVelocity = 0.70f;
    static constexpr int maxDrawsPerStep = 4;
};

// Steps 0 .. stepCount - 1 of a new phrase; the later steps are left empty. Every note lies in
// the visible rows and, when any visible row is in the scale, in the scale; a tie repeats the
// note of the step before it and never follows a rest or opens the phrase.
Phrase makeRandomPhrase (const PhraseFrame& frame, PhraseRandomSource& random);
} // namespace veskand::ui::widgets
