#include "dsp/shapers/DriveFilterSection.h"

#include <juce_core/juce_core.h>

#include <algorithm>
#include <cmath>
#include <utility>

namespace veskand::dsp
{
namespace
{
constexpr double pi = 3.14159265358979323846;
constexpr float halfPi = 1.5707963f;

// The fed-back signal passes unchanged up to full scale and saturates smoothly above it, towards
// twice full scale. However much gain the drive, its makeup and a resonant filter put into the
// loop, what returns to the input stays bounded, so a loop gain above one settles into a steady
// saturated tone instead of running away to infinity.
float limitFedBack (float s)
{
    constexpr float knee = 1.0f, ceiling = 2.0f;
    const float magnitude = std::abs (s);
    if (magnitude <= knee)
        return s;
    const float limited = knee + (ceiling - knee) * std::tanh ((magnitude - knee) / (ceiling - knee));
    return std::copysign (limited, s);
}

int fadeStepsFor (double sampleRate)
{
    const double rate = sampleRate > 0.0 ? sampleRate : 44100.0;
    return std::max (1, (int) std::lround (0.005 * rate));
}

float finiteOr (float value, float fallback) { return std::isfinite (value) ? value : fallback; }

// Auto makeup per decibel of drive, by drive mode: the harder a mode compresses, the more it gets back.
float makeupSlope (int driveMode)
{
    switch (driveMode)
    {
        case 1: return 0.55f;
        case 2: return 0.4f;
        default: return 0.5f;
    }
}
} // namespace

void DriveFilterSet::prepare (double sampleRate)
{
    for (auto* drive : { &driveLeft, &driveRight })
        drive->prepare (sampleRate);
    for (auto* filter : { &filterLeft, &filterRight })
        filter->prepare (sampleRate);
}

void DriveFilterSet::clear()
{
    for (auto* drive : { &driveLeft, &driveRight })
        drive->reset();
    for (auto* filter : { &filterLeft, &filterRight })
        filter->reset();
}

void DriveFilterSet::requestDriveMode (int mode)
{
    driveLeft.requestMode (mode);
    driveRight.requestMode (mode);
}

void DriveFilterSet::requestFilterModel (int model)
{
    filterLeft.requestModel (model);
    filterRight.requestModel (model);
}

void DriveFilterSet::endFades()
{
    driveLeft.endModeFade();
    driveRight.endModeFade();
    filterLeft.endModelFade();
    filterRight.endModelFade();
}

void RoutingSwitch::prepare (double sampleRate)
{
    fadeLength = fadeStepsFor (sampleRate);
    finishFade();
}

bool RoutingSwitch::latch (int value)
{
    if (value == current)
        return false;
    previous = current;
    current = value;
    fadeRemaining = fadeLength;
    return true;
}

void RoutingSwitch::snap (int value)
{
    current = previous = value;
    fadeRemaining = 0;
}

void RoutingSwitch::finishFade()
{
    previous = current;
    fadeRemaining = 0;
}

float RoutingSwitch::fadeAngle() const noexcept
{
    if (fadeRemaining <= 0)
        return halfPi;
    return (1.0f - (float) fadeRemaining / (float) fadeLength) * halfPi;
}

void RoutingSwitch::advance()
{
    if (fadeRemaining <= 0)
        return;
    if (--fadeRemaining == 0)
        previous = current;
}

void DriveFilterSection::prepare (double oversampledRate)
{
    sampleRate = oversampledRate > 0.0 ? oversampledRate : 88200.0;
    activeSet.prepare (sampleRate);
    fadeSet.prepare (sampleRate);
    multibandLeft.prepare (sampleRate);
    multibandRight.prepare (sampleRate);
    drivePositionSwitch.prepare (sampleRate);
    toneHz = -1.0f; // recompute the tone coefficient for the new rate
    reset();
}

void DriveFilterSection::reset()
{
    clearRunningState();
    drivePositionSwitch.finishFade();
}

void DriveFilterSection::clearRunningState()
{
    activeSet.clear();
    fadeSet.clear();
    multibandLeft.reset();
    multibandRight.reset();
    feedbackSample[0] = feedbackSample[1] = 0.0f;
}

void DriveFilterSection::latch (int driveMode, int filterModel, int drivePosition)
{
    for (auto* set : { &activeSet, &fadeSet })
    {
        set->requestDriveMode (driveMode);
        set->requestFilterModel (filterModel);
    }

    if (drivePosition != drivePositionSwitch.current)
    {
        // reversing a running fade: the chain that was fading in becomes the outgoing one
        if (drivePositionSwitch.isFading())
            swapSets();
        drivePositionSwitch.latch (drivePosition);
    }
}

void DriveFilterSection::snapAtNoteOn (int driveMode, int filterModel, int drivePosition)
{
    for (auto* set : { &activeSet, &fadeSet })
    {
        set->requestDriveMode (driveMode);
        set->requestFilterModel (filterModel);
        set->endFades();
    }
    drivePositionSwitch.snap (drivePosition);
}

void DriveFilterSection::swapSets()
{
    std::swap (activeSet, fadeSet);
    fadeSet.clear();
}

void DriveFilterSection::setParameters (const Settings& settings)
{
    // Both sets always carry the same settings, so either can take over at any sample. All four
    // drives and all four filters get the same values (only the phase model's stereo spread
    // differs per side): one of each computes them, the others take them over.
    const float dB = std::clamp (finiteOr (settings.driveDb, 0.0f), 0.0f, DriveStage::maxDriveDb);
    const float cutoff = finiteOr (settings.cutoffHz, 20000.0f);

    auto& leadDrive = activeSet.driveLeft;
    if (leadDrive.setDriveDb (dB))
        for (auto* drive : { &activeSet.driveRight, &fadeSet.driveLeft, &fadeSet.driveRight })
            drive->shareDriveOf (leadDrive);

    auto& leadFilter = activeSet.filterLeft;
    const bool cutoffMoved = leadFilter.setCutoff (cutoff);
    const bool resonanceMoved = leadFilter.setResonance (settings.resonance);
    leadFilter.setPhaseMix (settings.phaseMix);
    leadFilter.setPhaseNotch (settings.phaseNotch);
    for (auto* filter : { &activeSet.filterRight, &fadeSet.filterLeft, &fadeSet.filterRight })
        filter->shareTuningOf (leadFilter, cutoffMoved, resonanceMoved);

    const float stereo = std::clamp (finiteOr (settings.phaseStereo, 0.0f), 0.0f, 1.0f);
    for (auto* set : { &activeSet, &fadeSet })
    {
        set->filterLeft.setPhaseStereoOffset (-stereo);
        set->filterRight.setPhaseStereoOffset (stereo);
    }

    // makeup follows the drive the stages really get (0..24 dB), not the modulated value
    const float wantedMakeupDb = (settings.autoMakeup && dB > 0.01f)
                                     ? makeupSlope (activeSet.driveLeft.getMode()) * dB
                                     : 0.0f;
    if (wantedMakeupDb != makeupDb)
    {
        makeupDb = wantedMakeupDb;
        makeup = std::pow (10.0f, makeupDb / 20.0f);
    }
    outGain = std::max (0.0f, finiteOr (settings.driveGain, 1.0f)) * makeup;
    driveMix = std::clamp (finiteOr (settings.driveMix, 0.0f), 0.0f, 1.0f);
    filterAmount = std::clamp (finiteOr (settings.filterAmount, 0.0f), 0.0f, 1.0f);
    fbGain = std::clamp (finiteOr (settings.feedbackAmount, 0.0f), 0.0f, 1.0f) * 0.35f;

    // one-pole low-pass on the fed-back signal, at the oversampled rate
    const float tone = finiteOr (settings.feedbackToneHz, 2500.0f);
    if (tone != toneHz)
    {
        toneHz = tone;
        const double hz = std::clamp ((double) tone, 0.0, 0.5 * sampleRate);
        toneCoefficient = (float) (1.0 - std::exp (-2.0 * pi * hz / sampleRate));
    }
}

void DriveFilterSection::setMultibandParameters (const MultibandSettings& settings)
{
    const int followed = activeSet.driveLeft.getMode();
    MultibandDrive::Settings band;
    band.enabled = settings.enabled;
    band.mix = settings.mix;
    band.lowCrossHz = settings.lowCrossHz;
    band.highCrossHz = settings.highCrossHz;
    band.lowDb = settings.lowDb;
    band.midDb = settings.midDb;
    band.highDb = settings.highDb;
    band.lowMode = MultibandDrive::bandModeForChoice (settings.lowModeChoice, followed);
    band.midMode = MultibandDrive::bandModeForChoice (settings.midModeChoice, followed);
    band.highMode = MultibandDrive::bandModeForChoice (settings.highModeChoice, followed);
    multibandLeft.setParameters (band);
    multibandRight.setParameters (band);
}

forcedinline float DriveFilterSection::chain (DriveStage& drive, MultiModeFilter& filter, int order, float v)
{
    const auto driven = [&] (float in) { return in + (drive.process (in) * outGain - in) * driveMix; };
    const auto filtered = [&] (float in) { return in + (filter.process (in) - in) * filterAmount; };
    return order == postFilter ? driven (filtered (v)) : filtered (driven (v));
}

forcedinline float DriveFilterSection::processSide (int side, float x, float e6, bool positionFades, float angle)
{
    auto& activeDrive = side == 0 ? activeSet.driveLeft : activeSet.driveRight;
    auto& activeFilter = side == 0 ? activeSet.filterLeft : activeSet.filterRight;
    const float fed = fbGain > 0.0f ? fbGain * limitFedBack (feedbackSample[side]) : 0.0f;

    const float v = x + fed * (1.0f - e6);
    float y;
    if (! positionFades)
    {
        y = chain (activeDrive, activeFilter, drivePositionSwitch.current, v);
    }
    else
    {
        auto& fadeDrive = side == 0 ? fadeSet.driveLeft : fadeSet.driveRight;
        auto& fadeFilter = side == 0 ? fadeSet.filterLeft : fadeSet.filterRight;
        const float a = chain (activeDrive, activeFilter, drivePositionSwitch.previous, v);
        const float b = chain (fadeDrive, fadeFilter, drivePositionSwitch.current, v);
        y = a * std::cos (angle) + b * std::sin (angle);
    }
    y += fed * e6;
    feedbackSample[side] += (y - feedbackSample[side]) * toneCoefficient;

    auto& multiband = side == 0 ? multibandLeft : multibandRight;
    if (multiband.isActive())
        y = multiband.process (y);
    return y;
}

// processSide for both sides while the drive position holds, step by step across the sides, so
// that the two drive stages (and the six band stages) are solved side by side. Each side gets the
// same arithmetic as in processSide.
void DriveFilterSection::processBothSides (float& left, float& right, float e6)
{
    MultiModeFilter* const filters[2] { &activeSet.filterLeft, &activeSet.filterRight };
    DriveStage* const drives[2] { &activeSet.driveLeft, &activeSet.driveRight };
    const auto filtered = [this] (MultiModeFilter& filter, float in) { return in + (filter.process (in) - in) * filterAmount; };
    const bool filterFirst = drivePositionSwitch.current == postFilter;

    const float x[2] { left, right };
    float fed[2], in[2], driven[2], y[2];
    for (int side = 0; side < 2; ++side)
    {
        fed[side] = fbGain > 0.0f ? fbGain * limitFedBack (feedbackSample[side]) : 0.0f;
        const float v = x[side] + fed[side] * (1.0f - e6);
        in[side] = filterFirst ? filtered (*filters[side], v) : v;
        driven[side] = in[side];
    }

    DriveStage::processSideBySide (drives, driven, 2);

    for (int side = 0; side < 2; ++side)
    {
        const float d = in[side] + (driven[side] * outGain - in[side]) * driveMix;
        y[side] = filterFirst ? d : filtered (*filters[side], d);
        y[side] += fed[side] * e6;
        feedbackSample[side] += (y[side] - feedbackSample[side]) * toneCoefficient;
    }

    if (multibandLeft.isActive() && multibandRight.isActive())
    {
        float bands[2][3];
        multibandLeft.splitBands (y[0], bands[0]);
        multibandRight.splitBands (y[1], bands[1]);
        const auto l = multibandLeft.getBandStages(), r = multibandRight.getBandStages();
        DriveStage* const stages[6] { l[0], l[1], l[2], r[0], r[1], r[2] };
        DriveStage::processSideBySide (stages, &bands[0][0], 6);
        y[0] = multibandLeft.mixBands (y[0], bands[0]);
        y[1] = multibandRight.mixBands (y[1], bands[1]);
    }
    else
    {
        if (multibandLeft.isActive())
            y[0] = multibandLeft.process (y[0]);
        if (multibandRight.isActive())
            y[1] = multibandRight.process (y[1]);
    }
    left = y[0];
    right = y[1];
}

void DriveFilterSection::finishSample (bool positionFades)
{
    if (positionFades && drivePositionSwitch.fadeRemaining == 1)
        swapSets(); // the chain that faded in runs on as the active one
    drivePositionSwitch.advance();
}

void DriveFilterSection::process (float& left, float& right, float feedbackPostBlend)
{
    const float e6 = std::clamp (finiteOr (feedbackPostBlend, 0.0f), 0.0f, 1.0f);
    const bool positionFades = drivePositionSwitch.isFading();
    if (positionFades)
    {
        const float angle = drivePositionSwitch.fadeAngle();
        left = processSide (0, left, e6, positionFades, angle);
        right = processSide (1, right, e6, positionFades, angle);
    }
    else
    {
        processBothSides (left, right, e6);
    }
    finishSample (positionFades);

    // a non-finite input must not poison the loop and the filter states for the rest of the note
    if (! std::isfinite (left) || ! std::isfinite (right))
    {
        clearRunningState();
        left = right = 0.0f;
    }
}

void DriveFilterSection::processMono (float& sample, float feedbackPostBlend)
{
    const float e6 = std::clamp (finiteOr (feedbackPostBlend, 0.0f), 0.0f, 1.0f);
    const bool positionFades = drivePositionSwitch.isFading();
    const float angle = drivePositionSwitch.fadeAngle();
    sample = processSide (0, sample, e6, positionFades, angle);
    finishSample (positionFades);

    if (! std::isfinite (sample))
    {
        clearRunningState();
        sample = 0.0f;
    }
}

bool DriveFilterSection::sidesShareSettings() const noexcept
{
    return activeSet.filterLeft.getPhaseStereoOffset() == activeSet.filterRight.getPhaseStereoOffset()
        && fadeSet.filterLeft.getPhaseStereoOffset() == fadeSet.filterRight.getPhaseStereoOffset();
}

void DriveFilterSection::mirrorLeftToRight() noexcept
{
    for (auto* set : { &activeSet, &fadeSet })
    {
        set->driveRight = set->driveLeft;
        set->filterRight.takeStateFrom (set->filterLeft);
    }
    multibandRight = multibandLeft;
    feedbackSample[1] = feedbackSample[0];
}
} // namespace veskand::dsp
