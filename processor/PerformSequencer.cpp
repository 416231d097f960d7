#include "processor/PerformSequencer.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace
{
constexpr float idleVelocity = 0.85f;         // a pattern that runs with no key held
constexpr double onGridSamples = 0.5;         // a playhead this close past a step's start plays that step
// A tempo ramp moves the host's playhead away from our estimate by far less than this in one block;
// a loop or a relocation moves it by more.
constexpr double jumpToleranceBeats = 1.0 / 64.0;

float finiteOr (float value, float fallback) { return std::isfinite (value) ? value : fallback; }
int wrap (int value, int size) { return ((value % size) + size) % size; }
} // namespace

int PerformSequencer::process (int numSamples, const HeldNote* heldNotes, int heldCount, SequencerEvent* events)
{
    if (numSamples < 1)
        return 0;

    blockEvents = events;
    blockEventCount = 0;
    alignedThisBlock = false;
    heldCount = heldNotes != nullptr ? juce::jlimit (0, 128, heldCount) : 0;

    auto mode = settings.performMode;
    if (mode == 0 && settings.patternPlaying.load (std::memory_order_relaxed))
        mode = 1;

    if (mode != lastMode)
    {
        releaseAt (0);
        resetPlayback();
        lastMode = mode;
    }

    followHostTransport (mode, numSamples);

    if (mode == 0)
    {
        releaseAt (0);
        currentStep.store (-1, std::memory_order_relaxed);
        sequencedNote.store (-1, std::memory_order_relaxed);
        return blockEventCount;
    }

    if (mode == 1)
        playPattern (numSamples, heldNotes, heldCount);
    else if (mode == 2)
        playArpeggio (numSamples, heldNotes, heldCount);

    sequencedNote.store (soundingNote, std::memory_order_relaxed);
    return blockEventCount;
}

void PerformSequencer::resetPlayback()
{
    active = false;
    stepIndex = -1;
    samplesToNextStep = 0.0;
    soundingNote = -1;
    gateCountdown = -1;
    arpIndex = 0;
    arpDirection = 1;
    arpOctave = 0;
    finishStepsLeft = 0;
    lastTopNote = -1;
    lastHeldCount = 0;
    currentStep.store (-1, std::memory_order_relaxed);
    sequencedNote.store (-1, std::memory_order_relaxed);
}

// The clock lands on the host's grid when the transport starts and again whenever the playhead
// jumps (a loop, a relocation while playing); between those it runs free at the block tempo.
void PerformSequencer::followHostTransport (int mode, int numSamples)
{
    const auto hasPosition = hostPositionKnown();

    if (mode != 0 && hostPlaying && hasPosition)
    {
        // A count-in from a negative position starts the grid where the position becomes usable.
        const auto started = ! wasHostPlaying || expectedPpq < 0.0;
        const auto jumped = ! started && std::abs (ppqPosition - expectedPpq) > jumpToleranceBeats;
        if (started || jumped)
            alignToHost (mode);
    }

    wasHostPlaying = hostPlaying;
    expectedPpq = (hostPlaying && hasPosition) ? ppqPosition + numSamples / samplesPerBeat() : -1.0;
}

bool PerformSequencer::hostPositionKnown() const { return std::isfinite (ppqPosition) && ppqPosition >= 0.0; }

void PerformSequencer::alignToHost (int mode)
{
    const auto div = divisionBeats (mode == 2 ? settings.arpRate : settings.patternSyncDiv);
    const auto L = div * samplesPerBeat();
    const auto q = ppqPosition / div;
    const auto m = std::floor (q);
    const auto s = patternLength();
    const auto stepAtPlayhead = (int) std::fmod (m, (double) s);
    const auto samplesIntoStep = (q - m) * L;

    if (samplesIntoStep < onGridSamples)
    {
        // The playhead sits on a step's start: that step sounds now rather than being skipped.
        stepIndex = stepAtPlayhead == 0 ? -1 : stepAtPlayhead - 1;
        samplesToNextStep = 0.0;
    }
    else
    {
        stepIndex = stepAtPlayhead;
        samplesToNextStep = L - samplesIntoStep;
    }

    currentStep.store (stepAtPlayhead, std::memory_order_relaxed);
    alignedThisBlock = true;
}

