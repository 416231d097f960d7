#pragma once

#include "dsp/filters/Biquad.h"
#include "dsp/filters/BiquadLanes.h"
#include "dsp/shapers/DriveStage.h"
#include "dsp/maths/SwitchFade.h"

#include <array>

// Three-band drive after the drive/filter section: two Linkwitz-Riley splits, a drive stage per
// band and a dry/wet mix. Real time: no allocation and no locks; prepare before use.
namespace veskand::dsp
{
// One LR4 band split: each branch is two cascaded Butterworth sections (Q 0.7071, direct form I).
// It holds the sections' coefficients; the multiband drive runs the sections as lanes.
struct Crossover
{
    double sampleRate = 44100.0;
    float cutoff = 1000.0f;
    Biquad lowPass, highPass;
    // The phase the split gives low + high, for a band that does not pass through it, so that
    // bands split elsewhere still sum flat with this split's outputs.
    Biquad align;

    void prepare (double rate);
    void updateCoefficients();
};

class MultibandDrive
{
public:
    // Per host sample. Band modes are drive modes 0..2, already resolved from the band choices.
    struct Settings
    {
        bool enabled = false;
        float mix = 1.0f;
        float lowCrossHz = 200.0f;
        float highCrossHz = 2200.0f;
        float lowDb = 0.0f, midDb = 0.0f, highDb = 0.0f;
        int lowMode = 0, midMode = 0, highMode = 0;
    };

    // The band drive mode of a band choice: 1, 2, 3 pick soft, diode, fold; anything else
    // ("follow") takes the main drive's current mode.
    static int bandModeForChoice (int choice, int followedMode) noexcept;

    void prepare (double rate);
    void reset();
    // A lead that got the same settings just before (the other side) lends its band drives,
    // so that they are worked out once: the same state as working them out again.
    void setParameters (const Settings& settings, const MultibandDrive* lead = nullptr);

    // Also while a switch fades it in or out.
    bool isActive() const noexcept { return (enabled || ! switchFade.isSilent()) && mix > 0.0f; }
    float process (float x);
    // process in three steps, so the band drives of several instances can run together:
    // the bands of x, then their drive stages, then the mix of the driven bands with x (which
    // also takes the switch fade one sample on).
    void splitBands (float x, float (&bands)[3]);
    // The split's last vector: the mid and high bands in lanes 0 and 1, the low band in lane 2.
    Float4 splitLanes (float x) noexcept;
    std::array<DriveStage*, 3> getBandStages() noexcept { return { &lowDrive, &midDrive, &highDrive }; }
    float mixBands (float x, const float (&bands)[3]) noexcept;
    // While every band stage is a steady diode, process solves the three as lanes of the vector
    // the split leaves them in.
    bool bandsAreSteadyDiodes() const noexcept { return lowDrive.isSteadyDiode() && midDrive.isSteadyDiode() && highDrive.isSteadyDiode(); }
    float processSteadyDiodes (float x) noexcept;
    // Whether the bands run on every sample until the next settings, whatever the switch fade does.
    bool staysActive() const noexcept { return enabled && mix > 0.0f; }
    // Two samples, a then b, of two sides whose bands are all steady diodes (each side's
    // processSteadyDiodes twice): the twelve band solves as three full vectors rather than four
    // partly used ones. The same samples and memory as the four calls, to the bit.
    static void processSteadyDiodePairs (MultibandDrive& left, MultibandDrive& right, float (&a)[2], float (&b)[2]) noexcept;

    const DriveStage& getBandStage (int band) const noexcept;

private:
    void setBandMode (DriveStage& stage, int& request, int newMode);
    void clearBands();
    void loadSplitSections() noexcept;

    double sampleRate = 44100.0;
    bool enabled = false;
    float mix = 1.0f;
    float lowCross = 200.0f;
    float highCross = 2200.0f;
    float lowDb = 0.0f, midDb = 0.0f, highDb = 0.0f;
    int lowModeRequest = 0, midModeRequest = 0, highModeRequest = 0;
    Settings received; // the values as last given, before clamping (only its numbers are kept)
    Crossover lowSplit, highSplit;
    // The splits' sections side by side, each branch two cascaded lanes: the low split's low and
    // high branches (lanes 0, 1), then the high split's low and high branches on the low split's
    // high output (lanes 0, 1) beside the low split's low output, which takes the high split's
    // all-pass in lane 2 (its second section passes it through).
    BiquadLanes lowSplitSections[2], highSplitSections[2];
    DriveStage lowDrive, midDrive, highDrive;
    // Switching in the middle of a sound fades the driven bands in or out; the first settings
    // after prepare or reset apply at once.
    SwitchFade switchFade;
    bool switchSettled = false;
};
} // namespace veskand::dsp
