/*
 * Turns pushed levels into a moving bar and a peak line. setLevel() only stores a clamped target;
 * tick() moves the displayed level and the held peak towards it and asks for a repaint when either
 * changed, and paint() maps both onto the height. The fall rates are per tick, so they hold only
 * while tick() runs at timerHz.
 */
#include "varrin/widgets/PeakLevelMeter.h"

#include "varrin/theme/Surfaces.h"

#include <cmath>

namespace varrin::widgets
{
namespace
{
// At 30 ticks a second this is 1.2 dB a tick, so a fall from 0 to -60 dB takes 50 ticks.
constexpr float fallPerTick = 36.0f / PeakLevelMeter::timerHz;     // 36 dB/s
constexpr float holdFallPerTick = 14.0f / PeakLevelMeter::timerHz; // 14 dB/s
constexpr int holdTicksAfterPeak = PeakLevelMeter::timerHz;        // one second
} // namespace

PeakLevelMeter::PeakLevelMeter() : FrameClock::Client (*this, timerHz)
{
    setInterceptsMouseClicks (false, false);
}

void PeakLevelMeter::setLevel (float dB)
{
    // NaN compares false everywhere; it is no level at all and reads as silence.
    targetLevel = (dB < -120.0f || std::isnan (dB)) ? -120.0f : juce::jmin (dB, rangeTop);
}

void PeakLevelMeter::tick()
{
    const auto shownLevel = displayedLevel, shownHold = peakHoldLevel;
    if (targetLevel >= displayedLevel)
        displayedLevel = targetLevel;
    else
        displayedLevel = juce::jmax (displayedLevel - fallPerTick, targetLevel);

    // Equality counts as a new peak, so a steady level keeps refilling the hold time.
    if (displayedLevel >= peakHoldLevel)
    {
        peakHoldLevel = displayedLevel;
        holdTicks = holdTicksAfterPeak;
    }
    else if (holdTicks > 0)
    {
        --holdTicks;
    }
    else
    {
        // The line stops at the displayed level and never sinks below it.
        peakHoldLevel = juce::jmax (peakHoldLevel - holdFallPerTick, displayedLevel);
    }

    // a silent or steady meter does not redraw
    if (displayedLevel != shownLevel || peakHoldLevel != shownHold)
        repaint();
}

juce::Colour PeakLevelMeter::levelColour (float dB) const
{
    const auto& theme = currentTheme();
    // The higher threshold is tested first, as a clipping level is also above the warn level.
    if (dB >= clipLevel)
        return theme.colour (ColourRole::semanticError);
    if (dB >= warnLevel)
        return theme.colour (ColourRole::semanticWarn);
    return theme.colour (ColourRole::accentDisplay);
}

void PeakLevelMeter::paint (juce::Graphics& g)
{
    const auto b = getLocalBounds().toFloat();
    paintRoleSurface (g, b, ColourRole::surfacePanel, 2.0f, ColourRole::borderSubtle, 0.0f);

    if (rangeBottom < rangeTop)
    {
        // The range of -60 to 6 dB spans 66 dB, so -27 dB fills half the height; levels under the
        // range give 0 and draw no bar.
        const auto f = juce::jlimit (0.0f, 1.0f, (displayedLevel - rangeBottom) / (rangeTop - rangeBottom));
        if (f > 0.0f)
        {
            const auto t = b.getY() + (1.0f - f) * b.getHeight();
            g.setColour (levelColour (displayedLevel));
            g.fillRoundedRectangle (b.getX(), t, b.getWidth(), juce::jmax (b.getBottom() - t, 0.0f), 2.0f);
        }
    }

    if (peakHoldLevel > rangeBottom)
    {
        const auto p = rangeBottom < rangeTop
                           ? juce::jlimit (0.0f, 1.0f, (peakHoldLevel - rangeBottom) / (rangeTop - rangeBottom))
                           : 0.0f;
        auto colour = levelColour (peakHoldLevel);
        // Below the warn level the line is lightened to stand out from a bar of the same colour.
        if (peakHoldLevel < warnLevel)
            colour = colour.brighter (0.2f);
        g.setColour (colour);
        g.fillRect (b.getX(), b.getY() + (1.0f - p) * b.getHeight() - 0.5f, b.getWidth(), 2.0f);
    }
}
} // namespace varrin::widgets
