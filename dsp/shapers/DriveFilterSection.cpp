#include "dsp/shapers/DriveFilterSection.h"
#include "dsp/maths/FastMath.h"

#include <juce_core/juce_core.h>

#include <algorithm>
#include <cmath>
#include <utility>

namespace veskand::dsp
{
namespace
{
constexpr double pi = 3.14159265358979323846;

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
    const float limited = knee + (ceiling - knee) * fastmath::fastTanh ((magnitude - knee) / (ceiling - knee));
    return std::copysign (limited, s);
}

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
    for (auto& drive : drives)
        drive.prepare (sampleRate);
    for (auto& filter : filters)
        filter.prepare (sampleRate);
}

void DriveFilterSet::clear()
{
    for (auto& drive : drives)
        drive.reset();
    for (auto& filter : filters)
        filter.reset();
}

void DriveFilterSet::takeSignalMemoryFrom (const DriveFilterSet& other) noexcept
{
    for (int side = 0; side < 2; ++side)
    {
        drives[side].takeSignalMemoryFrom (other.drives[side]);
        filters[side].takeSignalMemoryFrom (other.filters[side]);
    }
}

void DriveFilterSet::requestDriveMode (int mode)
{
    for (auto& drive : drives)
        drive.requestMode (mode);
}

void DriveFilterSet::requestFilterModel (int model)
{
    for (auto& filter : filters)
        filter.requestModel (model);
}

void DriveFilterSet::endFades()
{
    for (auto& drive : drives)
        drive.endModeFade();
    for (auto& filter : filters)
        filter.endModelFade();
}

void DriveFilterSection::prepare (double oversampledRate)
{
    sampleRate = oversampledRate > 0.0 ? oversampledRate : 88200.0;
    activeSet.prepare (sampleRate);
    fadeSet.prepare (sampleRate);
    for (auto& bands : multiband)
        bands.prepare (sampleRate);
    const int current = position.current();
    position.prepare (sampleRate);
    position.snap (current);
    toneHz = -1.0f; // recompute the tone coefficient for the new rate
    reset();
}

void DriveFilterSection::reset()
{
    clearRunningState();
    position.finish();
}

void DriveFilterSection::clearRunningState()
{
    activeSet.clear();
    fadeSet.clear();
    for (auto& bands : multiband)
        bands.reset();
    bandsTookLarge = false;
    feedbackSample[0] = feedbackSample[1] = 0.0f;
}

void DriveFilterSection::latch (int driveMode, int filterModel, int drivePosition)
{
    for (auto* set : { &activeSet, &fadeSet })
    {
        set->requestDriveMode (driveMode);
        set->requestFilterModel (filterModel);
    }

    if (drivePosition == position.current())
        return;
    if (position.wouldTurnRound (drivePosition))
    {
        // back to where the fade came from: both chains keep running and swap roles
        std::swap (activeSet, fadeSet);
        position.latch (drivePosition);
        return;
    }
    // elsewhere during a fade: the chain that was fading in becomes the outgoing one
    if (position.isFading())
        swapSets();
    position.latch (drivePosition);
    // the chain in the new order starts from the running one's memory, already at the signal's
    // level, and with its tuning
    catchUpFollowers (false);
    fadeSet.takeSignalMemoryFrom (activeSet);
}

void DriveFilterSection::snapAtNoteOn (int driveMode, int filterModel, int drivePosition)
{
    for (auto* set : { &activeSet, &fadeSet })
    {
        set->requestDriveMode (driveMode);
        set->requestFilterModel (filterModel);
        set->endFades();
    }
    position.snap (drivePosition);
}

void DriveFilterSection::swapSets()
{
    std::swap (activeSet, fadeSet);
    fadeSet.clear();
}

void DriveFilterSection::setParameters (const Settings& settings)
{
    takeSettings (settings, [this] (float hz) { return activeSet.filters[0].setCutoff (hz); });
}

