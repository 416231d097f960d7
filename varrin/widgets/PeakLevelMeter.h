#pragma once

// A vertical level meter in dB: instant rise, a fall of 36 dB a second, a one-second peak-hold
// line that then falls 14 dB a second, warn and clip colours. The owner pushes levels whenever it
// likes; the window's frame clock runs the ballistics 30 times a second while the meter shows.
// Message thread only.

#include "varrin/widgets/FrameClock.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace varrin::widgets
{
class PeakLevelMeter : public juce::Component,
                       public FrameClock::Client
{
public:
    PeakLevelMeter();

    // Below -120 dB (minus infinity included) reads as -120; above the top of the range as the top.
    void setLevel (float dB);

    float getDisplayedLevel() const { return displayedLevel; }
    float getPeakHoldLevel() const { return peakHoldLevel; }
    int getHoldTicks() const { return holdTicks; }

    void paint (juce::Graphics& g) override;
    void tick() override;

    static constexpr int timerHz = 30;

private:
    juce::Colour levelColour (float dB) const;

    float rangeBottom = -60.0f;
    float rangeTop = 6.0f;
    float warnLevel = -6.0f;
    float clipLevel = -0.5f;
    float targetLevel = -120.0f;
    float displayedLevel = -120.0f;
    float peakHoldLevel = -120.0f;
    int32_t holdTicks = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PeakLevelMeter)
};
} // namespace varrin::widgets
