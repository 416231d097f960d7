#pragma once

// The "edit" relation of the two oscillators: while "oscRelation" is "edit", the user's edits of
// one oscillator's ten settings are copied to the same setting of the other.
//
// An edit is a change made inside a change gesture on the message thread: a knob turn, a drag, a
// click, a typed value. The copy rides in a gesture of its own on the other parameter, opened when
// the edit's gesture opens and closed when it closes, so a host sees exactly one touch on each of
// the two parameters and the undo history one step for both. The copy's own writes are never
// copied back. Changes without a gesture (a loaded preset, a restored state, host automation, a
// MIDI-learned controller) and operations that write many parameters at once (BulkParameterEdit,
// or gestures opened on several parameters before any is written, as an undo step does) are left
// as they are: they already say what both oscillators should be.
//
// Made and used on the message thread; the parameters' listener calls from other threads return at
// once, without a lock.

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <vector>

namespace veskand::ui::widgets
{
class OscillatorEditLink : private juce::AudioProcessorParameter::Listener
{
public:
    explicit OscillatorEditLink (juce::AudioProcessorValueTreeState& parameters);
    // Ends every copy gesture still open (an editor closed in the middle of a drag).
    ~OscillatorEditLink() override;

    // Whether "oscRelation" is "edit"; false without the parameter.
    bool isEditLinked() const;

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

    void parameterValueChanged (int index, float) override;
    void parameterGestureChanged (int index, bool starting) override;
    void gestureBegan (int index);
    void gestureEnded (int index);

    // The parameters call their listeners from any thread; the link answers only on the thread that
    // made it. (Asking the message manager would take its lock, on the audio thread too.)
    bool onMessageThread() const noexcept { return juce::Thread::getCurrentThreadId() == messageThread; }
    int linkSlot (int parameterIndex) const;
    static int partnerSlot (int slot) { return (slot + settingsPerOscillator) % linkedCount; }
    int indexOfSlot (int slot) const { return parameters[(size_t) slot]->getParameterIndex(); }
    bool isOpenByOthers (int parameterIndex) const;
    void noteOthersOpened (int parameterIndex);
    void noteOthersClosed (int parameterIndex);
    void dropUnwrittenCopies (int except);

    void beginCopy (int slot);
    void writeCopy (int slot);
    void endCopy (int slot);

    juce::AudioProcessor& processor;
    const juce::Thread::ThreadID messageThread;
    juce::AudioParameterChoice* relation = nullptr;
    std::array<juce::RangedAudioParameter*, linkedCount> parameters {};
    bool complete = false;                // all twenty exist
    std::vector<int> slotOfIndex;         // by parameter index: 0..19, or -1
    std::vector<bool> openByOthers;       // by parameter index: a gesture someone else holds open
    int othersOpen = 0;
    bool holdStill = false;               // a many-parameter operation runs: no copies until its gestures close
    std::array<Copy, linkedCount> copies; // by source slot
    bool insideOwnCall = false;           // our own begin, write or end is being announced

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (OscillatorEditLink)
};
} // namespace veskand::ui::widgets