// setParameters with the lead filter's cutoff taken by takeCutoff (hz), which says whether it moved.
template <typename TakeCutoff>
DriveFilterSection::Moved DriveFilterSection::takeSettings (const Settings& settings, TakeCutoff&& takeCutoff)
{
    // Both sets always carry the same settings, so either can take over at any sample. All four
    // drives and all four filters get the same values (only the phase model's stereo spread
    // differs per side): one of each computes them, the others take them over.
    const float dB = std::clamp (settings.driveDb, 0.0f, DriveStage::maxDriveDb);

    auto& leadDrive = activeSet.drives[0];
    if (leadDrive.setDriveDb (dB))
        for (auto* drive : { &activeSet.drives[1], &fadeSet.drives[0], &fadeSet.drives[1] })
            drive->shareDriveOf (leadDrive);

    auto& leadFilter = activeSet.filters[0];
    const bool cutoffMoved = takeCutoff (settings.cutoffHz);
    const bool resonanceMoved = leadFilter.setResonance (settings.resonance);
    leadFilter.setPhaseMix (settings.phaseMix);
    leadFilter.setPhaseNotch (settings.phaseNotch);
    followLeadTuning (cutoffMoved, resonanceMoved);

    // a spread that holds (nearly always) costs a comparison: the filter would keep it as it is
    const float stereo = std::clamp (settings.phaseStereo, 0.0f, 1.0f);
    for (auto* set : { &activeSet, &fadeSet })
        for (auto [filter, offset] : { std::pair (&set->filters[0], -stereo), std::pair (&set->filters[1], stereo) })
            if (filter->getPhaseStereoOffset() != offset)
                filter->setPhaseStereoOffset (offset);

    // makeup follows the drive the stages really get (0..24 dB), not the modulated value
    const float wantedMakeupDb = (settings.autoMakeup && dB > 0.01f) ? makeupSlope (getDriveMode()) * dB : 0.0f;
    if (wantedMakeupDb != makeupDb)
    {
        makeupDb = wantedMakeupDb;
        makeup = decibelsToGain (makeupDb);
    }
    outGain = std::max (0.0f, settings.driveGain) * makeup;
    driveMix = std::clamp (settings.driveMix, 0.0f, 1.0f);
    filterAmount = std::clamp (settings.filterAmount, 0.0f, 1.0f);
    fbGain = std::clamp (settings.feedbackAmount, 0.0f, 1.0f) * 0.35f;

    // one-pole low-pass on the fed-back signal, at the oversampled rate
    if (settings.feedbackToneHz != toneHz)
    {
        toneHz = settings.feedbackToneHz;
        const double hz = std::clamp ((double) toneHz, 0.0, 0.5 * sampleRate);
        toneCoefficient = (float) (1.0 - std::exp (-2.0 * pi * hz / sampleRate));
    }
    return { cutoffMoved, resonanceMoved, true };
}

forcedinline void DriveFilterSection::followLeadTuning (bool cutoffMoved, bool resonanceMoved) noexcept
{
    const auto& lead = activeSet.filters[0];
    const bool fading = position.isFading();
    activeSet.filters[1].followTuningOf (lead, cutoffMoved, resonanceMoved, ! rightRests);
    fadeSet.filters[0].followTuningOf (lead, cutoffMoved, resonanceMoved, fading);
    fadeSet.filters[1].followTuningOf (lead, cutoffMoved, resonanceMoved, fading && ! rightRests);
}

void DriveFilterSection::catchUpFollowers (bool all) noexcept
{
    const bool fading = position.isFading();
    const auto& lead = activeSet.filters[0];
    activeSet.filters[1].followTuningOf (lead, false, false, all || ! rightRests);
    fadeSet.filters[0].followTuningOf (lead, false, false, all || fading);
    fadeSet.filters[1].followTuningOf (lead, false, false, all || (fading && ! rightRests));
}

// Before the right sides run again: everything they did not take while they rested.
void DriveFilterSection::wakeRightSide() noexcept
{
    if (! rightRests)
        return;
    rightRests = false;
    catchUpFollowers (true);
}

void DriveFilterSection::setMultibandParameters (const MultibandSettings& settings)
{
    const int followed = getDriveMode();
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
    multiband[0].setParameters (band);
    multiband[1].setParameters (band, &multiband[0]);
}

// Drive and filter of one set in the given order, lane by lane at each step; filterSample (l, v)
// is lane l's filter sample.
template <std::size_t lanes, typename FilterSample>
forcedinline void DriveFilterSection::runChain (DriveFilterSet& set, int order, float (&v)[lanes], FilterSample&& filterSample)
{
    const auto driven = [&]
    {
        float d[lanes];
        bool steadyDiodes = true;
        for (std::size_t l = 0; l < lanes; ++l)
            steadyDiodes = steadyDiodes && set.drives[l].isSteadyDiode();
        if (steadyDiodes)
        {
            // the drive's solve sits on the feedback loop's chain: its samples stay in registers
            for (std::size_t l = 0; l < lanes; ++l)
                d[l] = set.drives[l].solveSteadyDiode (v[l]);
        }
        else
        {
            DriveStage* stages[lanes];
            for (std::size_t l = 0; l < lanes; ++l)
            {
                d[l] = v[l];
                stages[l] = &set.drives[l];
            }
            DriveStage::processSideBySide (stages, d, lanes);
        }
        for (std::size_t l = 0; l < lanes; ++l)
            v[l] += (d[l] * outGain - v[l]) * driveMix;
    };
    const auto filtered = [&]
    {
        for (std::size_t l = 0; l < lanes; ++l)
            v[l] += (filterSample (l, v[l]) - v[l]) * filterAmount;
    };

    if (order == postFilter)
    {
        filtered();
        driven();
    }
    else
    {
        driven();
        filtered();
    }
}

