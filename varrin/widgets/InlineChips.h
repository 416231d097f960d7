#pragma once

// The compact one-line chips of the header and the status footer: a label at the left and a
// value at the right inside a small themed surface. The slider chip drags and types a parameter
// value, the toggle chip switches a bool parameter, the readout shows what its owner sets. All
// three share one painter. Message thread only; the attachments bring parameter changes from
// other threads over to it.

#include "varrin/widgets/InlineEditSession.h"
#include "varrin/widgets/KeyNudge.h"
#include "varrin/widgets/SliderDragEnd.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>
#include <optional>

namespace varrin::widgets
{
struct InlineChipLook
{
    enum Kind : int32_t
    {
        slider = 0,
        toggle = 1,
        readout = 2
    };

    juce::String label;
    juce::String value;
    bool hovered = false;
    bool pressed = false;
    bool on = false;
    bool focused = false;
    bool enabled = true;
    bool drawsBackground = true;
    int32_t variant = 0;     // 1 gives a slider chip the plain control surface
    int32_t kind = slider;
    int32_t textStyle = 5;   // TextStyle of the value
    std::optional<juce::Colour> valueColour;
};

void paintInlineChip (juce::Graphics& g, juce::Rectangle<int> bounds, const InlineChipLook& look);
// The up/down hint and the base line of a slider chip.
void drawChipChevrons (juce::Graphics& g, juce::Rectangle<int> bounds, bool hovered, bool enabled);

class InlineChipSlider : public juce::Slider
{
public:
    explicit InlineChipSlider (juce::String label);
    ~InlineChipSlider() override;

    // Binds to a parameter of the tree; the previous binding is gone before the new one exists,
    // so the old parameter never hears the range change. An unknown id leaves the chip unbound.
    void attach (juce::AudioProcessorValueTreeState& state, const juce::String& parameterId);
    bool isAttached() const { return attachment != nullptr; }

    void setLabel (juce::String newLabel);
    const juce::String& getLabel() const { return label; }
    // An empty function restores the default (two decimals).
    void setValueFormatter (std::function<juce::String (double)> formatter);
    // Reads typed text; empty: the library's unit-aware parser over the current range.
    void setValueParser (std::function<std::optional<double> (const juce::String&)> parser);
    void setTextStyle (int style);
    juce::String getValueText() const { return valueFormatter (getValue()); }

    // Typed entry over the chip, as a double-click opens it (only when attached).
    void beginValueEntry();
    juce::TextEditor* getValueEditor() const { return valueEntry.getEditor(); }

    void mouseEnter (const juce::MouseEvent& e) override;
    void mouseExit (const juce::MouseEvent& e) override;
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    void mouseDoubleClick (const juce::MouseEvent& e) override;
    // The arrow keys step the value, each press inside a gesture of its own (see SliderKeys).
    bool keyPressed (const juce::KeyPress& key) override;
    void paint (juce::Graphics& g) override;
    // A value from elsewhere is newer than what was typed: an open entry drops it.
    void valueChanged() override;
    // its own outline shows the keys: it is drawn anew when they come and go
    void focusGained (FocusChangeType) override { repaint(); }
    void focusLost (FocusChangeType) override { repaint(); }

private:
    void commitTypedValue (const juce::String& text);
    void closeValueEntry();

    juce::String label;
    std::function<juce::String (double)> valueFormatter;
    std::function<std::optional<double> (const juce::String&)> valueParser;
    int32_t textStyle = 5;
    bool hovered = false;
    bool pressed = false;
    juce::RangedAudioParameter* boundParameter = nullptr;
    std::unique_ptr<juce::AudioProcessorValueTreeState::SliderAttachment> attachment;
    SliderDragEnd dragEnd { *this }; // after the attachment: a drag cut short still ends its gesture
    double secondsPerUnit = 1.0; // of the bound parameter's values, for typed times
    InlineEditSession valueEntry;
    SliderKeys keys { *this };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (InlineChipSlider)
};

class InlineChipToggle : public juce::Button
{
public:
    explicit InlineChipToggle (juce::String label);
    ~InlineChipToggle() override;

    // Binds to a bool parameter; the previous binding is gone before the new one exists.
    void attach (juce::AudioProcessorValueTreeState& state, const juce::String& parameterId);
    bool isAttached() const { return attachment != nullptr; }

    // An empty function restores "ON" / "OFF".
    void setStateFormatter (std::function<juce::String (bool)> formatter);
    void setTextStyle (int style);
    juce::String getValueText() const { return stateFormatter (getToggleState()); }

    void paintButton (juce::Graphics& g, bool highlighted, bool down) override;

private:
    juce::String label;
    std::function<juce::String (bool)> stateFormatter;
    int32_t textStyle = 5;
    std::unique_ptr<juce::AudioProcessorValueTreeState::ButtonAttachment> attachment;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (InlineChipToggle)
};

class InlineChipReadout : public juce::Component
{
public:
    explicit InlineChipReadout (juce::String label);
    ~InlineChipReadout() override;

    void setValueText (juce::String text);
    // Once set, the colour stays whatever the theme does.
    void setValueColour (juce::Colour colour);
    void setTextStyle (int style);

    const juce::String& getValueText() const { return valueText; }

    void paint (juce::Graphics& g) override;

private:
    juce::String label;
    juce::String valueText;
    std::optional<juce::Colour> valueColour;
    int32_t textStyle = 5;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (InlineChipReadout)
};
} // namespace varrin::widgets
