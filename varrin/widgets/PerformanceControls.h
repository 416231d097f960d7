#pragma once

// Touch-style controls a player drags while auditioning: a vertical 0..1 slider (mod wheel,
// audition velocity), a -1..1 wheel that springs back to centre (pitch bend) and a 0..1 pressure
// pad that springs back to 0. They hold a float and report gestures through callbacks; nothing is
// bound to a parameter. Message thread only; no timers.

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace varrin::widgets
{
// What the three share: a value held in the control's range, one gesture from press to release
// (springing back to rest first where the control does), keys that step and reset the value, a
// caption and a value text.
class PerformanceControl : public juce::Component
{
public:
    std::function<void()> onGestureStart;
    std::function<void (float)> onValueChange;
    std::function<void()> onGestureEnd;

    // Also the accessible title and help text.
    void setCaption (const juce::String& newCaption);
    // An empty function restores the default text (the value in percent).
    void setValueFormatter (std::function<juce::String (float)> formatter);
    // Clamped to the control's range; a non-finite value is ignored.
    void setValue (float newValue, bool notify);

    float getValue() const noexcept { return value; }
    const juce::String& getCaption() const noexcept { return caption; }
    juce::String valueText() const;
    bool isDragging() const noexcept { return dragging; }

    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    void mouseEnter (const juce::MouseEvent& e) override;
    void mouseExit (const juce::MouseEvent& e) override;
    bool keyPressed (const juce::KeyPress& key) override;
    void focusGained (FocusChangeType) override { repaint(); }
    void focusLost (FocusChangeType) override { repaint(); }

protected:
    // The value rests at 0 in a range of lowest..highest.
    PerformanceControl (juce::String defaultCaption, float lowest, float highest, bool springsBackOnRelease);

    void applyValue (float candidate, bool notify);
    // The value a pointer position stands for.
    virtual float valueAt (const juce::MouseEvent& e) const = 0;

    float value = 0.0f;
    bool hovered = false;
    bool dragging = false;

private:
    const float lowest, highest;
    const bool springsBack;
    juce::String caption;
    std::function<juce::String (float)> valueFormatter;
};

// A vertical 0..1 slider that keeps its value (mod wheel, audition velocity).
class PerformanceSlider : public PerformanceControl
{
public:
    PerformanceSlider();

    void mouseDoubleClick (const juce::MouseEvent&) override { applyValue (0.0f, true); }
    void paint (juce::Graphics& g) override;

private:
    float valueAt (const juce::MouseEvent& e) const override;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PerformanceSlider)
};

// A -1..1 wheel (top = +1) that springs back to centre (pitch bend).
class PerformanceWheel : public PerformanceControl
{
public:
    PerformanceWheel();

    void mouseDoubleClick (const juce::MouseEvent&) override { applyValue (0.0f, true); }
    void paint (juce::Graphics& g) override;

private:
    float valueAt (const juce::MouseEvent& e) const override;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PerformanceWheel)
};

// A 0..1 pressure pad (bottom = 0) that springs back to 0; a double-click is just two presses.
class PressurePad : public PerformanceControl
{
public:
    PressurePad();

    void paint (juce::Graphics& g) override;

private:
    float valueAt (const juce::MouseEvent& e) const override;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PressurePad)
};
} // namespace varrin::widgets