template <std::size_t lanes>
forcedinline void DriveFilterSection::runChain (DriveFilterSet& set, int order, float (&v)[lanes])
{
    runChain (set, order, v, [&set] (int l, float x) { return set.filters[l].process (x); });
}

// The bands of both sides have their drive stages solved side by side.
template <std::size_t lanes>
forcedinline void DriveFilterSection::runMultiband (float (&y)[lanes])
{
    for (std::size_t l = 0; l < lanes; ++l)
        bandsTookLarge = bandsTookLarge || ! (std::abs (y[l]) < bandsSafeInput);
    if (lanes == 2 && multiband[0].isActive() && multiband[1].isActive() && ! (multiband[0].bandsAreSteadyDiodes() && multiband[1].bandsAreSteadyDiodes()))
    {
        float bands[2][3];
        multiband[0].splitBands (y[0], bands[0]);
        multiband[1].splitBands (y[lanes - 1], bands[1]);
        const auto l = multiband[0].getBandStages(), r = multiband[1].getBandStages();
        DriveStage* const stages[6] { l[0], l[1], l[2], r[0], r[1], r[2] };
        DriveStage::processSideBySide (stages, &bands[0][0], 6);
        y[0] = multiband[0].mixBands (y[0], bands[0]);
        y[lanes - 1] = multiband[1].mixBands (y[lanes - 1], bands[1]);
        return;
    }
    for (std::size_t l = 0; l < lanes; ++l)
        if (multiband[l].isActive())
            y[l] = multiband[l].process (y[l]);
}

// The fed-back signal into the input (its part that enters before the drive).
template <std::size_t lanes>
forcedinline void DriveFilterSection::feedIn (const float (&x)[lanes], float e6, float (&fed)[lanes], float (&y)[lanes]) const
{
    for (std::size_t l = 0; l < lanes; ++l)
    {
        fed[l] = fbGain > 0.0f ? fbGain * limitFedBack (feedbackSample[l]) : 0.0f;
        y[l] = x[l] + fed[l] * (1.0f - e6);
    }
}

// The fed-back part that is added after the filter, the tone filter that takes the next sample's
// feedback, and the bands. Returns false when a non-finite sample came out: the caller must clear
// the running state and put out silence.
template <std::size_t lanes>
forcedinline bool DriveFilterSection::feedOut (const float (&fed)[lanes], float e6, float (&y)[lanes])
{
    feedBack (fed, e6, y);
    return bandsOut (y);
}

// feedOut in its two steps: the fed-back part and the tone filter, then the bands and the check.
template <std::size_t lanes>
forcedinline void DriveFilterSection::feedBack (const float (&fed)[lanes], float e6, float (&y)[lanes])
{
    for (std::size_t l = 0; l < lanes; ++l)
    {
        y[l] += fed[l] * e6;
        feedbackSample[l] += (y[l] - feedbackSample[l]) * toneCoefficient;
    }
}

template <std::size_t lanes>
forcedinline bool DriveFilterSection::bandsOut (float (&y)[lanes])
{
    runMultiband (y);

    bool finite = true;
    for (std::size_t l = 0; l < lanes; ++l)
        finite = finite && std::isfinite (y[l]);
    return finite;
}

// Both sides' bands are steady diodes that run on every sample until the next settings, and
// nothing that went into them could make them overflow a sample below bandsSafeInput.
bool DriveFilterSection::bandsRunInPairs() const noexcept
{
    return ! bandsTookLarge && multiband[0].staysActive() && multiband[1].staysActive() && multiband[0].bandsAreSteadyDiodes()
        && multiband[1].bandsAreSteadyDiodes();
}

