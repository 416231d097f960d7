#pragma once

#include "dsp/filters/DcBlocker.h"
#include "dsp/filters/HalfBandDownsampler.h"
#include "dsp/filters/MultiModeFilter.h"
#include "dsp/maths/SwitchCrossfade.h"
#include "dsp/shapers/DriveStage.h"
#include "dsp/shapers/MultibandDrive.h"

#include <cstdint>

// The drive/filter section of the voice's oversampled path, for both sides: drive and filter in
// the chosen order, the tone-filtered feedback path and the multiband drive, with click-free
// switching of models, modes and order. Real time: no allocation and no locks; prepare before use.
namespace veskand::dsp
{
// One drive stage and one filter per side. The section keeps two: the one that runs and the one
// that takes over while the drive position changes.
struct DriveFilterSet
{
    DriveStage drives[2];
    MultiModeFilter filters[2];

    void prepare (double sampleRate);
    // Silences the signal memory and ends every fade; modes, models and settings stay.
    void clear();
    // Takes the other set's signal memory (its modes, models, fades and settings stay its own).
    void takeSignalMemoryFrom (const DriveFilterSet& other) noexcept;
    void requestDriveMode (int mode);
    void requestFilterModel (int model);
    void endFades();
};

// The voice prepares it at twice the host rate, latches the switched choices once per chunk (or
// snaps them at note-on), hands in the settings once per host sample and processes both sides once
// per oversampled sample.
class DriveFilterSection
{
public:
    // Handed in once per host sample.
    struct Settings
    {
        float driveDb = 0.0f;        // as modulated; clamped to 0..24 here
        bool autoMakeup = false;
        float driveGain = 1.0f;      // linear output gain of the drive
        float driveMix = 1.0f;       // 0..1
        float filterAmount = 0.0f;   // 0..1, the filter's on/off ramp
        float cutoffHz = 20000.0f;
        float resonance = 0.0f;      // 0..1
        float phaseMix = 0.5f;       // 0..1
        float phaseNotch = 1.0f;     // 0..1
        float phaseStereo = 0.0f;    // 0..1: left corners move down, right corners up
        float feedbackAmount = 0.0f; // 0..1
        float feedbackToneHz = 2500.0f;
    };

    // Band choices as the parameters give them: 0 follows the main drive, 1..3 soft, diode, fold.
    struct MultibandSettings
    {
        bool enabled = false;
        float mix = 1.0f;
        float lowCrossHz = 200.0f;
        float highCrossHz = 2200.0f;
        float lowDb = 0.0f, midDb = 0.0f, highDb = 0.0f;
        int lowModeChoice = 0, midModeChoice = 0, highModeChoice = 0;
    };

    enum DrivePosition
    {
        preFilter = 0,
        postFilter = 1
    };

    void prepare (double oversampledRate);
    void reset();

    // Per chunk, in this order: drive mode and filter model of both sets, then the drive position.
    void latch (int driveMode, int filterModel, int drivePosition);
    // At note-on: the same latching, then every fade ends at once.
    void snapAtNoteOn (int driveMode, int filterModel, int drivePosition);

    void setParameters (const Settings& settings);
    void setMultibandParameters (const MultibandSettings& settings);

    // One oversampled sample of both sides, in place. feedbackPostBlend is 0 when the feedback
    // enters before the drive, 1 when it is added after the filter, in between while that fades.
    void process (float& left, float& right, float feedbackPostBlend);
    // The same for a sound whose two sides are equal: only the left side runs. Valid while
    // sidesShareSettings() holds and the right side's memory mirrors the left's; the caller hands
    // the left side's memory over with mirrorLeftToRight() before it runs both sides again.
    void processMono (float& sample, float feedbackPostBlend);
    // Whether both sides would turn equal input into equal output (only the phase model's
    // stereo spread tells them apart).
    bool sidesShareSettings() const noexcept;
    // The same over a run of oversampled samples in which the settings hold, in place, with the
    // feedback position of each sample: the samples the one-sample calls would give.
    void process (float* left, float* right, const float* feedbackPostBlend, int numSamples);
    void processMono (float* samples, const float* feedbackPostBlend, int numSamples);

    // What a run's samples pass through on their way in and out, stepped inside the section's
    // loop so that the DC blockers' chains overlap the section's own: each side's sample through
    // its blocker with `added` summed after it, and `bypassed` added to what comes out. A mono
    // run also writes its output to `mirror`, the right side's samples.
    struct Ports
    {
        DcBlocker* blockers[2] {};
        const float* added = nullptr;    // per oversampled sample of the run, both sides alike
        const float* bypassed = nullptr; // the same
        float* mirror = nullptr;
        // A mono run over held settings may take the voice's downsampler into its loop: each
        // host sample of the run, once written, goes through it into downsampled[k] (k counted
        // from the run's start), so that its chain overlaps the section's own where that leaves
        // the core idle (a resonant filter).
        HalfBandDownsampler::Run<false>* downsampling = nullptr;
        float* downsampled = nullptr;
    };
    // process and processMono between the ports: the same samples as blocking and adding before
    // them and adding after them.
    void process (float* left, float* right, const float* feedbackPostBlend, int numSamples, const Ports& ports);
    void processMono (float* samples, const float* feedbackPostBlend, int numSamples, const Ports& ports);

    // A run of host samples whose settings move, as the voice records them: each host sample's
    // settings and bands, and whether they moved at that host sample: settingsMoved 0 when they
    // are the host sample before's, cutoffAlone when only the cutoff differs from them (the usual
    // case of a modulated cutoff, taken without the rest), anything else when anything may differ.
    struct MovingSettings
    {
        static constexpr uint8_t anyMoved = 1, cutoffAlone = 2;

