#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <cmath>
#include <cstdint>
#include <utility>
#include <vector>

namespace veskand
{
// The parameter tree's state and its undo history are used by the editor and by the tree's own
// timer on the message thread, and by a host's state calls and program changes on the host's own
// threads; JUCE guards neither the undo manager nor the tree against that. Every path that reads or
// writes the tree's state or the history holds this one lock (it is recursive). The audio thread
// never takes it: it only reads and writes parameter values, which are atomics.
//
// Nothing may tell the host of a parameter change while holding the lock: the host hears it at
// once, and may wait in that call for another of its threads, which may be waiting for the lock
// in a save or a restore.
using UndoHistoryLock = juce::CriticalSection;

// JUCE's parameter tree, except that its timer, which writes the parameters' latest values into
// the state through the undo manager, does so under the history lock and only after a value moved,
// and that a step of the history can be taken under the lock while its values reach the parameters
// (and the host) only after the lock is let go.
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

    // Values the state holds for parameters, in the parameters' own units, waiting to be given to
    // them once the history lock is let go.
    struct HeldValues
    {
        std::vector<std::pair<juce::RangedAudioParameter*, float>> values;
        // A loaded state tells every parameter its value, also one it already holds: see
        // replaceStateHoldingValues.
        bool everyValue = false;
        // The state these belong to; a state loaded after it makes them stale.
        uint32_t generation = 0;
    };

    // Under the history lock: while one of these lives, values written into the state stay in the
    // state, and take() reads (still under the lock) the ones written to each parameter's entry.
    class HoldParameterUpdates : private juce::ValueTree::Listener
    {
    public:
        explicit HoldParameterUpdates (LockedParameterTree& t) : tree (t)
        {
            tree.state.removeListener (&tree.asTreeListener());
            tree.state.addListener (this);
        }
        ~HoldParameterUpdates() override
        {
            tree.state.removeListener (this);
            tree.state.addListener (&tree.asTreeListener());
        }

        HeldValues take()
        {
            HeldValues held;
            held.generation = tree.generation.load (std::memory_order_acquire);
            for (const auto& entry : entries)
            {
                if (entry.getParent() != tree.state)
                    continue;
                if (auto* parameter = tree.getParameter (entry.getProperty ("id").toString()))
                    held.values.emplace_back (parameter, (float) entry.getProperty ("value", parameter->convertFrom0to1 (parameter->getDefaultValue())));
            }
            entries.clear();
            return held;
        }

    private:
        void valueTreePropertyChanged (juce::ValueTree& entry, const juce::Identifier&) override { entries.addIfNotAlreadyThere (entry); }
        void valueTreeChildAdded (juce::ValueTree&, juce::ValueTree& entry) override { entries.addIfNotAlreadyThere (entry); }

        LockedParameterTree& tree;
        juce::Array<juce::ValueTree> entries;
        JUCE_DECLARE_NON_COPYABLE (HoldParameterUpdates)
    };

    // Under the history lock: the tree takes a whole new state, as replaceState does (the undo
    // history starts afresh), while its parameters keep their values. Returned are the values the
    // new state holds for every parameter (its default where the state names it not).
    //
    // The tree hands an entry's value to its parameter when it connects the two, unless the
    // parameter already holds it; so each entry shows the parameter's current value for that
    // moment, and takes its own back afterwards with the tree not listening.
    //
    // The tree would hand a parameter a stored value only when its plain value differs from the
    // parameter's. A toggle that a host left at 0.22 is "off" in plain terms, so a restored "off"
    // would never reach it and the host would go on showing and automating from 0.22; a host that
    // sent a value between two choices would never be told which one the loaded sound holds. So
    // release() gives every parameter the normalised form of its value, and the host hears it even
    // when nothing audible changes.
    HeldValues replaceStateHoldingValues (juce::ValueTree newState)
    {
        std::vector<std::pair<juce::ValueTree, juce::var>> stored;
        for (auto entry : newState)
            if (auto* current = getRawParameterValue (entry.getProperty ("id").toString()))
            {
                stored.emplace_back (entry, entry.getProperty ("value"));
                entry.setProperty ("value", current->load(), nullptr);
            }

        replaceState (newState);

        HeldValues held;
        held.everyValue = true;
        const HoldParameterUpdates hold (*this);
        for (auto& [entry, value] : stored)
        {
            if (value.isVoid())
                entry.removeProperty ("value", nullptr);
            else
                entry.setProperty ("value", value, nullptr);
        }
        for (auto* each : processor.getParameters())
        {
            auto* parameter = dynamic_cast<juce::RangedAudioParameter*> (each);
            if (parameter == nullptr || getParameter (parameter->getParameterID()) != parameter)
                continue;
            const auto value = getParameterAsValue (parameter->getParameterID()).getValue();
            const auto plain = value.isVoid() ? parameter->convertFrom0to1 (parameter->getDefaultValue()) : static_cast<float> (value);
            if (std::isfinite (plain))
                held.values.emplace_back (parameter, plain);
        }
        held.generation = generation.fetch_add (1, std::memory_order_acq_rel) + 1;
        return held;
    }

    // Without the lock: each parameter takes its held value, as the tree itself would have given
    // it (a step of the history: only when it differs from the parameter's), and so tells the
    // host. Values of a state that a newer one replaced meanwhile are left: that one tells its own.
    // After a loaded state's values, the state takes the values as the parameters now hold them
    // (a parameter keeps a plain value to its own rounding) and the history starts afresh once
    // more: that is the load, not an edit to undo. An entry the state had no value for takes one
    // too: without it the tree would take the parameter's first edit in without the undo history,
    // and undo would skip it.
    void release (const HeldValues& held)
    {
        for (const auto& [parameter, value] : held.values)
        {
            if (generation.load (std::memory_order_acquire) != held.generation)
                return;
            auto* current = getRawParameterValue (parameter->getParameterID());
            if (held.everyValue)
                parameter->setValueNotifyingHost (normalisedAsHeld (*parameter, value));
            else if (current != nullptr && value != current->load())
                parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
        }
        if (! held.everyValue)
            return;
        const juce::ScopedLock lock (historyLock);
        if (generation.load (std::memory_order_acquire) != held.generation)
            return;
        copyState();
        for (auto entry : state)
            if (! entry.hasProperty ("value"))
                if (auto* current = getRawParameterValue (entry.getProperty ("id").toString()))
                    entry.setProperty ("value", current->load(), nullptr);
        undoManager->clearUndoHistory();
    }

private:
    // The normalised form of the plain value a parameter keeps when given a plain value: what it
    // reads back, what a state saved from it holds, and so what the host is told, to the last bit.
    static float normalisedAsHeld (const juce::RangedAudioParameter& parameter, float plain)
    {
        return parameter.convertTo0to1 (parameter.convertFrom0to1 (parameter.convertTo0to1 (plain)));
    }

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

    // The tree listens to its own state through a base class it keeps private; detaching it for
    // a held step needs it by that name.
    juce::ValueTree::Listener& asTreeListener()
    {
        return (juce::ValueTree::Listener&) static_cast<juce::AudioProcessorValueTreeState&> (*this);
    }

    // Any thread, the audio thread included: only raises a flag.
    void parameterValueChanged (int, float) override { valuesMoved.store (true, std::memory_order_release); }
    void parameterGestureChanged (int, bool) override {}

    juce::AudioProcessor& processor;
    UndoHistoryLock& historyLock;
    std::atomic<bool> valuesMoved { true };
    std::atomic<uint32_t> generation { 0 };
    bool trailingCopyDue = false;
};
} // namespace veskand
