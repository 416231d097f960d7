#pragma once

// A signed amount -1..1 on a horizontal track filled from its centre, with the amount as a
// signed percentage beside it. Display-only until made interactive; then drags, the wheel, the
// arrow keys, a double-click reset and typed values change it, each user change wrapped in one
// gesture start ... end pair (arrow presses in a row make one run, see KeyNudge). It is not
// bound to a parameter: the owner writes from the callbacks and pushes changes back with
// setValue. Message thread only.

#include "varrin/widgets/InlineEditSession.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace varrin::widgets
{
class BipolarBar : public juce::Component,
                   public juce::SettableTooltipClient
{
public:
    BipolarBar();
    ~BipolarBar() override;

    std::function<void()> onGestureStart;
    std::function<void (float)> onValueChange;
    std::function<void()> onGestureEnd;

    // Clamped to -1..1; no callback. A value that moves drops what was typed into an open value
    // field: it is newer.
    void setValue (float newValue);
    float getValue() const { return value; }
    // Nominal track length and drag span in pixels, at least 1.
    void setTrackWidth (int width);
    int getTrackWidth() const { return trackWidth; }
    void setInteractive (bool shouldBeInteractive);
    bool isInteractive() const { return interactive; }
    void setShowsValueText (bool shouldShow);
    // The user path: clamps, and calls onValueChange only when the value really moves.
    void setValueNotifying (float candidate);

    bool isDragging() const { return dragging; }
    // Area of the percentage text as the last paint laid it out, 2 px larger on every side.
    juce::Rectangle<int> getValueTextBounds() const { return valueTextBounds; }
    juce::TextEditor* getValueEditor() const { return valueEntry.getEditor(); }
    // The value text as it is drawn ("+35 %") and as the editor opens with ("+35").
    juce::String getValueText() const;
    juce::String getEditText() const;

    void mouseMove (const juce::MouseEvent& e) override;
    void mouseEnter (const juce::MouseEvent& e) override;
    void mouseExit (const juce::MouseEvent& e) override;
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    void mouseDoubleClick (const juce::MouseEvent& e) override;
    void mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel) override;
    bool keyPressed (const juce::KeyPress& key) override;
    void focusGained (FocusChangeType cause) override;
    void focusLost (FocusChangeType cause) override;
    void paint (juce::Graphics& g) override;

private:
    float candidateAt (float pointerX) const;
    bool isOverValueText (juce::Point<int> position) const;
    // One complete user change: start, new value, end.
    void changeAsGesture (float candidate);
    void endDrag();
    void openValueEditor();
    void closeValueEditor();

    float value = 0.0f;
    int32_t trackWidth = 252;
    bool showsValueText = true;
    bool interactive = false;
    bool dragging = false;
    bool hover = false;
    juce::Rectangle<int> valueTextBounds;
    InlineEditSession valueEntry;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (BipolarBar)
};
} // namespace varrin::widgets