template <std::size_t lanes>
forcedinline void DriveFilterSection::run (float (&x)[lanes], float e6)
{
    float fed[lanes], y[lanes];
    feedIn (x, e6, fed, y);

    if (! position.isFading())
    {
        runChain (activeSet, position.current(), y);
    }
    else
    {
        float incoming[lanes];
        std::copy (std::begin (y), std::end (y), std::begin (incoming));
        runChain (activeSet, position.previous(), y);
        runChain (fadeSet, position.current(), incoming);
        const float w = position.incomingWeight();
        for (std::size_t l = 0; l < lanes; ++l)
            y[l] = (1.0f - w) * y[l] + w * incoming[l];
        // the chain that faded in runs on as the active one
        if (position.isLastStep())
            swapSets();
        position.advance();
    }

    // a non-finite input must not poison the loop and the filter states for the rest of the note
    if (! feedOut (fed, e6, y))
    {
        clearRunningState();
        std::fill (std::begin (y), std::end (y), 0.0f);
    }
    std::copy (std::begin (y), std::end (y), std::begin (x));
}

// A run's ports (see Ports) with the blockers' memory in locals for the run's loop; without
// ports a sample goes in and out as it is.
template <std::size_t lanes, bool ported, bool downsamples>
class DriveFilterSection::RunPorts
{
public:
    RunPorts() noexcept = default;
    explicit RunPorts (const Ports& p) noexcept : ports (&p), mirror (p.mirror), downsampling (p.downsampling), downsampled (p.downsampled)
    {
        for (std::size_t l = 0; l < lanes; ++l)
            blockers[l] = *p.blockers[l];
    }

    forcedinline float enter (std::size_t lane, int i, float x) noexcept
    {
        if constexpr (ported)
            return blockers[lane].process (x) + ports->added[i];
        else
            return x;
    }

    forcedinline void leave (float* const (&samples)[lanes], int i, const float (&y)[lanes]) const noexcept
    {
        for (std::size_t l = 0; l < lanes; ++l)
        {
            if constexpr (ported)
                samples[l][i] = y[l] + ports->bypassed[i];
            else
                samples[l][i] = y[l];
        }
        if constexpr (ported && lanes == 1)
            if (mirror != nullptr)
                mirror[i] = samples[0][i];
        if constexpr (downsamples)
            if (i % 2 != 0)
                downsampled[i / 2] = downsampling->next (samples[0], nullptr, i / 2)[0];
    }

    // The blockers' memory back where it came from.
    void finish() const noexcept
    {
        if constexpr (ported)
            for (std::size_t l = 0; l < lanes; ++l)
                *ports->blockers[l] = blockers[l];
    }

private:
    const Ports* ports = nullptr;
    float* mirror = nullptr;
    HalfBandDownsampler::Run<false>* downsampling = nullptr;
    float* downsampled = nullptr;
    DcBlocker blockers[lanes] {};
};

// A run whose settings hold: nothing is taken within it.
class DriveFilterSection::HeldSettings
{
public:
    static constexpr bool moves = false;
    Moved take (int) noexcept { return {}; }
    Moved takeForRun (int) noexcept { return {}; }
    static constexpr const MultiModeFilter::CutoffTuning* tuning() noexcept { return nullptr; }
    static constexpr void flush() noexcept {}
    static constexpr bool stopped() noexcept { return false; }
};

// The later host samples' settings of a moving run (see MovingSettings), taken at their start
// within a run's loop. The lead filter's tunings are worked out ahead, eight host samples at a
// time (one AVX vector's lanes) and a block before they are taken, so that the loop's chain does
// not wait on a retune's division and each block's work fits beside the chain in the core's window.
// A ladder run retunes straight from them; the filters take the last one only when the run ends
// or something else needs it.
class DriveFilterSection::HostSettings
{
public:
    static constexpr bool moves = true;

    HostSettings (DriveFilterSection& s, const MovingSettings& m, int numHostSamples, bool monoRun) noexcept
        : section (s), moving (m), hostSamples (numHostSamples), mono (monoRun)
    {
    }

    // Host sample j's settings (j > 0), when they moved; what the ladders must take again. A
    // cutoff that moved alone is all that changes: the rest would take the same values again.
    Moved take (int j) noexcept { return take<false> (j); }

    // The same for a run of LadderRuns, which retune from tuning(): a cutoff that moved alone
    // leaves the filters' own tunings as they are until flush(), which the run calls before its
    // filters end or begin again (and take calls before anything else reads them). Its usual
    // case, a cutoff that moved alone with its tuning already worked out, is taken inline: a call
    // in the run's loop would send the ladder's memory through the stack on its chain.
    forcedinline Moved takeForRun (int j) noexcept
    {
        if (moving.settingsMoved[j] == MovingSettings::cutoffAlone && moving.bandsMoved[j] == 0 && j + block < aheadEnd)
        {
            Moved moved;
            moved.cutoff = section.activeSet.filters[0].cutoffMovesAhead (moving.settings[j].cutoffHz);
            if (moved.cutoff)
                pending = &section.aheadTunings[(unsigned) (j - aheadStart) % tuningsAhead];
            return moved;
        }
        return take<true> (j);
    }
    const MultiModeFilter::CutoffTuning* tuning() const noexcept { return pending; }
    void flush() noexcept
    {
        if (pending == nullptr)
            return;
        section.activeSet.filters[0].takeTuningAhead (*pending);
        section.followLeadTuning (true, false);
        pending = nullptr;
    }

