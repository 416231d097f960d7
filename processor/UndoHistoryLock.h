#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

namespace veskand
{
// The parameter tree's state and its undo history are used by the editor and by the tree's own
// timer on the message thread, and by a host's state calls and program changes on the host's own
// threads; JUCE guards neither the undo manager nor the tree against that. Every path that reads or
// writes the tree's state or the history holds this one lock (it is recursive). The audio thread
// never takes it: it only reads and writes parameter values, which are atomics.
using UndoHistoryLock = juce::CriticalSection;

// JUCE's parameter tree, except that its timer, which writes the parameters' latest values into
// the state through the undo manager, does so under the history lock.
class LockedParameterTree : public juce::AudioProcessorValueTreeState
{
public:
    LockedParameterTree (juce::AudioProcessor& owner, juce::UndoManager& history, UndoHistoryLock& lock,
                         const juce::Identifier& valueTreeType, ParameterLayout layout)
        : juce::AudioProcessorValueTreeState (owner, &history, valueTreeType, std::move (layout)),
          historyLock (lock)
    {
    }

private:
    // This takes the place of the timer callback JUCE's tree declares for itself (a private virtual
    // may be overridden). Copying the state is the tree's public way to write the pending values
    // in; the copy itself is dropped.
    void timerCallback() override
    {
        const juce::ScopedLock lock (historyLock);
        copyState();
    }

    UndoHistoryLock& historyLock;
};
} // namespace veskand
