#include "processor/OscillatorEditLink.h"

#include "processor/BulkParameterEdit.h"
#include "processor/OscillatorParameters.h"

#include <cmath>
#include <utility>

namespace veskand
{
namespace
{
constexpr int editRelation = 1; // "oscRelation": "free", "edit", "follow"

// The link writing on this thread, if any: the parameters announce its own writes back to it.
thread_local const void* linkWriting = nullptr;

struct OwnWrite
{
    explicit OwnWrite (const void* link) : previous (std::exchange (linkWriting, link)) {}
    ~OwnWrite() { linkWriting = previous; }
    const void* const previous;
};
} // namespace

juce::StringArray OscillatorEditLink::linkedIds()
{
    juce::StringArray ids;
    for (const auto oscillator : { 1, 2 })
        for (const auto* suffix : oscillatorParameterSuffixes)
            ids.add (oscillatorParameterId (oscillator, suffix));
    return ids;
}

OscillatorEditLink::OscillatorEditLink (juce::AudioProcessorValueTreeState& tree, std::function<bool()> isLoading)
    : processor (tree.processor),
      loading (std::move (isLoading)),
      relation (dynamic_cast<juce::AudioParameterChoice*> (tree.getParameter ("oscRelation")))
{
    const auto count = processor.getParameters().size();
    slotOfIndex.assign ((size_t) count, -1);
    openByOthers.assign ((size_t) count, false);

    complete = true;
    const auto ids = linkedIds();
    for (int slot = 0; slot < linkedCount; ++slot)
    {
        auto* parameter = tree.getParameter (ids[slot]);
        parameters[(size_t) slot] = parameter;
        if (parameter == nullptr || parameter->getParameterIndex() < 0 || parameter->getParameterIndex() >= count)
        {
            complete = false;
            continue;
        }
        slotOfIndex[(size_t) parameter->getParameterIndex()] = slot;
        lastValue[(size_t) slot].store (parameter->getValue(), std::memory_order_relaxed);
    }
    // A half-present pair could copy into nothing; without all twenty the link stays idle. It hears
    // every parameter through the parameter's own list (walked under its lock, unlike the
    // processor-wide one): a gesture on any of them may be part of an operation on the whole sound.
    if (complete)
        for (auto* parameter : processor.getParameters())
            parameter->addListener (this);
}

OscillatorEditLink::~OscillatorEditLink()
{
    if (! complete)
        return;
    for (auto* parameter : processor.getParameters())
        parameter->removeListener (this);
    for (int slot = 0; slot < linkedCount; ++slot)
        if (copies[(size_t) slot].open)
            endCopy (slot);
}

bool OscillatorEditLink::isEditLinked() const { return relation != nullptr && relation->getIndex() == editRelation; }

int OscillatorEditLink::linkSlot (int index) const
{
    return index >= 0 && index < (int) slotOfIndex.size() ? slotOfIndex[(size_t) index] : -1;
}

bool OscillatorEditLink::isOpenByOthers (int index) const
{
    return index >= 0 && index < (int) openByOthers.size() && openByOthers[(size_t) index];
}

void OscillatorEditLink::noteOthersOpened (int index)
{
    if (index < 0 || index >= (int) openByOthers.size() || openByOthers[(size_t) index])
        return;
    openByOthers[(size_t) index] = true;
    ++othersOpen;
}

void OscillatorEditLink::noteOthersClosed (int index)
{
    if (index < 0 || index >= (int) openByOthers.size() || ! openByOthers[(size_t) index])
        return;
    openByOthers[(size_t) index] = false;
    if (--othersOpen == 0)
        holdStill = false;
}

// A gesture opening while a copy waits for its edit's first write means gestures are being opened
// on many parameters before any is written: an operation on the whole sound, not an edit.
void OscillatorEditLink::dropUnwrittenCopies (int except)
{
    for (int slot = 0; slot < linkedCount; ++slot)
    {
        if (slot == except || ! copies[(size_t) slot].open || copies[(size_t) slot].sourceWrote)
            continue;
        endCopy (slot);
        holdStill = true;
    }
}

void OscillatorEditLink::parameterGestureChanged (int index, bool starting)
{
    if (linkWriting == this)
        return;
    // Only the editor's gestures are followed. One made on any other thread is only marked, so the
    // setting is not copied over while it is held; its writes are copied at the next pass.
    if (! juce::MessageManager::existsAndIsCurrentThread())
    {
        if (const auto slot = linkSlot (index); slot >= 0)
            gestureThread[(size_t) slot].store (starting ? juce::Thread::getCurrentThreadId() : nullptr, std::memory_order_release);
        return;
    }
    if (starting)
        gestureBegan (index);
    else
        gestureEnded (index);
}

void OscillatorEditLink::gestureBegan (int index)
{
    const auto slot = linkSlot (index);
    if (slot >= 0)
    {
        gestureThread[(size_t) slot].store (juce::Thread::getCurrentThreadId(), std::memory_order_release);
        // someone else takes hold of a parameter a copy writes to: the copy lets go first
        if (copies[(size_t) partnerSlot (slot)].open)
            endCopy (partnerSlot (slot));
    }

    noteOthersOpened (index);
    dropUnwrittenCopies (slot);

    if (slot < 0 || holdStill || BulkParameterEdit::isRunning() || ! isEditLinked() || copies[(size_t) slot].open)
        return;
    if (isOpenByOthers (indexOfSlot (partnerSlot (slot))))
        return;
    beginCopy (slot);
}

void OscillatorEditLink::gestureEnded (int index)
{
    const auto slot = linkSlot (index);
    if (slot >= 0)
    {
        gestureThread[(size_t) slot].store (nullptr, std::memory_order_release);
        if (copies[(size_t) slot].open)
            endCopy (slot);
    }
    noteOthersClosed (index);
}

void OscillatorEditLink::parameterValueChanged (int index, float value)
{
    const auto slot = linkSlot (index);
    if (slot < 0)
        return;
    const auto previous = lastValue[(size_t) slot].exchange (value, std::memory_order_relaxed);
    if (linkWriting == this)
        return;

    // Inside a gesture held on this thread: an edit the link follows as it goes, or a write of an
    // operation on the whole sound, which it leaves alone.
    if (gestureThread[(size_t) slot].load (std::memory_order_acquire) == juce::Thread::getCurrentThreadId()
        && juce::MessageManager::existsAndIsCurrentThread())
    {
        auto& copy = copies[(size_t) slot];
        if (! copy.open)
            return;
        copy.sourceWrote = true;
        if (isEditLinked())
            writeCopy (slot);
        return;
    }

    // A loaded preset or a restored state says what both oscillators are, and must read back as
    // it was saved: what it sets is not copied, nor is a change it overtakes.
    if (loading != nullptr && loading())
    {
        pending[(size_t) slot].store (false, std::memory_order_release);
        return;
    }

    // anything else is copied at the next pass, from a thread where a host may hear of it
    if (std::abs (value - previous) > sameValue)
        pending[(size_t) slot].store (true, std::memory_order_release);
}

bool OscillatorEditLink::hasPendingChanges() const
{
    for (const auto& flag : pending)
        if (flag.load (std::memory_order_acquire))
            return true;
    return false;
}

void OscillatorEditLink::copyPendingChanges()
{
    if (! complete || (loading != nullptr && loading()))
        return;
    if (copying.exchange (true, std::memory_order_acquire))
        return;

    for (int first = 0; first < settingsPerOscillator; ++first)
    {
        const auto second = partnerSlot (first);
        const auto firstMoved = pending[(size_t) first].exchange (false, std::memory_order_acq_rel);
        const auto secondMoved = pending[(size_t) second].exchange (false, std::memory_order_acq_rel);
        // both moved: whoever moved them said what both should be (two automation lanes, a host's
        // own preset set parameter by parameter)
        if (firstMoved == secondMoved || ! isEditLinked() || isHeld (first) || isHeld (second))
            continue;
        copyOnce (firstMoved ? first : second);
    }
    copying.store (false, std::memory_order_release);
}

void OscillatorEditLink::beginCopy (int slot)
{
    copies[(size_t) slot] = { true, false };
    const OwnWrite own (this);
    parameters[(size_t) partnerSlot (slot)]->beginChangeGesture();
}

void OscillatorEditLink::writeCopy (int slot)
{
    auto* target = parameters[(size_t) partnerSlot (slot)];
    const auto value = parameters[(size_t) slot]->getValue();
    if (std::abs (target->getValue() - value) <= sameValue)
        return;
    const OwnWrite own (this);
    target->setValueNotifyingHost (value);
}

void OscillatorEditLink::endCopy (int slot)
{
    copies[(size_t) slot] = {};
    const OwnWrite own (this);
    parameters[(size_t) partnerSlot (slot)]->endChangeGesture();
}

void OscillatorEditLink::copyOnce (int slot)
{
    auto* target = parameters[(size_t) partnerSlot (slot)];
    const auto value = parameters[(size_t) slot]->getValue();
    if (std::abs (target->getValue() - value) <= sameValue)
        return;
    const OwnWrite own (this);
    target->beginChangeGesture();
    target->setValueNotifyingHost (value);
    target->endChangeGesture();
}
} // namespace veskand
