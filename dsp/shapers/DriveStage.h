#pragma once

#include <array>

// The voice's waveshaper at the oversampled rate: "soft", "diode" and "fold", with a 5 ms crossfade
// whenever the mode changes. Real time: no allocation and no locks; prepare before use.
namespace veskand::dsp
{
// The curve a drive stage settles to for a constant input x at a drive amount in dB (the editor's
// drive thumbnail draws this). Mode 0 soft, 1 diode, 2 fold; any other mode passes x through.
float driveTransferCurve (int mode, float driveDb, float x);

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
    }
    float getDriveDb() const noexcept { return driveDb; }

    // A mode change starts a crossfade at once when none runs, otherwise it waits for the running
    // one to end (a later request replaces a waiting one). Requesting the current mode drops a
    // waiting change.
    void requestMode (int newMode);
    // Ends any running or waiting fade and stays on the current mode (a note-on snaps).
    void endModeFade();
    int getMode() const noexcept { return mode; }
    bool isFading() const noexcept { return fadeRemaining > 0; }

    // The memoryless part of one mode at the current drive (uses the previous input for the
    // antiderivative forms).
    float shape (int shapeMode, float x) const;
    float process (float x)
    {
        // a clean stage that is not fading gives back its input; only its memory follows
        if (driveGain <= cleanGain && fadeRemaining <= 0)
        {
            lastInput = lastOutput = x;
            return x;
        }
        return processDriven (x);
    }
    // process for up to maxSideBySide independent stages (both sides, the bands), in place: the
    // same results as one call each, with the diode solves run side by side so they overlap.
    static constexpr int maxSideBySide = 6;
    static void processSideBySide (DriveStage* const* stages, float* x, int count);
    // Whether process gives back its input unchanged.
    bool isClean() const noexcept { return driveGain <= cleanGain && fadeRemaining <= 0; }

private:
    float processDriven (float x);

    int mode = 0;
    std::array<float, numModes> fromWeights { 1.0f, 0.0f, 0.0f };
    float driveDb = 0.0f;
    float driveGain = 1.0f;
    float wet = 0.0f; // how far the shaper has faded in over the first decibel of drive
    float lastInput = 0.0f;
    float lastOutput = 0.0f;
    int fadeLength = 1;
    int fadeRemaining = 0;
    int pendingMode = 0;
    bool hasPending = false;
};
} // namespace veskand::dsp