    // A mono run's settings parted the sides: the run stops at that host sample.
    bool stopped() const noexcept { return parted; }

private:
    static constexpr int block = MultiModeFilter::aheadBlock, blocksAtOnce = 4;
    // a take's blocks and the one being taken from
    static_assert (tuningsAhead >= (blocksAtOnce + 1) * block && (tuningsAhead & (tuningsAhead - 1)) == 0);

    template <bool forRun>
    [[gnu::noinline]] Moved take (int j) noexcept
    {
        Moved moved;
        if (const auto what = moving.settingsMoved[j]; what != 0)
        {
            if (j >= aheadEnd)
            {
                flush(); // the ring starts again where the waiting tuning may sit
                aheadStart = aheadEnd = j;
                tuneBlock();
            }
            if (j + block >= aheadEnd)
            {
                flush();
                tuneBlock();
            }
            const auto& tuning = section.aheadTunings[(j - aheadStart) % tuningsAhead];
            auto& lead = section.activeSet.filters[0];
            if (what == MovingSettings::cutoffAlone && forRun)
            {
                moved.cutoff = lead.cutoffMovesAhead (moving.settings[j].cutoffHz);
                if (moved.cutoff)
                    pending = &tuning;
            }
            else if (what == MovingSettings::cutoffAlone)
            {
                moved.cutoff = lead.setCutoff (moving.settings[j].cutoffHz, tuning);
                section.followLeadTuning (moved.cutoff, false);
            }
            else
            {
                flush();
                moved = section.takeSettings (moving.settings[j], [&] (float hz) { return lead.setCutoff (hz, tuning); });
            }
        }
        if (moving.bandsMoved[j] != 0)
        {
            section.setMultibandParameters (moving.bands[j]);
            moved.others = true;
        }
        // only the phase spread parts the sides
        if (moved.others)
            parted = mono && ! section.sidesShareSettings();
        return moved;
    }

    // The next block's tunings, in the ring after the one being taken from, from the gains
    // the call before worked out; then the gains of the block after, last, so that the loop runs
    // on while their divisions wait (with the tunings' stores behind them, the core's window
    // filled up before they had retired).
    void tuneBlock() noexcept
    {
        const int count = std::min (block, hostSamples - aheadEnd);
        if (count <= 0)
            return;
        if (moving.cutoffGains != nullptr)
        {
            // with the gains at hand, blocksAtOnce blocks a take: each take is a call from the
            // run's loop, which sends the loop's registers through the stack
            for (int b = 0; b < blocksAtOnce && aheadEnd < hostSamples; ++b)
            {
                const int n = std::min (block, hostSamples - aheadEnd);
                MultiModeFilter::tuneFromGains (moving.cutoffGains + aheadEnd, n,
                                                section.aheadTunings + (aheadEnd - aheadStart) % tuningsAhead);
                aheadEnd += n;
            }
            return;
        }
        if (gainsFrom != aheadEnd)
            workOutGains (aheadEnd, count);
        MultiModeFilter::tuneFromGains (gains, count, section.aheadTunings + (aheadEnd - aheadStart) % tuningsAhead);
        aheadEnd += count;
        if (const int next = std::min (block, hostSamples - aheadEnd); next > 0)
            workOutGains (aheadEnd, next);
    }

    void workOutGains (int from, int count) noexcept
    {
        float hz[block];
        for (int k = 0; k < count; ++k)
            hz[k] = moving.settings[from + k].cutoffHz;
        section.cutoffGains (hz, count, gains);
        gainsFrom = from;
    }

    DriveFilterSection& section;
    const MovingSettings& moving;
    int hostSamples;
    bool mono;
    bool parted = false;
    // the tuning of the last cutoff that moved, which the filters have not taken yet
    const MultiModeFilter::CutoffTuning* pending = nullptr;
    // the tunings of host samples aheadEnd - tuningsAhead .. aheadEnd (not before aheadStart)
    // sit in the ring at their distance from aheadStart
    int aheadStart = 0, aheadEnd = 0;
    // the cascade gains of the block from host sample gainsFrom on
    alignas (32) float gains[block];
    int gainsFrom = -1;
};

