#pragma once

#include "dsp/shapers/DriveStage.h"
#include "dsp/filters/MultiModeFilter.h"
#include "dsp/shapers/MultibandDrive.h"

// The drive/filter section of the voice's oversampled path, for both sides: drive and filter in
// the chosen order, the tone-filtered feedback path and the multiband drive, with click-free
// switching of models, modes and order. Real time: no allocation and no locks; prepare before use.
namespace veskand::dsp
{
// One drive stage and one filter per side. The section keeps two: the one that runs and the one
// that takes over while the drive position changes.
struct DriveFilterSet
{
    DriveStage driveLeft, driveRight;
    MultiModeFilter filterLeft, filterRight;

    void prepare (double sampleRate);
    // Silences the signal memory and ends every fade; modes, models and settings stay.
    void clear();
    void requestDriveMode (int mode);
    void requestFilterModel (int model);
    void endFades();
};

// A switched choice (drive position, sub routing, feedback position) with the 5 ms fade from its
// previous value to its current one.
struct RoutingSwitch
{
    int current = 0;
    int previous = 0;
    int fadeRemaining = 0;
    int fadeLength = 1;

    void prepare (double sampleRate);
    // Per chunk: a new value starts a fade from the current one.
    bool latch (int value);
    // At note-on: jump to the value without a fade.
    void snap (int value);
    // Stops a running fade on the current value.
    void finishFade();
    bool isFading() const noexcept { return fadeRemaining > 0; }
    // 0 at the start of a fade, pi/2 at its end: weight the previous value by cos, the current by sin.
    float fadeAngle() const noexcept;
    // One sample of the fade; the previous value follows the current one when the fade ends.
    void advance();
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
    void mirrorLeftToRight() noexcept;

    // While a drive mode fades, the mode the makeup and the bands follow can change at any sample.
    bool isDriveModeFading() const noexcept { return activeSet.driveLeft.isFading() || fadeSet.driveLeft.isFading(); }
    int getDriveMode() const noexcept { return activeSet.driveLeft.getMode(); }
    int getFilterModel() const noexcept { return activeSet.filterLeft.getModel(); }
    int getDrivePosition() const noexcept { return drivePositionSwitch.current; }

private:
    float chain (DriveStage& drive, MultiModeFilter& filter, int order, float v);
    float processSide (int side, float x, float e6, bool positionFades, float angle);
    void processBothSides (float& left, float& right, float e6);
    void finishSample (bool positionFades);
    void swapSets();
    void clearRunningState();

    DriveFilterSet activeSet, fadeSet;
    RoutingSwitch drivePositionSwitch;
    MultibandDrive multibandLeft, multibandRight;
    float feedbackSample[2] {};

    double sampleRate = 88200.0;
    float outGain = 1.0f;
    float driveMix = 1.0f;
    float filterAmount = 0.0f;
    float fbGain = 0.0f;
    float toneHz = -1.0f;
    float toneCoefficient = 1.0f;
    float makeupDb = -1.0f;
    float makeup = 1.0f;
};
} // namespace veskand::dsp
