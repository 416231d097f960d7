#pragma once

// The "edit" relation of the two oscillators: while "oscRelation" is "edit", every change of one
// oscillator's ten settings is copied to the same setting of the other, whatever made it. The
// processor owns the link, so a sound plays the same with its editor open or closed.
//
// An edit made in a change gesture (a knob turn, a drag, a click, a typed value) is followed as it
// happens: the copy rides in a gesture of its own on the other parameter, opened when the edit's
// gesture opens and closed when it closes, so a host sees exactly one touch on each of the two
// parameters and the undo history one step for both. Every other change (host automation, a
// MIDI-learned controller, a host's own control) is only marked where it happens, on any thread
// and without a lock, and copied later by copyPendingChanges, each copy in a gesture of its own.
//
// The link's own writes are never copied back. What states both oscillators at once is left as it
// is: both settings of a pair moved between two passes (two automation lanes, a host's own preset
// set parameter by parameter), a loaded preset or a restored state (which must read back as it
// was saved), operations that hold many parameters in gestures while they write (an undo step,
// gestures opened on several parameters before any is written) and those inside a
// BulkParameterEdit (a snapshot recall or morph, a randomise). A pending copy waits while a load
// is under way, and is dropped while someone holds either setting of its pair in a gesture: the
// hand on the control wins.
//
// Gestures are followed on the message thread only (the editor's); a gesture made anywhere else
// only holds its setting against copies. The parameters' value calls may come from any thread, the
// audio thread included, and touch only atomics there. Only the message thread ever holds one
// parameter's listener lock while it takes its partner's, so the two locks cannot deadlock.

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <atomic>
#include <functional>
#include <vector>

namespace veskand
{
class OscillatorEditLink : private juce::AudioProcessorParameter::Listener
{
public:
    // isLoading: whether a preset load or a state restore is under way; what it sets is not copied,
    // and copies still pending from before it are dropped. Called from any thread.
    OscillatorEditLink (juce::AudioProcessorValueTreeState& parameters, std::function<bool()> isLoading);
    ~OscillatorEditLink() override;

    // Whether "oscRelation" is "edit"; false without the parameter.
    bool isEditLinked() const;

    // Copies what changed outside an edit's gesture since the last call. Any thread but the audio
    // thread (the processor's timer, or the thread it reports learned values from); a call while
    // another is under way leaves the changes for the next.
    void copyPendingChanges();
    bool hasPendingChanges() const;

    // The twenty linked ids: oscillator 1's ten settings, then oscillator 2's.
    static juce::StringArray linkedIds();

private:
    static constexpr int settingsPerOscillator = 10;
    static constexpr int linkedCount = 2 * settingsPerOscillator;
    static constexpr float sameValue = 1.0e-6f; // normalised

    // One oscillator setting's copy to its partner, while the setting's edit gesture is open.
    struct Copy
    {
        bool open = false;         // a gesture on the partner is held for it
        bool sourceWrote = false;  // the edit has written since its gesture opened
    };

    void parameterValueChanged (int index, float value) override;
    void parameterGestureChanged (int index, bool starting) override;
    void gestureBegan (int index);
    void gestureEnded (int index);

    int linkSlot (int parameterIndex) const;
    static int partnerSlot (int slot) { return (slot + settingsPerOscillator) % linkedCount; }
    int indexOfSlot (int slot) const { return parameters[(size_t) slot]->getParameterIndex(); }
    bool isHeld (int slot) const { return gestureThread[(size_t) slot].load (std::memory_order_acquire) != nullptr; }
    bool isOpenByOthers (int parameterIndex) const;
    void noteOthersOpened (int parameterIndex);
    void noteOthersClosed (int parameterIndex);
    void dropUnwrittenCopies (int except);

    void beginCopy (int slot);
    void writeCopy (int slot);
    void endCopy (int slot);
    void copyOnce (int slot);

    juce::AudioProcessor& processor;
    const std::function<bool()> loading;
    juce::AudioParameterChoice* relation = nullptr;
    std::array<juce::RangedAudioParameter*, linkedCount> parameters {};
    bool complete = false;                // all twenty exist
    std::vector<int> slotOfIndex;         // by parameter index: 0..19, or -1

    // the gesture thread's own state
    std::vector<bool> openByOthers;       // by parameter index: a gesture someone else holds open
    int othersOpen = 0;
    bool holdStill = false;               // a many-parameter operation runs: no copies until its gestures close
    std::array<Copy, linkedCount> copies; // by source slot

    // shared with every thread that changes a linked setting
    std::array<std::atomic<juce::Thread::ThreadID>, linkedCount> gestureThread {}; // who holds the setting in a gesture
    std::array<std::atomic<float>, linkedCount> lastValue {};                      // normalised, as last announced
    std::array<std::atomic<bool>, linkedCount> pending {};                          // changed outside an edit since the last pass
    std::atomic<bool> copying { false };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (OscillatorEditLink)
};
} // namespace veskand
