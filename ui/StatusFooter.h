#pragma once

// The bar along the bottom of the editor: page buttons with activity dots, the four macro dials,
// the modulation source chips and the CPU and sample-rate readout. It knows nothing of the
// processor: it reports clicks and dial edits through its callbacks, and the editor's timer pushes
// what it shows. Not filled yet: the callbacks and setters are in place, the bar itself is an
// empty place. Message thread only.

#include "ui/MainPage.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <functional>

namespace veskand::ui::widgets
{
class StatusFooter : public juce::Component
{
public:
    explicit StatusFooter (juce::AudioProcessorValueTreeState& parameters);
    ~StatusFooter() override;

    std::function<void (MainPage)> onPageSelected;
    std::function<void (int macro)> onMacroGestureStart;
    std::function<void (int macro, float value)> onMacroValueChanged;
    std::function<void (int macro)> onMacroGestureEnd;

    // Each repaints only when what it shows changes: the timer calls them 20 times a second.
    void setActivePage (MainPage page);
    void setSampleRate (double rate);
    void setCpuLoad (float percent);
    void setPageActivity (MainPage page, bool active);
    void setMacroValue (int macro, float value);
    void setMacroLabel (int macro, const juce::String& label);

    MainPage getActivePage() const noexcept { return currentPage; }
    double getSampleRate() const noexcept { return sampleRate; }
    float getCpuLoad() const noexcept { return cpuLoad; }
    bool getPageActivity (MainPage page) const;
    float getMacroValue (int macro) const;
    juce::String getMacroLabel (int macro) const;

    void paint (juce::Graphics& g) override;

private:
    double sampleRate = 48000.0;
    float cpuLoad = 0.0f;
    MainPage currentPage = MainPage::Sound;
    std::array<bool, mainPageCount> pageActivity {};
    std::array<float, 4> macroValues {};
    std::array<juce::String, 4> macroLabels { "M1", "M2", "M3", "M4" };
    juce::AudioProcessorValueTreeState* parameters = nullptr;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (StatusFooter)
};
} // namespace veskand::ui::widgets
