#pragma once

#include "dsp/maths/Float4.h"
#include "dsp/maths/SwitchCrossfade.h"

// The voice's waveshaper at the oversampled rate: "soft", "diode" and "fold", with a 5 ms crossfade
// whenever the mode changes. Real time: no allocation and no locks; prepare before use.
namespace veskand::dsp
{
// The curve a drive stage settles to for a constant input x at a drive amount in dB (the editor's
// drive thumbnail draws this). Mode 0 soft, 1 diode, 2 fold; any other mode passes x through.
float driveTransferCurve (int mode, float driveDb, float x);

// The junction voltage of the diode pair for n drive voltages, side by side (see DriveStage.cpp).
void diodeJunctions (const float* u, float* v, int n) noexcept;

class DriveStage
{
public:
    static constexpr int numModes = 3;
    static constexpr float maxDriveDb = 24.0f;
    // Below this gain a stage is clean and passes its input untouched.
    static constexpr float cleanGain = 1.000001f;

    // Keeps the mode and any waiting mode change; clears the signal memory and any running fade.
    void prepare (double sampleRate);
    // Clears the signal memory and ends any running or waiting mode fade on the current mode.
    void reset();

    // Returns whether the drive moved (by a thousandth of a decibel or more).
    bool setDriveDb (float dB);
    // Takes the drive of a stage that got the same settings, without recomputing it.
    void shareDriveOf (const DriveStage& other) noexcept
    {
        driveDb = other.driveDb;
        driveGain = other.driveGain;
        wet = other.wet;
        diodeInputScale = other.diodeInputScale;
        diodeOutputScale = other.diodeOutputScale;
    }
    float getDriveDb() const noexcept { return driveDb; }
    // Takes the other stage's signal memory (its mode, fade and drive stay its own).
    void takeSignalMemoryFrom (const DriveStage& other) noexcept
    {
        lastInput = other.lastInput;
        lastOutput = other.lastOutput;
    }

    // A mode change starts a crossfade at once when none runs, otherwise it waits for the running
    // one to end (a later request replaces a waiting one). Requesting the current mode drops a
    // waiting change.
    void requestMode (int newMode) noexcept { modeFade.request (newMode); }
    // Ends any running or waiting fade and stays on the current mode (a note-on snaps).
    void endModeFade() noexcept { modeFade.finish(); }
    int getMode() const noexcept { return modeFade.current(); }
    bool isFading() const noexcept { return modeFade.isFading(); }

    // The memoryless part of one mode at the current drive (uses the previous input for the
    // antiderivative forms).
    float shape (int shapeMode, float x) const;
    float process (float x)
    {
        // a clean stage that is not fading gives back its input; only its memory follows
        if (isClean())
        {
            lastInput = lastOutput = x;
            return x;
        }
        return processDriven (x);
    }
    // process for up to maxSideBySide independent stages (both sides, the bands of both sides),
    // in place: the same results as one call each, with the steady diode stages solved side by
    // side in one pass.
    static constexpr int maxSideBySide = 6;
    static void processSideBySide (DriveStage* const* stages, float* x, int count)
    {
        // without a steady diode stage there is nothing to solve together: each runs inline
        bool anyDiode = false, allDiodes = true;
        for (int k = 0; k < count; ++k)
        {
            const bool diode = stages[k]->isSteadyDiode();
            anyDiode = anyDiode || diode;
            allDiodes = allDiodes && diode;
        }
        if (! anyDiode)
        {
            for (int k = 0; k < count; ++k)
                x[k] = stages[k]->process (x[k]);
            return;
        }
        if (allDiodes)
            solveSteadyDiodes (stages, x, count);
        else
            solveSideBySide (stages, x, count);
    }
    // process for a steady diode stage (see isSteadyDiode), its input and output in registers.
    float solveSteadyDiode (float x) noexcept;
    // Whether the stage is a diode at a drive, with no mode fade running.
    bool isSteadyDiode() const noexcept { return getMode() == 1 && ! modeFade.isFading() && driveGain > cleanGain; }
    // Four steady diode stages as the lanes of one vector (see lanesOf), in place: what process
    // gives for each lane, to the bit. The stages' memory is left to the caller (rememberLane).
    struct DiodeLanes
    {
        Float4 inputScale, outputScale, wet;
    };
    static DiodeLanes lanesOf (const DriveStage& a, const DriveStage& b, const DriveStage& c, const DriveStage& d) noexcept
    {
        return { float4 (a.diodeInputScale, b.diodeInputScale, c.diodeInputScale, d.diodeInputScale),
                 float4 (a.diodeOutputScale, b.diodeOutputScale, c.diodeOutputScale, d.diodeOutputScale),
                 float4 (a.wet, b.wet, c.wet, d.wet) };
    }
    static Float4 solveDiodeLanes (Float4 x, const DiodeLanes& lanes) noexcept;
    // Three vectors in one call, which leaves their solves free to overlap.
    static void solveDiodeLanes (const Float4 (&x)[3], const DiodeLanes (&lanes)[3], Float4 (&y)[3]) noexcept;
    void rememberLane (float in, float out) noexcept
    {
        lastInput = in;
        lastOutput = out;
    }
    // Whether process gives back its input unchanged.
    bool isClean() const noexcept { return driveGain <= cleanGain && ! modeFade.isFading(); }

private:
    float processDriven (float x);
    static void solveSideBySide (DriveStage* const* stages, float* x, int count);
    // solveSideBySide when every stage is a steady diode: nothing to gather, and past two stages
    // four of them in one vector.
    static void solveSteadyDiodes (DriveStage* const* stages, float* x, int count);
    static void solveFourDiodes (DriveStage* const* stages, float* x, int count);

    SwitchCrossfade modeFade;
    float driveDb = 0.0f;
    float driveGain = 1.0f;
    float wet = 0.0f; // how far the shaper has faded in over the first decibel of drive
    // the diode's factors at this drive, as its voltage and output work them out first
    float diodeInputScale = 0.5f;  // 0.5 a
    float diodeOutputScale = 2.0f; // 2 / max (a, 1)
    float lastInput = 0.0f;
    float lastOutput = 0.0f;
};
} // namespace veskand::dsp