void PerformSequencer::playPattern (int numSamples, const HeldNote* heldNotes, int heldCount)
{
    auto topNote = -1;
    auto topVelocity = idleVelocity;
    if (heldCount > 0)
    {
        const auto& top = heldNotes[heldCount - 1];
        topNote = juce::jlimit (0, 127, (int) top.note);
        topVelocity = juce::jlimit (0.0f, 1.0f, finiteOr (top.velocity, idleVelocity));
    }

    const auto wasActive = active;
    const auto keepsRunning = settings.patternPlaying.load (std::memory_order_relaxed) || heldCount > 0
                           || (active && settings.holdReleaseMode == 2);

    if (keepsRunning)
    {
        if (! active)
        {
            active = true;
            finishStepsLeft = 0;
            // The pattern starts with the key: on the host's grid while the transport runs (the
            // clock idled meanwhile, so it is put on the grid again here) and at bar one during a
            // count-in; with no transport to follow, a key starts it at its first note at once, so
            // a short key is heard even where the pattern opens with rests.
            if (! alignedThisBlock)
            {
                stepIndex = -1;
                samplesToNextStep = 0.0;
                if (hostPlaying && hostPositionKnown())
                    alignToHost (1);
                else if (hostPlaying && std::isfinite (ppqPosition))
                    samplesToNextStep = -ppqPosition * samplesPerBeat();
                else if (heldCount > 0)
                    stepIndex = firstNoteStep() - 1;
            }
        }
    }
    else if (active && settings.holdReleaseMode == 0)
    {
        releaseAt (0);
        active = false;
    }
    else if (active && settings.holdReleaseMode == 1 && finishStepsLeft == 0)
    {
        finishStepsLeft = patternLength();
    }

    // A newly pressed key restarts the pattern at once; releasing keys never does.
    if (settings.seqRetrigger && wasActive && active && topNote >= 0 && topNote != lastTopNote
        && heldCount >= lastHeldCount)
    {
        releaseAt (0);
        stepIndex = -1;
        samplesToNextStep = 0.0;
        finishStepsLeft = 0;
        currentStep.store (-1, std::memory_order_relaxed);
    }

    if (active)
    {
        const auto transpose = topNote >= 0 ? topNote - juce::jlimit (0, 127, (int) settings.patternRoot) : 0;
        runStepSequencer (numSamples, transpose, topNote >= 0 ? topVelocity : idleVelocity);
    }

    lastHeldCount = heldCount;
    lastTopNote = topNote;
}

void PerformSequencer::runStepSequencer (int numSamples, int transpose, float velocity)
{
    const auto L = stepDuration (settings.patternSyncDiv);
    if (L < 1.0)
        return;

    auto offset = 0;
    for (;;)
    {
        const auto remaining = numSamples - offset;
        if (samplesToNextStep >= remaining)
        {
            samplesToNextStep -= remaining;
            return;
        }

        const auto t = (int) std::max (samplesToNextStep, 0.0);
        offset += t;
        samplesToNextStep -= t;

        const auto old = stepIndex;
        stepIndex = (std::max (old, -1) + 1) % patternLength();
        currentStep.store (stepIndex, std::memory_order_relaxed);

        if (finishStepsLeft > 0)
        {
            --finishStepsLeft;
            if (finishStepsLeft == 0 || (stepIndex == 0 && old != -1))
            {
                releaseAt (offset);
                active = false;
                return;
            }
        }

        const auto& step = steps[stepIndex];
        const auto stepNote = step.note.load (std::memory_order_relaxed);
        if (stepNote < 0)
        {
            releaseAt (offset);
        }
        else
        {
            const auto flags = step.flags.load (std::memory_order_relaxed);
            const auto n = snapToScale ((int64_t) stepNote + transpose);
            const auto stepVelocity = juce::jlimit (0.0f, 1.0f, finiteOr (step.velocity.load (std::memory_order_relaxed),
                                                                          PatternStep::defaultVelocity));
            const auto accent = (flags & PatternStep::accentFlag) != 0 ? 1.5f : 1.0f;
            const auto v = juce::jlimit (0.05f, 1.0f, accent * stepVelocity * velocity);

            if ((flags & PatternStep::tieFlag) == 0 || soundingNote != n)
            {
                releaseAt (offset);
                append (false, offset, n, v);
                soundingNote = n;
            }
        }

        samplesToNextStep += L;
    }
}