// The same samples as run, one after the other, for a run in which the drive position holds and
// the active set's filters run one ladder model steadily: their memory stays in registers, also
// while the settings move (a moving run takes each host sample's at its start).
template <std::size_t lanes, int model, typename PortsInLoop, typename Steps>
int DriveFilterSection::runSteadyLadder (float* const (&samples)[lanes], const float* feedbackPostBlend, int from, int numSamples,
                                         PortsInLoop& ports, Steps& steps)
{
    MultiModeFilter::LadderRun<model> filters[lanes];
    const auto begin = [&]
    {
        for (std::size_t l = 0; l < lanes; ++l)
            filters[l].begin (activeSet.filters[l]);
    };
    const auto end = [&]
    {
        steps.flush();
        for (std::size_t l = 0; l < lanes; ++l)
            filters[l].end (activeSet.filters[l]);
    };
    const int order = position.current();
    // sample i through the chain and the feedback, up to the bands
    const auto chainSample = [&] (int i, float (&y)[lanes])
    {
        const float e6 = std::clamp (feedbackPostBlend[i], 0.0f, 1.0f);
        float x[lanes], fed[lanes];
        for (std::size_t l = 0; l < lanes; ++l)
            x[l] = ports.enter (l, i, samples[l][i]);
        feedIn (x, e6, fed, y);
        runChain (activeSet, order, y, [&filters] (int l, float v) { return filters[l].process (v); });
        feedBack (fed, e6, y);
    };
    // the bands of sample i and out
    const auto finishSample = [&] (int i, float (&y)[lanes])
    {
        if (! bandsOut (y))
        {
            end();
            clearRunningState();
            begin();
            std::fill (std::begin (y), std::end (y), 0.0f);
        }
        ports.leave (samples, i, y);
    };
    const auto safeForBands = [] (const float (&y)[lanes])
    {
        bool safe = true;
        for (std::size_t l = 0; l < lanes; ++l)
            safe = safe && std::abs (y[l]) < bandsSafeInput;
        return safe;
    };

    begin();
    for (int i = from; i < numSamples; ++i)
    {
        if constexpr (Steps::moves)
        {
            if (i != from && i % 2 == 0)
            {
                const auto moved = steps.takeForRun (i / 2);
                // (before a stop too: the memory goes back under the new tuning)
                if (moved.cutoff || moved.resonance)
                    for (std::size_t l = 0; l < lanes; ++l)
                        filters[l].retune (activeSet.filters[l], steps.tuning(), moved.cutoff);
                if (steps.stopped())
                {
                    end();
                    return i;
                }
            }
        }
        float y[lanes];
        chainSample (i, y);
        if constexpr (lanes == 2)
        {
            // Two samples of one host sample take their bands together after both chains: the
            // bands feed nothing back, and below bandsSafeInput they give a finite sample, so that
            // no sample between would have cleared the section.
            if (i + 1 < numSamples && (! Steps::moves || i % 2 == 0) && bandsRunInPairs() && safeForBands (y))
            {
                float next[lanes];
                chainSample (i + 1, next);
                if (safeForBands (next))
                {
                    MultibandDrive::processSteadyDiodePairs (multiband[0], multiband[1], y, next);
                    ports.leave (samples, i, y);
                    ports.leave (samples, i + 1, next);
                }
                else
                {
                    finishSample (i, y);
                    finishSample (i + 1, next);
                }
                ++i;
                continue;
            }
        }
        finishSample (i, y);
    }
    end();
    return numSamples;
}

// Whether a run's samples would take the plainest way: no feedback, clean drives and no bands.
template <std::size_t lanes>
bool DriveFilterSection::runsPlain() const noexcept
{
    bool plain = fbGain <= 0.0f;
    for (std::size_t l = 0; l < lanes; ++l)
        plain = plain && activeSet.drives[l].isClean() && ! multiband[l].isActive();
    return plain;
}

