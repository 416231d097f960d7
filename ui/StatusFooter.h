#pragma once

// The bar along the bottom of the editor: page buttons with activity dots, the four macro dials,
// the modulation source chips and the CPU and sample-rate readout. It knows nothing of the
// processor: it reports clicks and dial edits through its callbacks, and the editor's timer pushes
// what it shows. Message thread only.

#include "ui/CanonicalButtons.h"
#include "ui/MainPage.h"
#include "ui/widgets/SourceChip.h"
#include "varrin/widgets/InlineChips.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <functional>
#include <memory>

namespace veskand::ui::widgets
{
// How a macro dial is drawn; the footer and the Macros page's performance cards share it.
struct MacroDialStyle
{
    juce::Colour disc, track, value;
    float trackOnAlpha = 0.28f;
    float inset = 3.0f;
    float discExtra = 2.0f;
    float trackThickness = 2.0f;
    float valueThickness = 2.5f;
    float threshold = 0.0001f;
};

// A disc, a 280-degree track arc and, above the threshold, the value arc from the track's start.
void paintMacroDial (juce::Graphics& g, juce::Rectangle<float> bounds, float value, const MacroDialStyle& style);

class StatusFooter : public juce::Component
{
public:
    // ---- layout in footer units
    static constexpr int captionBandHeight = 74, rowOffset = 30, rowHeight = 44;
    static constexpr int pagesX = 20, pagePitch = 104, pageButtonWidth = 92, pagesCaptionWidth = 508;
    static constexpr int dialsX = 540, dialPitch = 52, dialSize = 44, dialsCaptionWidth = 204;
    static constexpr int chipsX = 756, chipsWidth = 420, chipsPadding = 6, chipGap = 8;
    // The readout reaches the bar's right edge and is set in the plain face: "12.5% · 44.1 kHz"
    // does not fit 76 units in the wide face.
    static constexpr int readoutX = 1188, readoutWidth = 96, readoutCaptionWidth = 76;
    static constexpr std::array<int, 3> separatorXs { 534, 750, 1182 };
    static constexpr int separatorInsetY = 4, separatorHeight = 36;
    static constexpr int readoutTextStyle = 4;
    static constexpr float cpuWarnPercent = 70.0f;
    // a 200-unit drag sweeps the whole range; 400 with Shift held
    static constexpr float dragRange = 200.0f, fineDragRange = 400.0f;
    static constexpr float wheelStep = 0.05f, fineWheelStep = 0.01f;

    class FooterButton : public primitives::canonical::LabeledChipButton
    {
    public:
        explicit FooterButton (const juce::String& text);

        void setStateTexts (const juce::String& workspace, const juce::String& active, const juce::String& empty);
        void refreshTooltip();
        void setActive (bool shouldBeActive);
        bool isActive() const noexcept { return active; }

        juce::Colour textColour (bool over) const;
        void paintButton (juce::Graphics& g, bool over, bool down) override;

    private:
        bool active = false;
        juce::String workspaceText, activeText, emptyText;
    };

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
    void setPageActivity (int page, bool active);
    void setPageActivity (MainPage page, bool active) { setPageActivity (static_cast<int> (page), active); }
    void setMacroValue (int macro, float value);
    void setMacroLabel (int macro, const juce::String& label);
    // Kept for the editor's timer; the bar has no room to show them.
    void setVoiceModeText (const juce::String& text) { voiceModeText = text; }
    void setRouteSummary (const juce::String& text) { routeSummary = text; }

    MainPage getActivePage() const noexcept { return currentPage; }
    double getSampleRate() const noexcept { return sampleRate; }
    float getCpuLoad() const noexcept { return cpuLoad; }
    bool getPageActivity (MainPage page) const;
    float getMacroValue (int macro) const;
    juce::String getMacroLabel (int macro) const;
    const juce::String& getRouteSummary() const noexcept { return routeSummary; }

    FooterButton& getPageButton (MainPage page) { return *pageButtons[(size_t) static_cast<int> (page)]; }
    SourceChip& getSourceChip (int index) { return *sourceChips[(size_t) index]; }
    static constexpr int sourceChipCount = 5;
    const varrin::widgets::InlineChipReadout& getReadout() const noexcept { return readout; }
    // The square of dial k in the footer's coordinates.
    juce::Rectangle<int> macroDialBounds (int macro) const;
    int macroDialAt (juce::Point<int> position) const;

    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    void mouseDoubleClick (const juce::MouseEvent& e) override;
    void mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel) override;
    juce::MouseCursor getMouseCursor() override;
    void paint (juce::Graphics& g) override;
    void resized() override;

private:
    int captionTop() const { return (getHeight() - captionBandHeight) / 2; }
    int rowTop() const { return captionTop() + rowOffset; }
    void refreshAudioReadout();
    void selectPage (MainPage page);
    void showPageToggles();
    void sendWholeEdit (int macro, float value);
    void drawGroupCaption (juce::Graphics& g, int x, int width, const juce::String& text, juce::Colour colour) const;
    void paintMacroDials (juce::Graphics& g) const;

    double sampleRate = 48000.0;
    float cpuLoad = 0.0f;
    MainPage currentPage = MainPage::Sound;
    std::array<bool, mainPageCount> pageActivity {};
    std::array<float, 4> macroValues {};
    std::array<juce::String, 4> macroLabels { "M1", "M2", "M3", "M4" };
    int dragIndex = -1;
    float dragStartValue = 0.0f;
    int dragStartY = 0;
    std::array<std::unique_ptr<FooterButton>, mainPageCount> pageButtons;
    varrin::widgets::InlineChipReadout readout { {} };
    juce::AudioProcessorValueTreeState* parameters = nullptr;
    std::array<std::unique_ptr<SourceChip>, sourceChipCount> sourceChips;
    juce::String voiceModeText { "Retrig" };
    juce::String routeSummary;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (StatusFooter)
};
} // namespace veskand::ui::widgets
