#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>

namespace veskand
{
// The parameter tree's state and its undo history are used by the editor and by the tree's own
// timer on the message thread, and by a host's state calls and program changes on the host's own
// threads; JUCE guards neither the undo manager nor the tree against that. Every path that reads or
// writes the tree's state or the history holds this one lock (it is recursive). The audio thread
// never takes it: it only reads and writes parameter values, which are atomics.
using UndoHistoryLock = juce::CriticalSection;

// JUCE's parameter tree, except that its timer, which writes the parameters' latest values into
// the state through the undo manager, does so under the history lock, and only after a value moved.
class LockedParameterTree : public juce::AudioProcessorValueTreeState,
                            private juce::AudioProcessorParameter::Listener
{
public:
    LockedParameterTree (juce::AudioProcessor& owner, juce::UndoManager& history, UndoHistoryLock& lock,
                         const juce::Identifier& valueTreeType, ParameterLayout layout)
        : juce::AudioProcessorValueTreeState (owner, &history, valueTreeType, std::move (layout)),
          processor (owner),
          historyLock (lock)
    {
        for (auto* parameter : processor.getParameters())
            parameter->addListener (this);
    }

    ~LockedParameterTree() override
    {
        for (auto* parameter : processor.getParameters())
            parameter->removeListener (this);
    }

private:
    // This takes the place of the timer callback JUCE's tree declares for itself (a private virtual
    // may be overridden). Copying the state is the tree's public way to write the pending values
    // in; the copy itself is dropped. Copying the whole state ten times a second while nothing
    // moves is most of what an idle instrument costs its host's message thread, so a tick copies
    // only after a value moved, and once more at the next tick for a value whose own flag was
    // raised just after this one was read.
    void timerCallback() override
    {
        const auto moved = valuesMoved.exchange (false, std::memory_order_acq_rel);
        if (! moved && ! trailingCopyDue)
            return;
        trailingCopyDue = moved;
        const juce::ScopedLock lock (historyLock);
        copyState();
    }

    // Any thread, the audio thread included: only raises a flag.
    void parameterValueChanged (int, float) override { valuesMoved.store (true, std::memory_order_release); }
    void parameterGestureChanged (int, bool) override {}

    juce::AudioProcessor& processor;
    UndoHistoryLock& historyLock;
    std::atomic<bool> valuesMoved { true };
    bool trailingCopyDue = false;
};
} // namespace veskand
