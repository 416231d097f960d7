/*
 * Turns the gesture and value announcements of the processor's parameters into copies between
 * twenty slots, where slots n and n + 10 are the same setting of the two oscillators. A gesture
 * that begins may open a copy, values arriving inside it are written to the partner, and its end
 * closes the copy. The link's own begin, write and end calls run under one flag, so their echoes
 * are ignored. A tally of the gestures held by others runs beside this and tells when suspended
 * copying may resume.
 */
#include "ui/widgets/OscillatorEditLink.h"

#include "ui/BulkParameterEdit.h"
#include "ui/EveryParameterListener.h"
#include "ui/widgets/OscillatorParameters.h"

#include <cmath>

namespace veskand::ui::widgets
{
namespace
{
constexpr int editRelation = 1; // "oscRelation": "free", "edit", "follow"

// Our own calls are announced back to us by the processor; this marks them while they run.
struct OwnCall
{
    // Restoring the earlier value instead of false keeps the flag set when one own call runs
    // inside another.
    explicit OwnCall (bool& f) : flag (f), previous (f) { flag = true; }
    ~OwnCall() { flag = previous; }
    bool& flag;
    const bool previous;
};
} // namespace

juce::StringArray OscillatorEditLink::linkedIds()
{
    juce::StringArray ids;
    // Oscillator outside, suffix inside: this order puts equal settings ten places apart, which
    // partnerSlot counts on. Slot 3 pairs with 13, and 13 with (13 + 10) % 20 = 3.
    for (const auto oscillator : { 1, 2 })
        for (const auto* suffix : oscillatorParameterSuffixes)
            ids.add (oscillatorParameterId (oscillator, suffix));
    return ids;
}

OscillatorEditLink::OscillatorEditLink (juce::AudioProcessorValueTreeState& tree)
    : processor (tree.processor),
      messageThread (juce::Thread::getCurrentThreadId()),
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
            complete = false;
        else
            slotOfIndex[(size_t) parameter->getParameterIndex()] = slot;
    }
    // a half-present pair could copy into nothing; without all twenty the link stays idle
    if (complete)
        listenToEveryParameter (processor, *this);
}

OscillatorEditLink::~OscillatorEditLink()
{
    if (! complete)
        return;
    // Listening stops first, so no announcement can open a new copy while the rest are being
    // closed.
    stopListeningToEveryParameter (processor, *this);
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
    // An index already marked is not counted twice, so othersOpen equals the number of true
    // entries.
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
        // Say gestures open on slots 0 and 1 with no write between: the second closes the copy
        // from 0 to 10 and sets this flag, which holds until both gestures have closed.
        holdStill = true;
    }
}

void OscillatorEditLink::parameterGestureChanged (int index, bool starting)
{
    if (starting)
        gestureBegan (index);
    else
        gestureEnded (index);
}

void OscillatorEditLink::gestureBegan (int index)
{
    // The thread test comes first, so insideOwnCall is read on the message thread alone.
    if (! onMessageThread() || insideOwnCall)
        return;

    const auto slot = linkSlot (index);
    // someone else takes hold of a parameter a copy writes to: the copy lets go first
    if (slot >= 0 && copies[(size_t) partnerSlot (slot)].open)
        endCopy (partnerSlot (slot));

    noteOthersOpened (index);
    dropUnwrittenCopies (slot);

    if (slot < 0 || holdStill || BulkParameterEdit::isRunning() || ! isEditLinked() || copies[(size_t) slot].open)
        return;
    // The partner is already in someone's hands, so no second gesture is opened on top of theirs.
    if (isOpenByOthers (indexOfSlot (partnerSlot (slot))))
        return;
    beginCopy (slot);
}

void OscillatorEditLink::parameterValueChanged (int index, float)
{
    if (! onMessageThread() || insideOwnCall)
        return;
    const auto slot = linkSlot (index);
    if (slot < 0 || ! copies[(size_t) slot].open)
        return;
    // Noted even when the relation has left edit, so a later gesture elsewhere does not take this
    // edit for an unwritten one.
    copies[(size_t) slot].sourceWrote = true;
    // Asked again at each write: leaving edit in mid-drag stops the copying, while the partner's
    // open gesture is still closed by endCopy.
    if (isEditLinked())
        writeCopy (slot);
}

void OscillatorEditLink::gestureEnded (int index)
{
    if (! onMessageThread() || insideOwnCall)
        return;
    const auto slot = linkSlot (index);
    if (slot >= 0 && copies[(size_t) slot].open)
        endCopy (slot);
    noteOthersClosed (index);
}

void OscillatorEditLink::beginCopy (int slot)
{
    copies[(size_t) slot] = { true, false };
    const OwnCall own (insideOwnCall);
    parameters[(size_t) partnerSlot (slot)]->beginChangeGesture();
}

void OscillatorEditLink::writeCopy (int slot)
{
    auto* target = parameters[(size_t) partnerSlot (slot)];
    const auto value = parameters[(size_t) slot]->getValue();
    if (std::abs (target->getValue() - value) <= sameValue)
        return;
    const OwnCall own (insideOwnCall);
    target->setValueNotifyingHost (value);
}

void OscillatorEditLink::endCopy (int slot)
{
    copies[(size_t) slot] = {};
    const OwnCall own (insideOwnCall);
    parameters[(size_t) partnerSlot (slot)]->endChangeGesture();
}
} // namespace veskand::ui::widgets