// The plainest steady run: no feedback, clean drives and no bands, so that a sample's way is
// the drive's mix, the filter and its mix. The same operations as run, in the same order: the
// fed-back parts are exactly +0 (feedback gain 0 and a position in 0..1), a clean drive gives
// back its input and only its memory follows it, the tone filter still takes every sample. A
// moving run stops at a host sample whose settings leave that way. Kept out of line, so that each
// form's loop has the registers to itself whatever else its caller takes in (inlined, a held
// run's loop ran 1 to 3 % slower or faster as the moving form's code grew or shrank).
template <std::size_t lanes, int model, int order, typename PortsInLoop, typename Steps>
[[gnu::noinline]] int DriveFilterSection::runPlainLadder (float* const (&samples)[lanes], int from, int numSamples, PortsInLoop& ports,
                                                          Steps& steps)
{
    MultiModeFilter::LadderRun<model> filters[lanes];
    float fedBack[lanes];
    const auto begin = [&]
    {
        for (std::size_t l = 0; l < lanes; ++l)
        {
            filters[l].begin (activeSet.filters[l]);
            fedBack[l] = feedbackSample[l];
        }
    };
    const auto end = [&]
    {
        steps.flush();
        for (std::size_t l = 0; l < lanes; ++l)
        {
            filters[l].end (activeSet.filters[l]);
            feedbackSample[l] = fedBack[l];
        }
    };
    float gain = outGain, mix = driveMix, amount = filterAmount, tone = toneCoefficient;
    float driveInput[lanes] {};
    bool lastFinite = true;
    // a clean stage's memory is its last input, unless that sample cleared it; taken before
    // new settings, which may drive the stage
    const auto rememberDriveInput = [&]
    {
        if (lastFinite)
            for (std::size_t l = 0; l < lanes; ++l)
                activeSet.drives[l].process (driveInput[l]);
    };

    begin();
    for (int i = from; i < numSamples; ++i)
    {
        if constexpr (Steps::moves)
        {
            if (i != from && i % 2 == 0)
            {
                rememberDriveInput();
                const auto moved = steps.takeForRun (i / 2);
                // (before a stop too: the memory goes back under the new tuning)
                if (moved.cutoff || moved.resonance)
                    for (std::size_t l = 0; l < lanes; ++l)
                        filters[l].retune (activeSet.filters[l], steps.tuning(), moved.cutoff);
                if (moved.others)
                {
                    if (steps.stopped() || ! runsPlain<lanes>())
                    {
                        end();
                        return i;
                    }
                    gain = outGain;
                    mix = driveMix;
                    amount = filterAmount;
                    tone = toneCoefficient;
                }
            }
        }
        float y[lanes];
        bool finite = true;
        for (std::size_t l = 0; l < lanes; ++l)
        {
            float v = ports.enter (l, i, samples[l][i]) + 0.0f;
            const auto drive = [&]
            {
                driveInput[l] = v;
                v += (v * gain - v) * mix;
            };
            if constexpr (order == preFilter)
                drive();
            v += (filters[l].process (v) - v) * amount;
            if constexpr (order == postFilter)
                drive();
            v += 0.0f;
            fedBack[l] += (v - fedBack[l]) * tone;
            y[l] = v;
            finite = finite && std::isfinite (v);
        }
        if (! finite)
        {
            end();
            clearRunningState();
            begin();
            std::fill (std::begin (y), std::end (y), 0.0f);
        }
        lastFinite = finite;
        ports.leave (samples, i, y);
    }
    end();
    rememberDriveInput();
    return numSamples;
}

template <std::size_t lanes, typename PortsInLoop, typename Steps>
int DriveFilterSection::runSamples (float* const (&samples)[lanes], const float* feedbackPostBlend, int numSamples, PortsInLoop& ports,
                                    Steps& steps)
{
    for (int from = 0; from < numSamples;)
    {
        bool steady = ! position.isFading();
        for (std::size_t l = 0; l < lanes; ++l)
            steady = steady && activeSet.filters[l].isSteadyLadder() && activeSet.filters[l].getModel() == getFilterModel();
        if (steady && runsPlain<lanes>())
        {
            const bool pre = position.current() != postFilter;
            switch (getFilterModel())
            {
                case 0: from = pre ? runPlainLadder<lanes, 0, preFilter> (samples, from, numSamples, ports, steps)
                                   : runPlainLadder<lanes, 0, postFilter> (samples, from, numSamples, ports, steps); break;
                case 1: from = pre ? runPlainLadder<lanes, 1, preFilter> (samples, from, numSamples, ports, steps)
                                   : runPlainLadder<lanes, 1, postFilter> (samples, from, numSamples, ports, steps); break;
                default: from = pre ? runPlainLadder<lanes, 2, preFilter> (samples, from, numSamples, ports, steps)
                                    : runPlainLadder<lanes, 2, postFilter> (samples, from, numSamples, ports, steps); break;
            }
        }
        else if (steady)
        {
            switch (getFilterModel())
            {
                case 0: from = runSteadyLadder<lanes, 0> (samples, feedbackPostBlend, from, numSamples, ports, steps); break;
                case 1: from = runSteadyLadder<lanes, 1> (samples, feedbackPostBlend, from, numSamples, ports, steps); break;
                default: from = runSteadyLadder<lanes, 2> (samples, feedbackPostBlend, from, numSamples, ports, steps); break;
            }
        }
        else
        {
            for (int i = from; i < numSamples; ++i)
            {
                if constexpr (Steps::moves)
                {
                    if (i != from && i % 2 == 0)
                    {
                        steps.take (i / 2);
                        if (steps.stopped())
                            return i;
                    }
                }
                float x[lanes];
                for (std::size_t l = 0; l < lanes; ++l)
                    x[l] = ports.enter (l, i, samples[l][i]);
                run (x, std::clamp (feedbackPostBlend[i], 0.0f, 1.0f));
                ports.leave (samples, i, x);
            }
            from = numSamples;
        }
        if (steps.stopped())
            return from;
    }
    return numSamples;
}

