/*
 * Returns every sample as it came from the curve, shape and process alike, and stores the drive in
 * dB and the mode without a range check.
 */
#include "dsp/DriveStage.h"

namespace veskand::dsp
{
float driveTransferCurve (int, float, float x) { return x; }

void DriveStage::prepare (double) {}
void DriveStage::reset() {}
void DriveStage::setDriveDb (float dB) { driveDb = dB; }
void DriveStage::requestMode (int newMode) { mode = newMode; }
void DriveStage::endModeFade() {}
float DriveStage::shape (int, float x) const { return x; }
float DriveStage::process (float x) { return x; }
} // namespace veskand::dsp
