/*
 * Derives the factor and upper clamp that the corner setters read; the coefficient stays until a
 * corner is set.
 */
#include "dsp/filters/AllpassStage.h"

namespace veskand::dsp
{
void AllpassStage::prepare (double rate) noexcept
{
    sampleRate = rate > 0.0 ? rate : 44100.0;
    piOverRate = (float) (3.14159265358979323846 / sampleRate);
    highestHz = (float) (0.45 * sampleRate);
    reset();
}

void AllpassStage::reset() noexcept
{
    x1 = 0.0f;
    y1 = 0.0f;
}
} // namespace veskand::dsp
