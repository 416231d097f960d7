#pragma once

// The compact one-line value field: a caption and a value scrubbed by vertical velocity drags,
// typed into on double-click, with the knob's modulation menu, source drops and a small badge
// naming the routed source. A juce::Slider bound to a parameter. Message thread only.

#include "varrin/widgets/InlineEditSession.h"
#include "varrin/widgets/KeyNudge.h"
#include "varrin/widgets/ModulationMenu.h"
#include "varrin/widgets/SliderDragEnd.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>

namespace varrin::widgets
{
class ScrubField : public juce::Slider,
                   public SourceDropTarget
{
public:
    // Size kinds: 0 (96 x 22, value only), 1 (148 x 22, caption left, value right), 2 (96 x 22,
    // same layout), 3 (96 x 44, caption above value); any other kind 148 x 22 without text.
    ScrubField (int sizeKind = 1, bool bipolar = false);
    ~ScrubField() override;

    static juce::Rectangle<int> preferredSize (int kind);

    // Binds to a parameter of the tree; the previous binding is dropped first.
    void attach (juce::AudioProcessorValueTreeState& state, const juce::String& parameterId);

    void setLabel (juce::String newLabel);
    const juce::String& getLabel() const { return label; }
    void setAccessibleTitle (juce::String title);
    void setBaseTooltip (juce::String tooltip);
    void setUnitSuffix (juce::String suffix);
    void setValueFormatter (std::function<juce::String (double)> formatter);
    void setMidiLearnArmed (bool armed);
    bool isMidiLearnArmed() const { return midiLearnArmed; }
    bool isBlinking() const { return pulseTimer.isTimerRunning(); }

    // Modulation hooks, as the knob's (without routing mode and ring overlays).
    void setSourceDropHandler (std::function<void (int sourceId)> handler);
    void setModulationSources (juce::StringArray names, std::function<void (int index)> onChosen);
    void setMidiLearnHandler (std::function<void()> handler);
    void setRevealInMatrixHandler (std::function<void()> handler);
    void setModulationTooltipProvider (std::function<juce::String()> provider, std::function<void()> clear);
    void setDepthHandlers (std::function<float()> getDepthFn, std::function<void()> beginGesture,
                           std::function<void (float)> setDepthFn, std::function<void()> endGesture);
    void setModulationColourProvider (std::function<juce::Colour()> provider);

    void enterEditMode();
    bool isEditing() const { return editing; }
    juce::TextEditor* getInlineEditor() const { return inlineEditor.getEditor(); }
    // The value text as drawn: formatter, "+" for positive bipolar values, unit suffix.
    juce::String displayedValueText() const;
    // The badge as the last paint drew it (empty when none).
    juce::Rectangle<int> getBadgeArea() const { return badgeArea; }

    juce::PopupMenu buildContextMenu();
    void showContextMenu();
    void handleMenuResult (int id);

    // The badge's text from a modulation description ("Modulating: Velocity · +35 %" gives
    // "VEL +35%"); empty when the description names no routed source.
    static juce::String shortModulationText (const juce::String& modulationText);

    struct Badge
    {
        enum Kind
        {
            none,
            dot,
            firstWord,
            full
        };
        Kind kind = none;
        juce::Rectangle<int> bounds;
        juce::String text;
    };
    // Where the badge of that text goes in a free span of the field.
    static Badge badgeLayout (const juce::String& text, juce::Rectangle<int> span);

    // juce::Component / juce::Slider
    void mouseEnter (const juce::MouseEvent& e) override;
    void mouseExit (const juce::MouseEvent& e) override;
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    void mouseDoubleClick (const juce::MouseEvent& e) override;
    // The arrow keys step the value, each press inside a gesture of its own (see SliderKeys).
    bool keyPressed (const juce::KeyPress& key) override;
    void paint (juce::Graphics& g) override;
    void focusGained (FocusChangeType cause) override;
    void focusLost (FocusChangeType cause) override;
    void resized() override;
    // A value from elsewhere (the host, a preset, undo, a learned controller) is newer than what
    // was typed into an open inline field: the field closes and drops it. It arrives while the
    // parameter attachment updates the slider, which would swallow a value written back then.
    void valueChanged() override;

    // juce::DragAndDropTarget
    void itemDropped (const SourceDetails& details) override;

private:
    class PulseTimer : public juce::Timer
    {
    public:
        explicit PulseTimer (ScrubField& f) : field (f) {}
        void timerCallback() override;

    private:
        ScrubField& field;
    };

    void updateTooltip();
    void setSensitivityFromShift (bool shiftDown);
    void resetToDefault();
    juce::Rectangle<int> editorBounds() const;

    int sizeKind;
    bool bipolar;
    bool pressed = false;
    bool editing = false;
    bool midiLearnArmed = false;
    double secondsPerUnit = 1.0; // of the bound parameter's values, for typed times
    float animationPhase = 0.0f;
    juce::String label;
    juce::String accessibleTitle;
    juce::String unitSuffix;
    juce::String baseTooltip;
    std::function<juce::String (double)> valueFormatter;
    std::function<void (int)> sourceDropHandler;
    ModulationHooks modulation;
    juce::Rectangle<int> badgeArea;
    InlineEditSession inlineEditor;
    std::unique_ptr<juce::AudioProcessorValueTreeState::SliderAttachment> attachment;
    SliderDragEnd dragEnd { *this }; // after the attachment: a drag cut short still ends its gesture
    SliderKeys keys { *this };
    PulseTimer pulseTimer { *this };
    ControlContextMenu contextMenu; // last: an open menu closes before the rest of the field goes

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ScrubField)
};
} // namespace varrin::widgets
