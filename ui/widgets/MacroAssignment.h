#pragma once

// The lower half of the Macros page: one row per macro that names it and edits the first four of
// its eight targets in the macro target parameters (a destination menu and a depth bar each), and
// a clear button for all eight. Every parameter write is one host gesture. The rows cache nothing:
// the page refreshes them. Message thread only.

#include "ui/CanonicalButtons.h"
#include "varrin/widgets/BipolarBar.h"
#include "varrin/widgets/TabStops.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <memory>

class VeskandAudioProcessor;

namespace veskand::ui::widgets
{
class MacroRow : public juce::Component
{
public:
    // ---- layout, in row units
    static constexpr int insetX = 16, insetY = 8;
    static constexpr int numberWidth = 82, nameWidth = 108, nameHeight = 44, nameGap = 8;
    static constexpr int clearWidth = 44, clearGap = 8;
    static constexpr int columnGap = 4, minimumColumn = 96;
    static constexpr int boxHeight = 44, buttonHeight = 22, buttonGap = 4, barHeight = 18;
    static constexpr int shownTargets = 4;
    static constexpr int rowWidth = 704, rowHeight = 60;

    MacroRow (VeskandAudioProcessor& processor, int macroIndex);
    ~MacroRow() override;

    void refresh();
    void showDestinationMenu (int target);
    void clearRouting();
    // What a destination menu item does: 0 unassigns, 1..58 routes there.
    void chooseDestination (int target, int destination);

    // The menu a target button opens: item id = destination id + 1 ("(unassigned)" is 1).
    juce::PopupMenu buildDestinationMenu (int target);

    int getMacroIndex() const noexcept { return index; }
    juce::Label& getNameLabel() noexcept { return nameLabel; }
    juce::TextButton& getTargetButton (int target) { return *targetButtons[(size_t) target]; }
    varrin::widgets::BipolarBar& getDepthBar (int target) { return depthBars[(size_t) target]; }
    primitives::canonical::IconButton& getClearButton() noexcept { return clearButton; }

    void paint (juce::Graphics& g) override;
    void resized() override;

private:
    void beginDepthGesture (int target);
    void writeDepth (float value);
    void endDepthGesture();

    VeskandAudioProcessor& processor;
    const int index;
    varrin::widgets::TypedInPlaceLabel nameLabel;
    std::array<std::unique_ptr<juce::TextButton>, shownTargets> targetButtons;
    std::array<varrin::widgets::BipolarBar, shownTargets> depthBars;
    primitives::canonical::IconButton clearButton;
    juce::RangedAudioParameter* depthGesture = nullptr;
    // the row's parameters, looked up once: the page refreshes the rows many times a second
    std::array<juce::AudioParameterChoice*, shownTargets> destinationParameters {};
    std::array<juce::RangedAudioParameter*, shownTargets> depthParameters {};

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MacroRow)
};

class MacroAssignmentInspector : public juce::Component
{
public:
    // ---- layout, in inspector units
    static constexpr int headingHeight = 22, headingGap = 8;
    static constexpr int rowsAreaHeight = 252, rowGap = 4;
    static constexpr int headingInset = 16, macroHeadingWidth = 82, nameHeadingX = 98, nameHeadingWidth = 116;
    static constexpr int targetsHeadingX = 214, clearHeadingWidth = 52;

    explicit MacroAssignmentInspector (VeskandAudioProcessor& processor);
    ~MacroAssignmentInspector() override;

    void refreshRows();
    MacroRow& getRow (int macro) { return *rows[(size_t) macro]; }

    void paint (juce::Graphics& g) override;
    void resized() override;

private:
    std::array<std::unique_ptr<MacroRow>, 4> rows;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MacroAssignmentInspector)
};
} // namespace veskand::ui::widgets