void DriveFilterSection::process (float& left, float& right, float feedbackPostBlend)
{
    wakeRightSide();
    float x[2] { left, right };
    run (x, std::clamp (feedbackPostBlend, 0.0f, 1.0f));
    left = x[0];
    right = x[1];
}

void DriveFilterSection::processMono (float& sample, float feedbackPostBlend)
{
    rightRests = true;
    float x[1] { sample };
    run (x, std::clamp (feedbackPostBlend, 0.0f, 1.0f));
    sample = x[0];
}

void DriveFilterSection::process (float* left, float* right, const float* feedbackPostBlend, int numSamples)
{
    wakeRightSide();
    float* const samples[2] { left, right };
    RunPorts<2, false> none;
    HeldSettings held;
    runSamples (samples, feedbackPostBlend, numSamples, none, held);
}

void DriveFilterSection::processMono (float* samples, const float* feedbackPostBlend, int numSamples)
{
    rightRests = true;
    float* const lane[1] { samples };
    RunPorts<1, false> none;
    HeldSettings held;
    runSamples (lane, feedbackPostBlend, numSamples, none, held);
}

void DriveFilterSection::process (float* left, float* right, const float* feedbackPostBlend, int numSamples, const Ports& ports)
{
    wakeRightSide();
    float* const samples[2] { left, right };
    RunPorts<2, true> inLoop (ports);
    HeldSettings held;
    runSamples (samples, feedbackPostBlend, numSamples, inLoop, held);
    inLoop.finish();
}

void DriveFilterSection::processMono (float* samples, const float* feedbackPostBlend, int numSamples, const Ports& ports)
{
    rightRests = true;
    float* const lane[1] { samples };
    HeldSettings held;
    if (ports.downsampling != nullptr)
    {
        RunPorts<1, true, true> inLoop (ports);
        runSamples (lane, feedbackPostBlend, numSamples, inLoop, held);
        inLoop.finish();
        return;
    }
    RunPorts<1, true> inLoop (ports);
    runSamples (lane, feedbackPostBlend, numSamples, inLoop, held);
    inLoop.finish();
}

int DriveFilterSection::process (float* left, float* right, const float* feedbackPostBlend, int numHostSamples, const Ports& ports,
                                 const MovingSettings& moving)
{
    wakeRightSide();
    float* const samples[2] { left, right };
    RunPorts<2, true> inLoop (ports);
    HostSettings steps (*this, moving, numHostSamples, false);
    const int done = runSamples (samples, feedbackPostBlend, 2 * numHostSamples, inLoop, steps);
    inLoop.finish();
    return done / 2;
}

int DriveFilterSection::processMono (float* samples, const float* feedbackPostBlend, int numHostSamples, const Ports& ports,
                                     const MovingSettings& moving)
{
    rightRests = true;
    float* const lane[1] { samples };
    RunPorts<1, true> inLoop (ports);
    HostSettings steps (*this, moving, numHostSamples, true);
    const int done = runSamples (lane, feedbackPostBlend, 2 * numHostSamples, inLoop, steps);
    inLoop.finish();
    return done / 2;
}

bool DriveFilterSection::sidesShareSettings() const noexcept
{
    return activeSet.filters[0].getPhaseStereoOffset() == activeSet.filters[1].getPhaseStereoOffset()
        && fadeSet.filters[0].getPhaseStereoOffset() == fadeSet.filters[1].getPhaseStereoOffset();
}

void DriveFilterSection::mirrorLeftToRight() noexcept
{
    // every follower up to date first, so that a right side takes a filter whose settings agree
    // with its own phase corners
    rightRests = false;
    catchUpFollowers (true);
    for (auto* set : { &activeSet, &fadeSet })
    {
        set->drives[1] = set->drives[0];
        set->filters[1].takeStateFrom (set->filters[0]);
    }
    multiband[1] = multiband[0];
    feedbackSample[1] = feedbackSample[0];
}
} // namespace veskand::dsp
