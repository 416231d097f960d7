/*
 * Translates a band's mode choice into a drive mode and gives read access to the three band
 * stages, while process returns its input and split puts the whole signal in the low band.
 */
#include "dsp/MultibandDrive.h"

namespace veskand::dsp
{
void Crossover::prepare (double rate) { sampleRate = rate; }
void Crossover::updateCoefficients() {}
void Crossover::reset() {}
void Crossover::split (float x, float& low, float& high) { low = x; high = 0.0f; }
float Crossover::alignPhase (float x) { return x; }

int MultibandDrive::bandModeForChoice (int choice, int followedMode) noexcept
{
    // Choices 1 to 3 become modes 0 to 2; anything else, such as 0 or 4, takes followedMode.
    return (choice >= 1 && choice <= 3) ? choice - 1 : followedMode;
}

void MultibandDrive::prepare (double rate) { sampleRate = rate; }
void MultibandDrive::reset() {}
void MultibandDrive::setParameters (const Settings& settings) { enabled = settings.enabled; mix = settings.mix; }
float MultibandDrive::process (float x) { return x; }

const DriveStage& MultibandDrive::getBandStage (int band) const noexcept
{
    // Accepts any index: negatives give the low stage, 2 and above the high one.
    return band <= 0 ? lowDrive : (band == 1 ? midDrive : highDrive);
}

void MultibandDrive::setBandMode (DriveStage&, int&, int) {}
} // namespace veskand::dsp
