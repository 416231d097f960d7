#pragma once

// One macro as a large tile of the Macros page: its name, a value dial, what it moves and by how
// much, played by a vertical drag and reset by a double-click. What it moves is read from the
// macro's target parameters, the routes the engine plays. A drag is one host gesture on the
// macro's value parameter, and a double-click's reset never opens a second one. Message thread only.

#include "ui/matrix/MacroRoutes.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

class VeskandAudioProcessor;

namespace veskand::ui::widgets
{
// The macro's colour (macro 0..3, clamped): the colour of its source everywhere in the editor.
juce::Colour macroColour (int macro);

// A depth as the cards show it: "+35%", "-40%", "0%".
juce::String macroDepthText (float depth);

class MacroPerformanceCard : public juce::Component,
                             public juce::TooltipClient
{
public:
    // ---- layout, in card units
    static constexpr int inset = 16;
    static constexpr int titleHeight = 22, titleGap = 4;
    static constexpr int bottomHeight = 48, lineHeight = 22;
    static constexpr int minimumDial = 84, dialMargin = 16;
    static constexpr int tabX = 12, tabY = 12, tabWidth = 32, tabHeight = 3;
    // 210 px of travel sweep the whole range; 420 with Shift held
    static constexpr float dragRange = 210.0f, fineDragRange = 420.0f;

    MacroPerformanceCard (VeskandAudioProcessor& processor, int macroIndex);
    ~MacroPerformanceCard() override;

    // Reads the macro again; repaints only when something shown changed.
    void refresh();

    int getMacroIndex() const noexcept { return index; }
    float getShownValue() const noexcept { return value; }
    const juce::String& getShownName() const noexcept { return name; }
    const std::vector<matrix::MacroRoute>& getShownRoutes() const noexcept { return routes; }
    bool isAssigned() const noexcept { return ! routes.empty(); }
    bool isDragging() const noexcept { return dragging; }

    // The texts as painted: the title, what the macro moves and its depth.
    juce::String titleText() const;
    juce::String destinationText() const;
    juce::String depthText() const;
    juce::Rectangle<int> dialBounds() const;

    juce::String getTooltip() override;

    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    void mouseDoubleClick (const juce::MouseEvent& e) override;
    void mouseEnter (const juce::MouseEvent& e) override;
    void mouseExit (const juce::MouseEvent& e) override;
    void paint (juce::Graphics& g) override;
    void focusGained (FocusChangeType cause) override;
    void focusLost (FocusChangeType cause) override;

private:
    juce::Rectangle<int> innerArea() const;
    void paintFrame (juce::Graphics& g, juce::Rectangle<float> b) const;
    void paintDial (juce::Graphics& g) const;
    void paintBottomBlock (juce::Graphics& g) const;

    VeskandAudioProcessor& processor;
    const int index;
    matrix::MacroRouteParameters routeParameters;
    juce::String name;
    std::vector<matrix::MacroRoute> routes;
    float value = 0.0f;
    float dragStartValue = 0.0f;
    int dragStartY = 0;
    bool dragging = false;
    bool hovered = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MacroPerformanceCard)
};
} // namespace veskand::ui::widgets
