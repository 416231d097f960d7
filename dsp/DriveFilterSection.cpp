/*
 * Hands audio through unchanged and keeps the routing value as a pair, current and previous.
 * RoutingSwitch sets both halves of the pair together in latch and in snap, and finishFade brings
 * previous up to current. Of the two setters, latch reports whether the value moved and snap also
 * zeroes the fade counter.
 */
#include "dsp/DriveFilterSection.h"

#include <cmath>

namespace veskand::dsp
{
void DriveFilterSet::prepare (double) {}
void DriveFilterSet::clear() {}
void DriveFilterSet::requestDriveMode (int) {}
void DriveFilterSet::requestFilterModel (int) {}
void DriveFilterSet::endFades() {}

void RoutingSwitch::prepare (double) {}
// The comparison has to come before the assignment: with current at 1, latch (2) returns true and
// a second latch (2) returns false.
bool RoutingSwitch::latch (int value) { const bool moved = value != current; current = previous = value; return moved; }
void RoutingSwitch::snap (int value) { current = previous = value; fadeRemaining = 0; }
void RoutingSwitch::finishFade() { previous = current; fadeRemaining = 0; }
float RoutingSwitch::fadeAngle() const noexcept { return 1.5707964f; }
void RoutingSwitch::advance() {}

void DriveFilterSection::prepare (double oversampledRate) { sampleRate = oversampledRate; }
void DriveFilterSection::reset() {}
void DriveFilterSection::latch (int, int, int) {}
void DriveFilterSection::snapAtNoteOn (int, int, int) {}
void DriveFilterSection::setParameters (const Settings&) {}
void DriveFilterSection::setMultibandParameters (const MultibandSettings&) {}
void DriveFilterSection::process (float&, float&, float) {}
float DriveFilterSection::chain (DriveStage&, MultiModeFilter&, int, float v) { return v; }
void DriveFilterSection::swapSets() {}
void DriveFilterSection::clearRunningState() {}
} // namespace veskand::dsp
