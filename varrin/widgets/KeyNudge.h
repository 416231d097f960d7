#pragma once

// Value changes made with a control's arrow keys, as hosts and an undo history see them. Each press
// that moves the value is one begin/end gesture of its own, so no host ever sees a change outside
// one. Presses that follow one another on one control make a run, which ends at a pause longer
// than runPause, at any other key the control hears and at a press on another control; an undo
// history may keep a run as one step, as it keeps the drag the run stands in for. Message thread
// only.

#include <juce_audio_processors/juce_audio_processors.h>

namespace varrin::widgets
{
class KeyNudge
{
public:
    // One press on control, while it lives: the gestures begun meanwhile belong to its run.
    explicit KeyNudge (juce::Component& control);
    ~KeyNudge();

    // The run of the press under way (never 0), or 0 while there is none.
    static juce::uint32 currentRun();
    // The control's next press starts a new run.
    static void endRun (const juce::Component& control);

    static constexpr juce::uint32 runPause = 1000; // milliseconds

private:
    JUCE_DECLARE_NON_COPYABLE (KeyNudge)
};

// The arrow keys of a slider bound to a parameter, without modifiers: up and right add the
// slider's step (its interval, or a hundredth of its range when it has none, as JUCE's slider
// steps), down and left take it away, each as one press with its gesture on the parameter; none
// at the end of the range, where nothing moves, and none of its own while the pointer drags the
// slider, whose gesture is open already.
class SliderKeys : private juce::Slider::Listener
{
public:
    explicit SliderKeys (juce::Slider& s);
    ~SliderKeys() override;

    // The parameter the slider's attachment writes (null: the slider's own drag notifications
    // make the gesture).
    void bind (juce::RangedAudioParameter* parameter) { boundParameter = parameter; }

    // True for the arrows; any other key ends the slider's run and is left to others.
    bool keyPressed (const juce::KeyPress& key);

private:
    void sliderValueChanged (juce::Slider*) override {}
    void sliderDragStarted (juce::Slider*) override { dragging = true; }
    void sliderDragEnded (juce::Slider*) override { dragging = false; }

    juce::Slider& slider;
    juce::RangedAudioParameter* boundParameter = nullptr;
    bool dragging = false;

    JUCE_DECLARE_NON_COPYABLE (SliderKeys)
};
} // namespace varrin::widgets
