#pragma once

// Touch-style controls a player drags while auditioning: a vertical 0..1 slider (mod wheel,
// audition velocity), a -1..1 wheel that springs back to centre (pitch bend) and a 0..1 pressure
// pad that springs back to 0. They hold a float and report gestures through callbacks; nothing is
// bound to a parameter. Message thread only; no timers.

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace varrin::widgets
{
class PerformanceSlider : public juce::Component
{
public:
    PerformanceSlider();

    std::function<void()> onGestureStart;
    std::function<void (float)> onValueChange;
    std::function<void()> onGestureEnd;

    // Also the accessible title and help text.
    void setCaption (const juce::String& newCaption);
    // An empty function restores the default text (the value in percent).
    void setValueFormatter (std::function<juce::String (float)> formatter);
    // Clamped to 0..1; a non-finite value is ignored.
    void setValue (float newValue, bool notify);

    float getValue() const noexcept { return value; }
    const juce::String& getCaption() const noexcept { return caption; }
    juce::String valueText() const;
    bool isDragging() const noexcept { return dragging; }

    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    void mouseDoubleClick (const juce::MouseEvent& e) override;
    void mouseEnter (const juce::MouseEvent& e) override;
    void mouseExit (const juce::MouseEvent& e) override;
    bool keyPressed (const juce::KeyPress& key) override;
    void focusGained (FocusChangeType) override { repaint(); }
    void focusLost (FocusChangeType) override { repaint(); }
    void paint (juce::Graphics& g) override;

private:
    void applyValue (float candidate, bool notify);
    float valueAt (const juce::MouseEvent& e) const;

    juce::String caption { "MOD" };
    std::function<juce::String (float)> valueFormatter;
    float value = 0.0f;
    bool hovered = false;
    bool dragging = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PerformanceSlider)
};

class PerformanceWheel : public juce::Component
{
public:
    PerformanceWheel();

    std::function<void()> onGestureStart;
    std::function<void (float)> onValueChange;
    std::function<void()> onGestureEnd;

    void setCaption (const juce::String& newCaption);
    void setValueFormatter (std::function<juce::String (float)> formatter);
    // Clamped to -1..1 (top = +1); a non-finite value is ignored.
    void setValue (float newValue, bool notify);

    float getValue() const noexcept { return value; }
    const juce::String& getCaption() const noexcept { return caption; }
    juce::String valueText() const;
    bool isDragging() const noexcept { return dragging; }

    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    void mouseDoubleClick (const juce::MouseEvent& e) override;
    void mouseEnter (const juce::MouseEvent& e) override;
    void mouseExit (const juce::MouseEvent& e) override;
    bool keyPressed (const juce::KeyPress& key) override;
    void focusGained (FocusChangeType) override { repaint(); }
    void focusLost (FocusChangeType) override { repaint(); }
    void paint (juce::Graphics& g) override;

private:
    void applyValue (float candidate, bool notify);
    float valueAt (const juce::MouseEvent& e) const;

    juce::String caption { "PITCH" };
    std::function<juce::String (float)> valueFormatter;
    float value = 0.0f;
    bool springsBack = true;
    bool hovered = false;
    bool dragging = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PerformanceWheel)
};

class PressurePad : public juce::Component
{
public:
    PressurePad();

    std::function<void()> onGestureStart;
    std::function<void (float)> onValueChange;
    std::function<void()> onGestureEnd;

    void setCaption (const juce::String& newCaption);
    void setValueFormatter (std::function<juce::String (float)> formatter);
    // Clamped to 0..1 (bottom = 0); a non-finite value is ignored.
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
    void paint (juce::Graphics& g) override;

private:
    void applyValue (float candidate, bool notify);
    float valueAt (const juce::MouseEvent& e) const;

    juce::String caption { "PRESS" };
    std::function<juce::String (float)> valueFormatter;
    float value = 0.0f;
    bool springsBack = true;
    bool hovered = false;
    bool dragging = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PressurePad)
};
} // namespace varrin::widgets
