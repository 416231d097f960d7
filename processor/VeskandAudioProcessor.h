#pragma once

#include "dsp/voice/MacroValueSource.h"
#include "dsp/voice/SynthEngine.h"
#include "processor/MacroSlots.h"
#include "processor/OscillatorEditLink.h"
#include "processor/PerformSequencer.h"
#include "processor/UiEventQueue.h"
#include "processor/UndoHistoryLock.h"
#include "processor/WakeableJob.h"
#include "processor/presets/Catalogue.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <atomic>
#include <memory>
#include <vector>

// The instrument as hosts and the standalone shell see it: parameters, the audio callback with
// MIDI, held notes and MIDI learn, the editor's gesture queue, the sequencer, macros, state and
// presets. Message-thread operations and the audio callback share only atomics and the queue.
class VeskandAudioProcessor : public juce::AudioProcessor,
                              private juce::Timer,
                              public veskand::dsp::MacroValueSource
{
public:
    VeskandAudioProcessor();
    ~VeskandAudioProcessor() override;

    // ---- host-facing description and lifecycle
    const juce::String getName() const override;
    void prepareToPlay (double sampleRate, int maximumExpectedSamplesPerBlock) override;
    void releaseResources() override;
    using juce::AudioProcessor::processBlock;
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    // The host's bypass: the sound fades out, then every note is let go and the instrument stays
    // silent, still following controllers, until bypass ends and the next note plays.
    using juce::AudioProcessor::processBlockBypassed;
    void processBlockBypassed (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    double getTailLengthSeconds() const override;
    bool acceptsMidi() const override;
    bool producesMidi() const override;
    juce::AudioProcessorEditor* createEditor() override;
    bool hasEditor() const override;
    bool isBusesLayoutSupported (const BusesLayout& layouts) const override;

    // ---- host programs (the factory presets)
    int getNumPrograms() override;
    int getCurrentProgram() override;
    void setCurrentProgram (int index) override;
    const juce::String getProgramName (int index) override;
    void changeProgramName (int index, const juce::String& newName) override;
    static std::vector<veskand::presets::PresetEntry> getFactoryPrograms();
    static std::vector<veskand::presets::PresetEntry> getFactoryPrograms (const veskand::presets::ResourceLookup& resources);

    // ---- state blob
    void getStateInformation (juce::MemoryBlock& destData) override;
    // A state that cannot be read, or is not one of ours, changes nothing; why is logged and kept
    // for the editor (a host restores with or without one open).
    void setStateInformation (const void* data, int sizeInBytes) override;
    // Why the last state the host handed over was not loaded, once: empty when nothing is waiting.
    juce::String takeStateLoadProblem();

    // ---- editor performance gestures (message thread; delivered at the next block)
    void queueNoteOn (int note, float velocity);
    void queueNoteOff (int note);
    void queuePitchWheel (float bend);
    void queueModWheel (float value);
    void queuePressure (float value);
    void queuePanic();
    void setHoldEnabled (bool enabled);

    // ---- held notes and MIDI learn
    bool isNoteHeld (int note) const;
    bool isPerformModeActive() const;
    void armMidiLearn (const juce::String& parameterID);
    void cancelMidiLearn();
    bool isMidiLearnArmed (const juce::String& parameterID) const;
    int findParameterIndex (const juce::String& parameterID) const;

    // ---- macros
    float getMacroValue (int index) const override;
    void setMacroValue (int index, float value, int gesture);
    void setMacroParameter (int index, float value, int gesture);
    void resetMacros();
    juce::String getMacroName (int index) const;
    void setMacroName (int index, const juce::String& name);
    juce::String getMacroDestination (int index) const;
    juce::String getMacroDestinationName (int index) const;
    float getMacroDepth (int index) const;

    // ---- step pattern
    int getPatternLength() const;
    void setPatternLength (int length);
    int getPatternStepNote (int index) const;
    int getPatternStepFlags (int index) const;
    float getPatternStepVelocity (int index) const;
    void setPatternStep (int index, int note, bool tie, bool accent, float velocity);
    void clearPattern();
    void setPatternPlaying (bool playing);
    bool isPatternPlaying() const;
    int getCurrentStep() const;
    int getSequencedNote() const;
    static int getScaleMask (int scaleIndex);

    // ---- presets and preset identity
    std::unique_ptr<juce::XmlElement> buildPresetTree();
    // false when the element makes no tree or is not a sound of this instrument: nothing was
    // applied, and whyNot (when given) says why
    bool applyPresetTree (const juce::XmlElement& xml, juce::String* whyNot = nullptr);
    // Why a document can never be applied as this instrument's sound, as a clause ("it holds none
    // of this instrument's parameters"); empty when it can. isParameter tells this instrument's
    // parameter ids (without it, only the document's shape and root are asked). Preset and state
    // loading ask it first; so does the browser before it offers a file.
    static juce::String whyNotASound (const juce::XmlElement& xml, const std::function<bool (const juce::String&)>& isParameter);
    void loadInitPreset();
    juce::String getPresetName() const;
    juce::String getPresetSource() const;
    void setPresetName (const juce::String& name);
    void setPresetInfo (const juce::String& name, const juce::String& source);
    // Changes whenever the preset's name or source is set, from whatever thread (a host's program
    // or restored state, the editor): an open editor compares it each tick and reads the name and
    // source only when it moved.
    uint32_t getPresetIdentityVersion() const noexcept { return presetIdentityVersion.load (std::memory_order_acquire); }

    // ---- the parameter tree and its undo history; the editor holds the lock around every use of
    // either (declared first: it outlives the tree, whose timer takes it)
    veskand::UndoHistoryLock undoHistoryLock;
    juce::UndoManager undoManager { 30000, 30 };
    veskand::LockedParameterTree apvts;
    // a copy of the tree's state with every parameter's latest value, taken under the lock
    juce::ValueTree copyParameterState();
    // true while a restore or a preset load replaces the state and sets the parameters; it replaces
    // the state and clears the undo history under the lock, and sets the parameters after it
    bool isLoadingState() const { return loadingState.load(); }

    // ---- members the editor reads directly
    juce::ChangeBroadcaster macrosChanged;
    juce::ChangeBroadcaster patternChanged;
    veskand::dsp::SynthEngine engine;
    std::atomic<bool> presetDirty { false };
    std::atomic<int32_t> activeView { 0 };
    std::atomic<float> cpuLoadPercent { 0.0f };
    std::atomic<bool> holdEnabled { false };
    // the host's tempo as the last audio callback read it from the play head; 0 while the host gives none
    std::atomic<float> hostTempoBpm { 0.0f };

private:
    struct DirtyTracker : public juce::AudioProcessorValueTreeState::Listener
    {
        explicit DirtyTracker (VeskandAudioProcessor& p) : owner (&p) {}
        void parameterChanged (const juce::String& parameterID, float newValue) override;
        VeskandAudioProcessor* owner;
    };

    void timerCallback() override;

    // audio path
    void processAudio (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi, bool bypassed);
    void followControlsWhileSilent (const juce::MidiBuffer& midi);
    void applyBypassFade (juce::AudioBuffer<float>& buffer, bool bypassed);
    void measureLoad (juce::int64 startTicks, int numSamples);
    void renderWithEvents (int numSamples, const SequencerEvent* events, int numEvents,
                           const juce::MidiBuffer& midi, juce::AudioBuffer<float>& buffer);
    void applySequencerEvent (const SequencerEvent& event);
    void handleUiEvent (const UiEvent& event);
    void sampleMacroValues();
    void updateTempoAndTransport();
    void updateSequencerSettings();
    void resetPerformance();
    void handleMidiMessage (const juce::MidiMessage& message);
    void handleController (int controller, float value);
    bool asControllerChange (const juce::MidiMessage& message, int sample, veskand::dsp::ControllerChange& change) const;
    void applyControllerChange (const veskand::dsp::ControllerChange& change);
    bool hasPendingLearnedValues() const;
    // learned values to the host, then the oscillator link's copies of what they and others changed
    void reportParameterChanges();
    void reportLearnedValues();
    void reportLearnedValue (size_t index, float normalisedValue);
    void handleNoteOn (int note, float velocity);
    // heedHold: a note-off that hold latches (a key let go); the editor's own note-offs let go at once
    void handleNoteOff (int note, bool heedHold = true);
    void removeHeldNote (int note);
    void clearHeldNotes();
    bool pushUiEvent (UiEventKind kind, int note, float value);

    // state
    void sanitiseState (juce::ValueTree& tree);
    void restoreSessionParts (const juce::ValueTree& tree);
    void migrateState (juce::ValueTree& tree);
    void migrateModSlotsFromV1 (juce::ValueTree& tree);
    static juce::ValueTree findParamChild (const juce::ValueTree& tree, const juce::String& id);
    static void appendParamChild (juce::ValueTree& tree, const juce::String& id, double value);
    static void writeStateVersion (juce::ValueTree& tree);
    static juce::ValueTree treeFromXml (const juce::XmlElement& xml);
    std::function<bool (const juce::String&)> isParameterId() const;
    void refuseState (const juce::String& why);
    void readMacros (const juce::ValueTree& tree);
    void writeMacros (juce::ValueTree& tree);
    void readPattern (const juce::ValueTree& tree);
    void writePattern (juce::ValueTree& tree);

    PerformSequencer sequencer;
    std::array<std::atomic<float>*, 12> performValues {};

    // bypass, audio thread only: how far the output has faded (0 full, bypassFadeLength silent)
    // and whether the performance was let go at the end of the fade
    int bypassFadeLength = 480;
    int bypassFadePosition = 0;
    bool bypassSilent = false;

    HeldNote heldNotes[128];
    int32_t heldNoteCount = 0;
    std::atomic<uint64_t> heldNoteMask[2] {};

    std::vector<juce::RangedAudioParameter*> parameterList;
    std::vector<std::atomic<float>*> rawParameterValues;
    std::atomic<float>* lfoSyncBpmValue = nullptr;
    std::atomic<float>* legatoValue = nullptr;
    std::array<std::atomic<float>*, numMacroSlots> macroValueRaw {};
    std::array<juce::RangedAudioParameter*, numMacroSlots> macroValueParameters {};
    std::atomic<int32_t> currentProgram { 0 }; // a host may choose a program from any thread

    std::atomic<int32_t> midiLearnMap[128];
    std::atomic<int32_t> armedLearnParameter { -1 };
    std::unique_ptr<std::atomic<float>[]> pendingLearnValues;
    std::unique_ptr<std::atomic<uint8_t>[]> pendingLearnFlags;
    int64_t pendingLearnCount = 0;
    // the oscillators' "edit" relation, kept by the processor so it holds with the editor closed
    std::unique_ptr<veskand::OscillatorEditLink> oscillatorLink;
    // reports parameter changes when the timer runs on a message thread that is not the host's
    veskand::WakeableJob parameterReports { "Veskand parameter reports", [this] { reportParameterChanges(); } };

    UiEventQueue uiEvents;

    juce::CriticalSection presetLock;
    juce::String presetName;
    juce::String presetSource;
    std::atomic<uint32_t> presetIdentityVersion { 0 };
    std::atomic<int32_t> canvasDisclosure { 0 };

    juce::CriticalSection macroLock;
    std::array<MacroSlot, numMacroSlots> macroSlots;
    std::atomic<float> macroValues[numMacroSlots] {};
    std::atomic<bool> macroTouched[numMacroSlots] {};

    // where factory presets and their manifest come from: the embedded table, or a test fixture
    veskand::presets::ResourceLookup factoryResources { veskand::presets::findEmbeddedResource };

    std::atomic<bool> loadingState { false };
    std::atomic<bool> resetPending { false };

    // why the last refused state was refused, until the editor takes it
    juce::CriticalSection stateProblemLock;
    juce::String stateLoadProblem;
    std::atomic<bool> stateLoadProblemWaiting { false };
    DirtyTracker dirtyTracker { *this };

    friend class VeskandProcessorTestAccess;
    friend class VeskandStateTestAccess;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VeskandAudioProcessor)
};