void PerformSequencer::playArpeggio (int numSamples, const HeldNote* heldNotes, int heldCount)
{
    if (heldCount > 0)
    {
        if (! active)
        {
            active = true;
            stepIndex = -1;
            arpIndex = 0;
            arpDirection = 1;
            arpOctave = 0;
            // The first note sounds at once, unless a transport start has put it on the grid.
            if (! alignedThisBlock)
                samplesToNextStep = 0.0;
        }
        runArpeggiator (numSamples, heldNotes, heldCount);
        return;
    }

    if (active)
    {
        releaseAt (0);
        active = false;
    }
    advanceGate (0, numSamples);
}

void PerformSequencer::runArpeggiator (int numSamples, const HeldNote* heldNotes, int heldCount)
{
    const auto L = stepDuration (settings.arpRate);
    auto offset = 0;

    if (L >= 1.0 && heldCount > 0)
    {
        const auto n = std::min (heldCount, maxArpNotes);
        HeldNote order[maxArpNotes];
        std::copy (heldNotes, heldNotes + n, order);
        // Insertion sort: stable, and unlike std::stable_sort it never asks for a buffer.
        if (settings.arpMode != 3 && settings.arpMode != 4)
            for (int k = 1; k < n; ++k)
                for (int j = k; j > 0 && order[j].note < order[j - 1].note; --j)
                    std::swap (order[j], order[j - 1]);

        const auto gate = juce::jlimit (0.05f, 1.0f, finiteOr (settings.arpGate, 0.5f));
        const auto swing = juce::jlimit (0.0f, 0.75f, finiteOr (settings.arpSwing, 0.0f));
        const auto octaves = juce::jlimit (1, 4, (int) settings.arpOctaves);

        for (;;)
        {
            const auto remaining = numSamples - offset;
            if (samplesToNextStep >= remaining)
            {
                samplesToNextStep -= remaining;
                break;
            }

            const auto t = (int) std::max (samplesToNextStep, 0.0);
            advanceGate (offset, offset + t);
            offset += t;
            samplesToNextStep -= t;

            auto octave = (int) arpOctave;
            const auto i = juce::jlimit (0, n - 1, chooseArpIndex (n, octave));
            octave = juce::jlimit (0, octaves - 1, octave);
            const auto note = snapToScale ((int64_t) order[i].note + 12 * octave);
            const auto velocity = juce::jlimit (0.05f, 1.0f, finiteOr (order[i].velocity, idleVelocity));

            releaseAt (offset);
            append (false, offset, note, velocity);
            soundingNote = note;

            // The gate runs from this note's own offset, so a note late in a block keeps its length.
            gateCountdown = (int) std::clamp (std::trunc (gate * L), 1.0, (double) std::numeric_limits<int32_t>::max());

            // Swing lengthens the interval after every even-numbered position.
            samplesToNextStep += (arpIndex % 2 != 0) ? L * (1.0 + swing * 0.5) : L;
        }
    }

    advanceGate (offset, numSamples);
}

// Picks the position to play and advances the counters. octave comes in as the current octave and
// leaves as the one to play: a pass that ends at the top moves the octave for the following note.
int PerformSequencer::chooseArpIndex (int n, int& octave)
{
    const auto octaves = juce::jlimit (1, 4, (int) settings.arpOctaves);
    const auto nextOctave = [this, octaves]
    {
        if (++arpOctave >= octaves)
            arpOctave = 0;
    };

    switch (settings.arpMode)
    {
        case 0: // up
        case 4: // as played: up over the unsorted notes
        case 1: // down
        {
            const auto position = wrap (arpIndex, n);
            if (++arpIndex >= n)
            {
                arpIndex = 0;
                nextOctave();
            }
            return settings.arpMode == 1 ? n - 1 - position : position;
        }

        case 2: // up-down: both ends once, the octave moves at the top
        {
            const auto i = arpIndex;
            arpIndex += arpDirection;
            if (arpIndex >= n)
            {
                arpDirection = -1;
                arpIndex = std::max (n - 2, 0);
                nextOctave();
            }
            else if (arpIndex < 0)
            {
                arpDirection = 1;
                arpIndex = std::min (1, n - 1);
            }
            return i;
        }

        case 3: // random
        {
            const auto i = random.nextInt (n);
            if (random.nextInt (n * octaves) < octaves)
                arpOctave = random.nextInt (octaves);
            octave = arpOctave;
            return i;
        }

        default:
            return 0;
    }
}