        const Settings* settings = nullptr;
        const uint8_t* settingsMoved = nullptr;
        const MultibandSettings* bands = nullptr;
        const uint8_t* bandsMoved = nullptr;
        // the filters' cascade gains at each host sample's cutoff (see cutoffGains), when the
        // caller worked them out in a pass of its own; otherwise nullptr
        const float* cutoffGains = nullptr;
    };
    // The filters' cascade gains at n cutoffs, into gains[n rounded up to whole
    // MultiModeFilter::aheadBlocks]: the long-latency part of a moving cutoff's tuning, for a
    // caller to work out in a pass of its own rather than within the section's loop.
    void cutoffGains (const float* hz, int n, float* gains) const noexcept { activeSet.filters[0].gainsAhead (hz, n, gains); }
    // process and processMono between the ports over numHostSamples host samples: the first host
    // sample's settings are handed in before the call; each later host sample's that moved are
    // taken at its start, as setParameters and setMultibandParameters there would take them. A
    // mono run stops at a host sample whose settings part the sides, having taken them. Returns
    // the host samples run.
    int process (float* left, float* right, const float* feedbackPostBlend, int numHostSamples, const Ports& ports,
                 const MovingSettings& moving);
    int processMono (float* samples, const float* feedbackPostBlend, int numHostSamples, const Ports& ports,
                     const MovingSettings& moving);
    void mirrorLeftToRight() noexcept;

    // While a drive mode fades, the mode the makeup and the bands follow can change at any sample.
    bool isDriveModeFading() const noexcept { return activeSet.drives[0].isFading() || fadeSet.drives[0].isFading(); }
    int getDriveMode() const noexcept { return activeSet.drives[0].getMode(); }
    int getFilterModel() const noexcept { return activeSet.filters[0].getModel(); }
    int getDrivePosition() const noexcept { return position.current(); }

private:
    // The section's one chain, run over one lane (a mono sound) or two (the sides), lane by lane
    // at each step so that the two sides' drive solves run side by side.
    template <std::size_t lanes> void run (float (&x)[lanes], float e6);
    template <std::size_t lanes> void runChain (DriveFilterSet& set, int order, float (&v)[lanes]);
    template <std::size_t lanes, typename FilterSample>
    void runChain (DriveFilterSet& set, int order, float (&v)[lanes], FilterSample&& filterSample);
    template <std::size_t lanes> void runMultiband (float (&y)[lanes]);
    template <std::size_t lanes> void feedIn (const float (&x)[lanes], float e6, float (&fed)[lanes], float (&y)[lanes]) const;
    template <std::size_t lanes> bool feedOut (const float (&fed)[lanes], float e6, float (&y)[lanes]);
    template <std::size_t lanes> void feedBack (const float (&fed)[lanes], float e6, float (&y)[lanes]);
    template <std::size_t lanes> bool bandsOut (float (&y)[lanes]);
    // Whether both sides' bands can take the next two samples together (see runSteadyLadder).
    bool bandsRunInPairs() const noexcept;
    template <std::size_t lanes, bool ported, bool downsamples = false> class RunPorts;
    // What the ladders of a run must take again after a host sample's settings, and whether
    // anything else may have moved (which a run must look at again).
    struct Moved
    {
        bool cutoff = false, resonance = false, others = false;
    };
    template <typename TakeCutoff> Moved takeSettings (const Settings& settings, TakeCutoff&& takeCutoff);
    class HeldSettings;
    class HostSettings;
    // The run paths start at sample `from` (whose settings are taken) and return where they
    // stopped: at the end, or at a host sample whose settings end what the path may run.
    template <std::size_t lanes, typename PortsInLoop, typename Steps>
    int runSamples (float* const (&samples)[lanes], const float* feedbackPostBlend, int numSamples, PortsInLoop& ports, Steps& steps);
    template <std::size_t lanes, int model, typename PortsInLoop, typename Steps>
    int runSteadyLadder (float* const (&samples)[lanes], const float* feedbackPostBlend, int from, int numSamples, PortsInLoop& ports,
                         Steps& steps);
    template <std::size_t lanes, int model, int order, typename PortsInLoop, typename Steps>
    int runPlainLadder (float* const (&samples)[lanes], int from, int numSamples, PortsInLoop& ports, Steps& steps);
    template <std::size_t lanes> bool runsPlain() const noexcept;
    void swapSets();
    void clearRunningState();
    // Hands the lead filter's tuning to the three others; a filter that does not run now (the
    // right sides while the sound is mono, the second set while no position fade runs) takes it
    // when it runs again, from catchUpFollowers (every follower, or only those that run now).
    void followLeadTuning (bool cutoffMoved, bool resonanceMoved) noexcept;
    void catchUpFollowers (bool all) noexcept;
    void wakeRightSide() noexcept;

    DriveFilterSet activeSet, fadeSet;
    SwitchCrossfade position;
    MultibandDrive multiband[2];
    float feedbackSample[2] {};
    // Below this the bands cannot overflow; set once a sample at or beyond it (or not finite)
    // went into them, until their memory is cleared.
    static constexpr float bandsSafeInput = 1.0e20f;
    bool bandsTookLarge = false;

    double sampleRate = 88200.0;
    float outGain = 1.0f;
    float driveMix = 1.0f;
    float filterAmount = 0.0f;
    float fbGain = 0.0f;
    float toneHz = -1.0f;
    float toneCoefficient = 1.0f;
    float makeupDb = -1.0f;
    float makeup = 1.0f;
    // the right sides rest from a mono run until the left side's memory is mirrored to them
    bool rightRests = false;
    // the lead filter's tunings for the next host samples of a moving run
    static constexpr int tuningsAhead = 64;
    MultiModeFilter::CutoffTuning aheadTunings[tuningsAhead];
};
} // namespace veskand::dsp
