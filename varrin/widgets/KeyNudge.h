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

// How far one press of an arrow key moves a continuous control: a hundredth of its travel.
inline constexpr double arrowKeyTravel = 0.01;

// Where one press of an arrow key takes a slider (up: towards its maximum). A stepped range moves
// one step; any other a hundredth of the slider's travel as a drag measures it, so a skewed range
// (a frequency, a time) steps finely where its values lie close. Near a skewed range's dense end a
// hundredth may be smaller than the value can show: the press then goes on to the next hundredth
// that moves it.
double arrowKeyTarget (juce::Slider& slider, bool up);

// The arrow keys of a slider bound to a parameter, without modifiers: up and right move it to its
// arrowKeyTarget upwards, down and left downwards, each as one press with its gesture on the
// parameter; none at the end of the range, where nothing moves, and none of its own while the
// pointer drags the slider, whose gesture is open already.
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
