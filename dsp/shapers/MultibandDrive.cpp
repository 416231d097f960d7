/*
 * Splits each sample into low, mid and high bands, drives each band through its own DriveStage,
 * then blends the sum with the input. The crossovers work out filter coefficients, which are
 * copied into vector sections that do the filtering, so any coefficient update needs a reload.
 * When the three bands are steady diodes, a vector path solves them together and writes the
 * stages' memory itself; otherwise the bands go through the general path. The first setParameters
 * after prepare or reset snaps to its values, and later ones fade the switch and the modes.
 */
#include "dsp/shapers/MultibandDrive.h"

#include <algorithm>
#include <cmath>

namespace veskand::dsp
{
namespace
{
constexpr double pi = 3.14159265358979323846;

// Needed before std::clamp, whose comparisons are false for a NaN and would let it through.
float sanitised (float value, float fallback) { return std::isfinite (value) ? value : fallback; }
} // namespace

// The cutoff must be set first, since the coefficients are computed from it here. A zero, negative
// or NaN rate falls back to 44100.
void Crossover::prepare (double rate)
{
    sampleRate = rate > 0.0 ? rate : 44100.0;
    updateCoefficients();
}

// Butterworth (Q = 0.7071) low- and high-pass sharing one denominator; two in cascade make LR4,
// and LR4 low + high is the second-order all-pass over that denominator (numerator reversed).
void Crossover::updateCoefficients()
{
    // At a cutoff of a quarter of the rate, w is pi / 2, c is 0 and alpha 0.7071: the low-pass is
    // 0.5, 1, 0.5 over 1.7071, 0, 0.2929, which is unity gain at DC.
    const double w = 2.0 * pi * cutoff / sampleRate;
    const double c = std::cos (w);
    const double alpha = std::sin (w) / 1.4142135;
    const double a1 = -2.0 * c, a2 = 1.0 - alpha, a0 = 1.0 + alpha;
    lowPass.setCoefficients ((1.0 - c) / 2.0, 1.0 - c, (1.0 - c) / 2.0, a0, a1, a2);
    highPass.setCoefficients ((1.0 + c) / 2.0, -(1.0 + c), (1.0 + c) / 2.0, a0, a1, a2);
    align.setCoefficients (a2, a1, a0, a0, a1, a2);
}

void MultibandDrive::loadSplitSections() noexcept
{
    for (int k = 0; k < 2; ++k)
    {
        lowSplitSections[k].setLane (0, lowSplit.lowPass);
        lowSplitSections[k].setLane (1, lowSplit.highPass);
        highSplitSections[k].setLane (0, highSplit.lowPass);
        highSplitSections[k].setLane (1, highSplit.highPass);
    }
    // One section is enough here, because the all-pass matching an LR4 pair is only second order.
    highSplitSections[0].setLane (2, highSplit.align);
}

int MultibandDrive::bandModeForChoice (int choice, int followedMode) noexcept
{
    // Choice 2 gives mode 1, the diode; 0 or anything above 3 follows the given mode.
    return (choice >= 1 && choice <= 3) ? choice - 1 : followedMode;
}

void MultibandDrive::prepare (double rate)
{
    sampleRate = rate > 0.0 ? rate : 44100.0;
    // Limited again because the rate may have changed. At 44100 Hz the ceiling is 19845 Hz, so a
    // highCross of 20000 runs at 19845 while the stored 20000 stays available for a higher rate.
    lowSplit.cutoff = (float) std::clamp ((double) lowCross, 20.0, 0.45 * sampleRate);
    highSplit.cutoff = (float) std::clamp ((double) highCross, 20.0, 0.45 * sampleRate);
    lowSplit.prepare (sampleRate);
    highSplit.prepare (sampleRate);
    // Has to come after both prepare calls, which compute the coefficients copied here.
    loadSplitSections();
    for (auto* stage : { &lowDrive, &midDrive, &highDrive })
        stage->prepare (sampleRate);
    switchFade.prepare (sampleRate);
    reset();
}

void MultibandDrive::reset()
{
    clearBands();
    switchFade.jumpTo (enabled);
    // Makes the next setParameters count as the first, so it takes every value without comparing
    // it to the last one received.
    switchSettled = false;
}

void MultibandDrive::clearBands()
{
    for (auto* sections : { lowSplitSections, highSplitSections })
        for (int k = 0; k < 2; ++k)
            sections[k].reset();
    for (auto* stage : { &lowDrive, &midDrive, &highDrive })
        stage->reset();
}

// The lead may be null. It only saves work if its own drives are already up to date, since a stage
// is shared only when its drive equals the wanted one exactly.
void MultibandDrive::setParameters (const Settings& settings, const MultibandDrive* lead)
{
    const bool wasEnabled = enabled;
    const bool first = ! switchSettled;
    enabled = settings.enabled;
    if (first)
    {
        switchFade.jumpTo (enabled);
        switchSettled = true;
    }
    else if (enabled != wasEnabled)
    {
        // A switch that finished fading out left the bands as they were: they start afresh.
        if (enabled && switchFade.isSilent())
            clearBands();
        // Switching back on before the fade reaches silence skips the clearing, so the still
        // audible bands carry on without a break.
        switchFade.fadeTo (enabled);
    }

    // Called every sample while a band's drive is modulated: a value given exactly as last time
    // is skipped before any clamping. A value that moved is kept on its own: the settings were
    // just written field by field, and a copy of the whole would wait for those stores.
    const auto moved = [first, this] (float Settings::*field, const Settings& given)
    {
        // Compares raw values, before clamping. A NaN never equals itself, so it counts as moved
        // each time and is left to sanitised.
        if (! first && given.*field == received.*field)
            return false;
        received.*field = given.*field;
        return true;
    };

    if (moved (&Settings::mix, settings))
    {
        const float newMix = std::clamp (sanitised (settings.mix, 0.0f), 0.0f, 1.0f);
        if (std::abs (newMix - mix) >= 1.0e-6f)
            mix = newMix;
    }

    const auto setCross = [this] (float value, float lo, float hi, float& stored, Crossover& split)
    {
        // A value that is not finite leaves the crossover where it is; a low crossover of 5000
        // becomes 2000.
        const float hz = std::clamp (sanitised (value, stored), lo, hi);
        if (std::abs (hz - stored) < 1.0e-6f)
            return;
        stored = hz;
        const auto cutoff = (float) std::clamp ((double) hz, 20.0, 0.45 * sampleRate);
        // Measured against the cutoff in use, not the last request, so small steps add up: three
        // moves of 0.004 Hz trigger one recalculation.
        if (std::abs (cutoff - split.cutoff) >= 0.01f)
        {
            split.cutoff = cutoff;
            split.updateCoefficients();
            loadSplitSections();
        }
    };
    if (moved (&Settings::lowCrossHz, settings))
        setCross (settings.lowCrossHz, 20.0f, 2000.0f, lowCross, lowSplit);
    if (moved (&Settings::highCrossHz, settings))
        setCross (settings.highCrossHz, 200.0f, 20000.0f, highCross, highSplit);

    const auto setAmount = [] (float value, float& stored, DriveStage& stage, const DriveStage* leadStage)
    {
        const float dB = std::clamp (sanitised (value, 0.0f), 0.0f, DriveStage::maxDriveDb);
        if (std::abs (dB - stored) < 1.0e-6f)
            return;
        stored = dB;
        // a lead stage at exactly this drive holds what setDriveDb would work out
        if (leadStage != nullptr && leadStage->getDriveDb() == dB)
        {
            // The same threshold as in setDriveDb, so a stage moves at the same point whether it
            // shares or computes its drive.
            if (std::abs (dB - stage.getDriveDb()) >= 0.001f)
                stage.shareDriveOf (*leadStage);
            return;
        }
        stage.setDriveDb (dB);
    };
    const auto leadStage = [lead] (const DriveStage MultibandDrive::*band) { return lead != nullptr ? &(lead->*band) : nullptr; };
    if (moved (&Settings::lowDb, settings))
        setAmount (settings.lowDb, lowDb, lowDrive, leadStage (&MultibandDrive::lowDrive));
    if (moved (&Settings::midDb, settings))
        setAmount (settings.midDb, midDb, midDrive, leadStage (&MultibandDrive::midDrive));
    if (moved (&Settings::highDb, settings))
        setAmount (settings.highDb, highDb, highDrive, leadStage (&MultibandDrive::highDrive));

    // Modes bypass the moved test because setBandMode keeps its own record of the last request.
    setBandMode (lowDrive, lowModeRequest, settings.lowMode);
    setBandMode (midDrive, midModeRequest, settings.midMode);
    setBandMode (highDrive, highModeRequest, settings.highMode);
    // the first settings after prepare or reset are where the sound starts, not a switch
    if (first)
        for (auto* stage : { &lowDrive, &midDrive, &highDrive })
            stage->endModeFade();
}

void MultibandDrive::setBandMode (DriveStage& stage, int& request, int newMode)
{
    // Compared with the last request rather than the stage's mode, which does not show a change
    // still waiting for a running fade.
    if (newMode == request)
        return;
    request = newMode;
    stage.requestMode (newMode);
}

// Returns mid, high and low in lanes 0, 1 and 2, an order the callers depend on. It advances the
// filter memory, so it must run once per sample, in time order.
Float4 MultibandDrive::splitLanes (float x) noexcept
{
    const auto lower = lowSplitSections[1].process (lowSplitSections[0].process (broadcast (x)));
    const float low = lane (lower, 0), rest = lane (lower, 1);
    // the low band skips the upper split; it takes that split's phase so the three bands sum flat
    return highSplitSections[1].process (highSplitSections[0].process (float4 (rest, rest, low, 0.0f)));
}

void MultibandDrive::splitBands (float x, float (&bands)[3])
{
    const auto upper = splitLanes (x);
    bands[0] = lane (upper, 2);
    bands[1] = lane (upper, 0);
    bands[2] = lane (upper, 1);
}

// Valid only while all three stages are steady diodes, as the diode curve is applied without
// looking at the mode.
float MultibandDrive::processSteadyDiodes (float x) noexcept
{
    const auto upper = splitLanes (x);
    // midDrive fills lane 3 only to complete the vector; that lane's result is dropped.
    const auto driven = DriveStage::solveDiodeLanes (upper, DriveStage::lanesOf (midDrive, highDrive, lowDrive, midDrive));
    midDrive.rememberLane (upper[0], driven[0]);
    highDrive.rememberLane (upper[1], driven[1]);
    lowDrive.rememberLane (upper[2], driven[2]);
    const float bands[3] { driven[2], driven[0], driven[1] };
    return mixBands (x, bands);
}

// a and b are consecutive samples, each with left at 0 and right at 1. Solving both at once works
// because the steady diode curve has no memory.
void MultibandDrive::processSteadyDiodePairs (MultibandDrive& left, MultibandDrive& right, float (&a)[2], float (&b)[2]) noexcept
{
    // each split's vector holds a side's mid, high and low band (lane 3 unused); the twelve bands
    // go into three vectors in that order, side by side and sample after sample
    const Float4 leftA = left.splitLanes (a[0]), leftB = left.splitLanes (b[0]);
    const Float4 rightA = right.splitLanes (a[1]), rightB = right.splitLanes (b[1]);
    typedef int Int4 __attribute__ ((vector_size (16)));
    // Shuffle indices 0 to 3 pick from the first vector and 4 to 7 from the second: 1, 2, 4, 5
    // takes the right side's high and low of a, then the left side's mid and high of b.
    const Float4 in[3] { __builtin_shuffle (leftA, rightA, Int4 { 0, 1, 2, 4 }), __builtin_shuffle (rightA, leftB, Int4 { 1, 2, 4, 5 }),
                         __builtin_shuffle (leftB, rightB, Int4 { 2, 4, 5, 6 }) };
    const auto& l = left;
    const auto& r = right;
    // Must match the shuffles lane for lane, or a band would get another stage's drive.
    const DriveStage::DiodeLanes lanes[3] { DriveStage::lanesOf (l.midDrive, l.highDrive, l.lowDrive, r.midDrive),
                                            DriveStage::lanesOf (r.highDrive, r.lowDrive, l.midDrive, l.highDrive),
                                            DriveStage::lanesOf (l.lowDrive, r.midDrive, r.highDrive, r.lowDrive) };
    Float4 out[3];
    DriveStage::solveDiodeLanes (in, lanes, out);
    const Float4 &in1 = in[1], &in2 = in[2], &out0 = out[0], &out1 = out[1], &out2 = out[2];

    // the stages remember the second sample
    left.midDrive.rememberLane (in1[2], out1[2]);
    left.highDrive.rememberLane (in1[3], out1[3]);
    left.lowDrive.rememberLane (in2[0], out2[0]);
    right.midDrive.rememberLane (in2[1], out2[1]);
    right.highDrive.rememberLane (in2[2], out2[2]);
    right.lowDrive.rememberLane (in2[3], out2[3]);

    // low, mid, high
    const float bandsLeftA[3] { out0[2], out0[0], out0[1] }, bandsRightA[3] { out1[1], out0[3], out1[0] };
    const float bandsLeftB[3] { out2[0], out1[2], out1[3] }, bandsRightB[3] { out2[3], out2[1], out2[2] };
    // Each mixBands call steps its side's switch fade, so a is mixed before b.
    a[0] = left.mixBands (a[0], bandsLeftA);
    a[1] = right.mixBands (a[1], bandsRightA);
    b[0] = left.mixBands (b[0], bandsLeftB);
    b[1] = right.mixBands (b[1], bandsRightB);
}

float MultibandDrive::mixBands (float x, const float (&bands)[3]) noexcept
{
    const float s = bands[0] + bands[1] + bands[2];
    // With mix 0.5 and the switch fully on, an input of 0.2 and a band sum of 0.6 give 0.4. At
    // zero weight the input returns unchanged.
    return x + (s - x) * (mix * switchFade.next());
}

float MultibandDrive::process (float x)
{
    if (bandsAreSteadyDiodes())
        return processSteadyDiodes (x);
    float bands[3];
    splitBands (x, bands);
    // The stages must be listed low, mid, high, since each is paired with the band at the same
    // index.
    DriveStage::processSideBySide (getBandStages().data(), bands, 3);
    return mixBands (x, bands);
}

const DriveStage& MultibandDrive::getBandStage (int band) const noexcept
{
    // Out-of-range bands land on the nearest end: negative gives low, above 2 gives high.
    return band <= 0 ? lowDrive : (band == 1 ? midDrive : highDrive);
}
} // namespace veskand::dsp
