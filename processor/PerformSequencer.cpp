#include "processor/PerformSequencer.h"

int PerformSequencer::process (int, const HeldNote*, int, SequencerEvent*)
{
    return 0;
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
