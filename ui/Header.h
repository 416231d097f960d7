#pragma once

// The bar across the top of the editor: brand mark, workflow menu button, preset navigator,
// performance chips (octave, glide, legato, tempo), master output and a level meter. It passes
// every preset and menu action to the editor through its callbacks and shows what the editor
// pushes into it; its own logic is the chips' texts and the tempo chip. Message thread only.

#include "ui/CanonicalButtons.h"
#include "varrin/widgets/InlineChips.h"
#include "varrin/widgets/PeakLevelMeter.h"
#include "varrin/widgets/PresetNavigator.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>
#include <memory>
#include <optional>

class VeskandAudioProcessor;

namespace veskand::ui
{
class Header : public juce::Component
{
public:
    // ---- layout in header units: every child is 44 high, centred in the bar's height
    static constexpr int rowHeight = 44;
    static constexpr int logoX = 16, logoSize = 44, logoCorner = 12, logoInset = 4;
    static constexpr int wordX = 68, wordWidth = 84;
    static constexpr float wordMinimumScale = 0.7f;
    static constexpr int menuX = 160, menuWidth = 44, menuIconSize = 18;
    static constexpr int navigatorX = 216, navigatorWidth = 420;
    static constexpr int octaveX = 648, glideX = 756, legatoX = 864, tempoX = 972, chipWidth = 96;
    // The meter keeps the logo's 16 units from the bar's right edge: flush with the edge its
    // right side was cut off by the frame at every scale.
    static constexpr int rightInset = logoX;
    static constexpr int masterX = 1080, masterWidth = 164;
    static constexpr int meterGap = 8, meterWidth = 16;
    static constexpr int meterX = masterX + masterWidth + meterGap;
    static constexpr int chipTextStyle = 6;
    // at or below this the master chip reads minus infinity
    static constexpr float masterSilentDb = -59.5f;

    class MenuButton : public primitives::canonical::IconButton
    {
    public:
        MenuButton();
    };

    explicit Header (VeskandAudioProcessor& processor);
    ~Header() override;

    std::function<void()> onPrevPreset, onNextPreset, onBrowse, onMenu;

    // Called by the editor's timer 20 times a second.
    void refresh();
    void refreshBpm();
    void setMeterLevel (float levelDb);
    void setPresetPosition (int position, int count);
    void setPresetName (const juce::String& name);

    // The editor installs the rename callback and the preset-menu handler on it.
    varrin::widgets::PresetNavigator& getNavigator() noexcept { return navigator; }
    float getMeterLevel() const noexcept { return meterLevel; }

    // ---- what the header shows, for the tools and tests that look at it
    varrin::widgets::InlineChipSlider& getOctaveChip() noexcept { return octaveChip; }
    varrin::widgets::InlineChipSlider& getGlideChip() noexcept { return glideChip; }
    varrin::widgets::InlineChipToggle& getLegatoChip() noexcept { return legatoChip; }
    varrin::widgets::InlineChipSlider& getTempoChip() noexcept { return tempoChip; }
    varrin::widgets::InlineChipSlider& getMasterChip() noexcept { return masterChip; }
    varrin::widgets::PeakLevelMeter& getMeter() noexcept { return meter; }
    MenuButton& getMenuButton() noexcept { return menuButton; }
    bool isTempoSynced() const noexcept { return tempoSynced; }

    // The octave chip's text for the current value of "octave".
    juce::String octaveText() const;
    static juce::String masterText (double db);
    static juce::String tempoText (double bpm);

    void paint (juce::Graphics& g) override;
    void resized() override;

private:
    void paintBrand (juce::Graphics& g, int top);

    VeskandAudioProcessor& processor;
    juce::AudioProcessorValueTreeState& parameters;
    varrin::widgets::PresetNavigator navigator;
    varrin::widgets::InlineChipSlider octaveChip { "OCT" };
    varrin::widgets::InlineChipSlider glideChip { "GLIDE" };
    varrin::widgets::InlineChipToggle legatoChip { "LEGATO" };
    varrin::widgets::InlineChipSlider tempoChip { "BPM" };
    varrin::widgets::InlineChipSlider masterChip { "MASTER" };
    varrin::widgets::PeakLevelMeter meter;
    MenuButton menuButton;
    float meterLevel = -120.0f;
    bool tempoSynced = false;
    std::optional<double> shownTempo;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Header)
};
} // namespace veskand::ui
