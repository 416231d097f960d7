#pragma once

// The Pattern page: the instrument played and sequenced from the screen. A 128-step phrase grid
// that edits the processor's step pattern, transport, edit modes, loop length and rates, the
// perform mode with key, scale and arpeggiator settings, a two-octave keyboard with hold, and the
// bend, mod, velocity and pressure controls. Message thread only: notes, bend, mod and pressure
// reach the audio thread through the processor's event queue, settings through parameter gestures
// and the pattern through its lock-free setters. Opening and closing the page write no parameter,
// pattern step or preset state.

#include "ui/widgets/RandomPhrase.h"
#include "varrin/widgets/AsyncListeners.h"
#include "varrin/widgets/FrameClock.h"
#include "varrin/widgets/PerformanceControls.h"
#include "varrin/widgets/PianoKeyboard.h"
#include "varrin/widgets/ScrubField.h"
#include "varrin/widgets/SectionFrame.h"
#include "varrin/widgets/SpacePress.h"
#include "varrin/widgets/StepPhraseGrid.h"
#include "varrin/widgets/Tab.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <memory>

class VeskandAudioProcessor;

namespace veskand::ui::widgets
{
class PlayOverlay : public varrin::widgets::SectionFrame,
                    public varrin::widgets::FrameClock::Client
{
public:
    explicit PlayOverlay (VeskandAudioProcessor& processor);
    ~PlayOverlay() override;

    void paint (juce::Graphics& g) override;
    void resized() override;
    bool keyPressed (const juce::KeyPress& key) override;
    void visibilityChanged() override;

    // Stores a loop of 1, 2, 4 or 8 bars (anything else: 8) in the processor and shows what it plays.
    void setLoopBars (int bars);
    void applySequencerRate();
    void setPerformMode (int mode);
    void setSeqRetrigger (bool retrigger);
    void refreshScale();
    void refreshPatternRoot();
    // The grid shows the processor's pattern and length; nothing is written.
    void loadPatternFromProcessor();
    void stopAudition();
    // Note-offs for every note the page holds (latched ones included), and the keyboard cleared.
    void releaseAllNotes();
    void panic();
    // A new phrase over the loop, in the key and scale, written to the grid and the processor:
    // from a fresh seed, or from the source given.
    void generateRandomPhrase();
    void generateRandomPhrase (PhraseRandomSource& random);

    static constexpr int timerHz = 30;
    static constexpr int keyboardLowestNote = 36;
    static constexpr int keyboardKeys = 24;
    static constexpr int gridLowestNote = 36;
    static constexpr int gridRows = 13;
    static constexpr float initialVelocity = 0.85f;

    // What the page holds, for the editor's views and its tests.
    varrin::widgets::StepPhraseGrid& getGrid() noexcept { return grid; }
    varrin::widgets::PianoKeyboard& getKeyboard() noexcept { return keyboard; }
    juce::ComboBox& getLoopLengthBox() noexcept { return loopLength; }
    int getBars() const noexcept { return bars; }
    bool isHoldOn() const noexcept { return holdFlag; }
    bool isNoteHeldByPage (int note) const noexcept { return note >= 0 && note < 128 && overlayHeld[(size_t) note]; }
    int getAuditionNote() const noexcept { return auditionNote; }
    juce::String getTitleText() const;

    struct Caption
    {
        juce::String text;
        juce::Rectangle<int> bounds;
        bool rightAligned = false;
    };
    const std::array<Caption, 9>& getCaptions() const noexcept { return captions; }

private:
    void tick() override;
    void paintTitle (juce::Graphics& g) const;
    void paintCaptions (juce::Graphics& g) const;

    void setUpGrid();
    void setUpPerformanceControls();
    void setUpTransportAndEditTabs();
    void setUpLoopAndRate();
    void setUpActionsAndModes();
    void setUpKeyAndArpeggiator();
    void setUpRootField();

    void addCombo (juce::ComboBox& box, const juce::StringArray& items, const juce::String& tooltip);
    void attachCombo (juce::ComboBox& box, const juce::String& parameterId);
    void setEditMode (int mode);
    void showPerformMode (int mode);
    void showLoopLength();
    void moveOctave (int semitones);
    void clearPhrase();
    void setHold (bool on);

    void gridStepChanged (int index, varrin::widgets::StepPhraseGrid::Step step);
    void gridAuditionStarted (int note);
    void keyboardNoteOn (int note, float velocity);
    void keyboardNoteOff (int note);
    float scaledVelocity (float velocity) const;
    void returnBendAndPressureToRest();

    // A parameter's raw value, or the fallback when the tree has no such parameter.
    float rawValue (std::atomic<float>* value, float fallback) const;

    VeskandAudioProcessor& processor;

    varrin::widgets::StepPhraseGrid grid;
    varrin::widgets::PianoKeyboard keyboard;
    varrin::widgets::PerformanceWheel bendWheel;
    varrin::widgets::PerformanceSlider modSlider;
    varrin::widgets::PerformanceSlider velocitySlider;
    varrin::widgets::PressurePad pressurePad;
    varrin::widgets::Tab playTab { "PLAY" };
    varrin::widgets::Tab holdTab { "HOLD" };
    varrin::widgets::Tab previewTab { "PREV" };
    varrin::widgets::Tab noteTab { "NOTE" };
    varrin::widgets::Tab tieTab { "TIE" };
    varrin::widgets::Tab accentTab { "ACC" };
    varrin::widgets::Tab eraseTab { "ERASE" };
    varrin::widgets::Tab clearTab { "CLEAR" };
    varrin::widgets::Tab randomTab { "RAND" };
    varrin::widgets::Tab panicTab { "PANIC" };
    juce::TextButton octaveUp { "+ OCT" };
    juce::TextButton octaveDown { "- OCT" };
    varrin::widgets::Tab modeOffTab { "OFF" };
    varrin::widgets::Tab modeSeqTab { "SEQ" };
    varrin::widgets::Tab modeArpTab { "ARP" };
    varrin::widgets::Tab retriggerTab { "RETRIG" };
    juce::ComboBox loopLength;
    juce::ComboBox sequencerRate;
    juce::ComboBox scaleRoot;
    juce::ComboBox scaleLock;
    juce::ComboBox arpPattern;
    juce::ComboBox arpRate;
    juce::ComboBox releaseMode;
    varrin::widgets::ScrubField rootField { 1, false };

    std::vector<std::unique_ptr<juce::AudioProcessorValueTreeState::ComboBoxAttachment>> comboAttachments;

    std::atomic<float>* keyRootValue = nullptr;
    std::atomic<float>* keyScaleValue = nullptr;
    std::atomic<float>* patternRootValue = nullptr;
    std::atomic<float>* patternSyncDivValue = nullptr;
    std::atomic<float>* performModeValue = nullptr;
    std::atomic<float>* seqRetriggerValue = nullptr;

    int32_t bars = 8;
    std::array<bool, 128> overlayHeld {};
    bool holdFlag = false;
    int32_t auditionNote = -1;
    bool suppressGridEcho = false;
    bool releasingAll = false;

    // what the timer last showed; -2 / -1 so that the first tick refreshes
    int32_t shownStep = -2;
    int32_t shownPerformMode = -1;
    int32_t shownKeyRoot = -1;
    int32_t shownKeyScale = -1;
    int32_t shownPatternRoot = -1;
    int32_t shownRateIndex = -1;
    int32_t shownRetrigger = -1;
    int32_t shownSequencedNote = -1;

    std::array<Caption, 9> captions;

    std::unique_ptr<varrin::widgets::AsyncChangeListener> patternListener;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PlayOverlay)
};
} // namespace veskand::ui::widgets
