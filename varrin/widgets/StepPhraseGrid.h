#pragma once

// A piano-roll editor of a short monophonic phrase: up to 128 steps in columns, one row per
// semitone over a window of up to 36 notes, note names on the left and beat numbers on top. The
// mouse places, ties, accents and erases notes, drags velocities and stretches tied runs; every
// edit is reported with the stored step, and notes are auditioned while editing. The owner keeps
// the authoritative phrase and mirrors it in with setStep. Message thread only.

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <functional>

namespace varrin::widgets
{
class StepPhraseGrid : public juce::Component
{
public:
    struct Step
    {
        int32_t note = -1; // MIDI note, -1 empty
        bool tie = false;  // continues the same note of the step before
        bool accent = false;
        float velocity = 0.72f; // 0.05..1
    };

    struct Layout
    {
        juce::Rectangle<float> label, header, grid;
        float cell = 0.0f;
    };

    static constexpr int maxSteps = 128;
    static constexpr int maxRows = 36;

    StepPhraseGrid();

    std::function<void (int index, Step step)> onStepChanged;
    std::function<void (int note)> onAuditionStart;
    std::function<void (int note)> onAuditionEnd;

    void setNoteRange (int lowest, int rows);
    void setStepCount (int count);
    void setStepsPerBeat (int steps);
    void setBeatsPerBar (int beats);
    // 0 note, 1 tie, 2 accent, 3 erase.
    void setEditMode (int mode);
    void setPlayheadStep (int step);
    void setRootNote (int note);
    void setScale (int root, int mask);
    void setHeaderVisible (bool visible);
    void setKeepSquareCells (bool keep);

    // Stores the step as given (notes outside the visible window are kept; they are drawn pinned
    // to the nearest edge row). No callback.
    void setStep (int index, Step step);
    void clearSteps();

    int getLowestNote() const noexcept { return lowestNote; }
    int getRowCount() const noexcept { return rowCount; }
    int getStepCount() const noexcept { return stepCount; }
    int getStepsPerBeat() const noexcept { return stepsPerBeat; }
    int getBeatsPerBar() const noexcept { return beatsPerBar; }
    int getEditMode() const noexcept { return editMode; }
    int getPlayheadStep() const noexcept { return playheadStep; }
    int getRootNote() const noexcept { return rootNote; }
    int getAuditionNote() const noexcept { return auditionedNote; }
    int getHoverStep() const noexcept { return hoverStep; }
    int getHoverRow() const noexcept { return hoverRow; }
    // What the grid currently shows for a step (an empty step outside 0..127).
    Step getStep (int index) const;

    Layout computeLayout() const;
    int stepAt (int x) const;
    int rowAt (int y) const;
    int noteAtY (int y) const;

    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    void mouseMove (const juce::MouseEvent& e) override;
    void mouseExit (const juce::MouseEvent& e) override;
    void mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel) override;
    void paint (juce::Graphics& g) override;
    // The focus outline goes over everything painted, also a repaint of a few steps or keys.
    void paintOverChildren (juce::Graphics& g) override;
    void focusGained (FocusChangeType cause) override;
    void focusLost (FocusChangeType cause) override;

private:
    static Step sanitised (Step step);
    void commitStep (int index, Step step);
    void auditionNote (int note);
    void endAudition();

    void applyPointer (const juce::MouseEvent& e, bool isPress);
    void applyEditRule (int s, const juce::MouseEvent& e);
    void dragTie (int x);
    bool isTiedContinuation (int index, int note) const;
    int runStart (int s) const;
    int runEnd (int s) const;
    bool onRightEdgeHandle (int s, int x) const;
    void updateHover (const juce::MouseEvent& e);

    int32_t lowestNote = 36;
    int32_t rowCount = 13;
    int32_t stepCount = 16;
    int32_t stepsPerBeat = 4;
    int32_t beatsPerBar = 4;
    int32_t playheadStep = -1;
    int32_t lastEditedStep = -1;
    int32_t velocityDragStep = -1;
    int32_t pendingClearStep = -1;
    int32_t tieDragStart = -1;
    int32_t hoverStep = -1, hoverRow = -1;
    int32_t auditionedNote = -1;
    int32_t rootNote = -1;
    int32_t scaleRoot = 0;
    uint16_t scaleMask = 0x0FFF;
    bool headerVisible = true;
    bool keepSquareCells = true;
    int32_t editMode = 0;
    juce::Point<int> mouseDownPosition;
    float dragStartVelocity = 0.72f;
    std::array<Step, maxSteps> steps {};

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (StepPhraseGrid)
};
} // namespace varrin::widgets