// gateCountdown counts from fromOffset; a release due exactly at toOffset waits for that position.
void PerformSequencer::advanceGate (int fromOffset, int toOffset)
{
    if (gateCountdown < 0)
        return;

    if (soundingNote < 0)
    {
        gateCountdown = -1;
        return;
    }

    const auto span = toOffset - fromOffset;
    if (gateCountdown < span)
    {
        releaseAt (fromOffset + gateCountdown);
        gateCountdown = -1;
    }
    else
    {
        gateCountdown -= span;
    }
}

int PerformSequencer::snapToScale (int64_t x) const { return snapToScale (x, settings.keyRoot, settings.scaleMask); }

int PerformSequencer::snapToScale (int64_t x, int keyRoot, int scaleMask)
{
    // Past these bounds the result no longer depends on x, and the arithmetic stays in range.
    const auto note = (int) std::clamp<int64_t> (x, -1, 127 + 12);
    const auto mask = scaleMask & 0xFFF;

    if (mask == 0 || mask == 0xFFF)
        return juce::jlimit (0, 127, note);
    if (note < 0)
        return 0;

    const auto has = [mask] (int pitchClass) { return ((mask >> wrap (pitchClass, 12)) & 1) != 0; };
    const auto pc = wrap (note - wrap (keyRoot, 12), 12);
    auto snapped = note;

    if (! has (pc))
    {
        for (int d = 1; d <= 6; ++d)
        {
            if (has (pc - d)) { snapped = note - d; break; }
            if (has (pc + d)) { snapped = note + d; break; }
        }
    }

    return juce::jlimit (0, 127, snapped);
}

int PerformSequencer::firstNoteStep() const
{
    for (int i = 0, n = patternLength(); i < n; ++i)
        if (steps[i].note.load (std::memory_order_relaxed) >= 0)
            return i;
    return 0;
}

double PerformSequencer::samplesPerBeat() const
{
    const auto rate = std::isfinite (sampleRate) ? juce::jlimit (1.0, 1.0e7, sampleRate) : 48000.0;
    const auto tempo = std::isfinite (bpm) ? std::max (bpm, 20.0f) : 120.0f;
    return rate * 60.0 / tempo;
}

double PerformSequencer::stepDuration (int division) const { return divisionBeats (division) * samplesPerBeat(); }

int PerformSequencer::patternLength() const
{
    return juce::jlimit (1, maxSteps, (int) settings.stepCount.load (std::memory_order_relaxed));
}

void PerformSequencer::releaseAt (int offset)
{
    if (soundingNote < 0)
        return;
    append (true, offset, soundingNote, 0.0f);
    soundingNote = -1;
}

// Past the block's capacity events are dropped while the note bookkeeping goes on.
void PerformSequencer::append (bool isRelease, int offset, int note, float velocity)
{
    if (blockEvents == nullptr || blockEventCount >= maxEventsPerBlock)
        return;
    blockEvents[blockEventCount++] = { isRelease, offset, note, velocity };
}

int PerformSequencer::getScaleMask (int scaleIndex)
{
    static constexpr int masks[] = { 0xFFF, 0xAB5, 0x5AD, 0x9AD, 0x6AD, 0x5AB, 0xAD5, 0x6B5, 0x56B, 0x295, 0x4A9, 0x4E9 };
    return (scaleIndex >= 0 && scaleIndex < (int) std::size (masks)) ? masks[scaleIndex] : 0xFFF;
}

double PerformSequencer::divisionBeats (int division)
{
    switch (division)
    {
        case 0: return 1.0;
        case 1: return 2.0 / 3.0;
        case 2: return 0.5;
        case 3: return 1.0 / 3.0;
        case 5: return 1.0 / 6.0;
        case 6: return 0.125;
        default: return 0.25;
    }
}
