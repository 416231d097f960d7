/*
 * Returns samples unchanged while the setters record cutoff, resonance and model exactly as given;
 * neither process nor processModel reads those fields, so changing them leaves the output alone.
 */
#include "dsp/MultiModeFilter.h"

namespace veskand::dsp
{
void MultiModeFilter::prepare (double) {}
void MultiModeFilter::reset() {}
void MultiModeFilter::setCutoff (float hz) { lastCutoff = hz; }
void MultiModeFilter::setResonance (float r) { lastResonance = r; }
void MultiModeFilter::setPhaseMix (float) {}
void MultiModeFilter::setPhaseNotch (float) {}
void MultiModeFilter::setPhaseStereoOffset (float) {}
void MultiModeFilter::requestModel (int newModel) { model = newModel; }
void MultiModeFilter::endModelFade() {}
float MultiModeFilter::processModel (int, float x) { return x; }
float MultiModeFilter::process (float x) { return x; }
void MultiModeFilter::updatePhaseCoefficients() {}
} // namespace veskand::dsp
