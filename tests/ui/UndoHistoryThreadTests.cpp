// The editor's undo history on the message thread while a host saves, restores and changes
// programs from a thread of its own, as hosts on Linux do before an editor is attached. The two
// sides meet in the parameter tree and its undo manager; whatever the interleaving, nothing may
// crash, the tree must agree with the parameters, and the last restore must win.
#include "processor/VeskandAudioProcessor.h"
#include "ui/EditorActions.h"
#include "ui/support/EditorFixture.h"
#include "ui/support/MessageLoop.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <thread>
#include <utility>

using veskand::ui::EditorActions;

namespace
{
juce::RangedAudioParameter& parameterAt (VeskandAudioProcessor& p, int index)
{
    return *static_cast<juce::RangedAudioParameter*> (p.getParameters()[index]);
}

// A knob turn as a slider makes it: begin, a few values, end.
void turnKnob (juce::RangedAudioParameter& parameter, float toNormalised)
{
    const auto from = parameter.getValue();
    parameter.beginChangeGesture();
    for (int step = 1; step <= 3; ++step)
        parameter.setValueNotifyingHost (from + (toNormalised - from) * (float) step / 3.0f);
    parameter.endChangeGesture();
}

juce::MemoryBlock saveOf (VeskandAudioProcessor& p)
{
    juce::MemoryBlock state;
    p.getStateInformation (state);
    return state;
}

// The first parameter whose value differs between the two, or an empty text.
juce::String firstDifference (VeskandAudioProcessor& expected, VeskandAudioProcessor& actual)
{
    for (int i = 0; i < expected.getParameters().size(); ++i)
    {
        const auto a = expected.getParameters()[i]->getValue();
        const auto b = actual.getParameters()[i]->getValue();
        if (std::abs (a - b) > 1.0e-6f)
            return expected.getParameters()[i]->getName (64) + ": " + juce::String (a) + " expected, " + juce::String (b);
    }
    return {};
}

// The first parameter whose entry in the tree's state holds another value than the parameter.
juce::String firstTreeMismatch (VeskandAudioProcessor& p)
{
    const auto state = p.copyParameterState();
    for (auto* parameter : p.getParameters())
    {
        auto& ranged = *static_cast<juce::RangedAudioParameter*> (parameter);
        const auto entry = state.getChildWithProperty ("id", ranged.getParameterID());
        const auto plain = ranged.convertFrom0to1 (ranged.getValue());
        if (! entry.isValid() || std::abs ((float) entry.getProperty ("value") - plain) > 1.0e-4f * juce::jmax (1.0f, std::abs (plain)))
            return ranged.getParameterID() + ": " + entry.getProperty ("value").toString() + " in the tree, " + juce::String (plain);
    }
    return {};
}

void pumpOnce() { veskand::test::pumpMessages (1); }
} // namespace

TEST (UndoHistoryAcrossThreads, HostStateCallsMeetEditorGesturesUndoAndRedo)
{
    const veskand::test::ScopedSettingsHome home (true);
    VeskandAudioProcessor p;
    EditorActions actions (p);
    const auto numParameters = p.getParameters().size();

    // two sounds to restore: the start, and one with everything moved
    const auto startState = saveOf (p);
    for (auto* parameter : p.getParameters())
        parameter->setValueNotifyingHost (0.7f);
    const auto movedState = saveOf (p);
    p.setStateInformation (startState.getData(), (int) startState.getSize());

    // the host's own thread: saves, restores, program changes and automation without gestures
    std::atomic<bool> hosting { true };
    std::atomic<int> hostCalls { 0 };
    std::thread host ([&]
    {
        juce::Random random (31);
        while (hosting)
        {
            switch (random.nextInt (4))
            {
                case 0: saveOf (p); break;
                case 1:
                {
                    const auto& state = random.nextBool() ? startState : movedState;
                    p.setStateInformation (state.getData(), (int) state.getSize());
                    break;
                }
                case 2: p.setCurrentProgram (random.nextInt (p.getNumPrograms())); break;
                default: p.getParameters()[random.nextInt (numParameters)]->setValueNotifyingHost (random.nextFloat()); break;
            }
            ++hostCalls;
        }
    });

    // the editor on the message thread, with the tree's timer running between its steps
    juce::Random random (47);
    int editorSteps = 0;
    const auto start = juce::Time::getMillisecondCounter();
    while (juce::Time::getMillisecondCounter() - start < 3000 && (editorSteps < 2000 || hostCalls.load() < 300))
    {
        switch (random.nextInt (8))
        {
            case 0: actions.undo(); break;
            case 1: actions.redo(); break;
            case 2: actions.capture (random.nextBool()); break;
            case 3: actions.recall (random.nextBool()); break;
            case 4: actions.randomise ("filter"); break;
            default: turnKnob (parameterAt (p, random.nextInt (numParameters)), random.nextFloat()); break;
        }
        juce::ignoreUnused (actions.canUndo(), actions.canRedo());
        if (++editorSteps % 4 == 0)
            pumpOnce();
    }
    hosting = false;
    host.join();
    std::cout << editorSteps << " editor steps, " << hostCalls.load() << " host calls" << std::endl;

    EXPECT_EQ (firstTreeMismatch (p), juce::String()) << "the tree's state and the parameters went apart";

    // the last restore wins, and the history works on from there
    p.setStateInformation (movedState.getData(), (int) movedState.getSize());
    for (int i = 0; i < 10; ++i)
        pumpOnce();
    VeskandAudioProcessor reference;
    reference.setStateInformation (movedState.getData(), (int) movedState.getSize());
    EXPECT_EQ (firstDifference (reference, p), juce::String());
    EXPECT_FALSE (actions.canUndo()) << "a restore starts the history afresh";

    auto& cutoff = *p.apvts.getParameter ("filterCutoff");
    const auto before = cutoff.getValue();
    turnKnob (cutoff, before < 0.5f ? 0.9f : 0.1f);
    EXPECT_TRUE (actions.undo());
    EXPECT_NEAR (cutoff.getValue(), before, 1.0e-6f);
}

namespace
{
// A host that, when the instrument tells it of a parameter change, waits in that call for a save
// it has running on another thread, as a host does that guards its own session while it records an
// edit. It gives up after a while, so a deadlock shows as a save that did not come back in time
// (the save ends once the instrument's step is over; finish() waits for it).
struct HostWaitingForItsSave : public juce::AudioProcessorListener
{
    explicit HostWaitingForItsSave (VeskandAudioProcessor& p) : processor (p) { processor.addListener (this); }
    ~HostWaitingForItsSave() override
    {
        processor.removeListener (this);
        finish();
    }

    void audioProcessorParameterChanged (juce::AudioProcessor*, int, float) override
    {
        if (! armed.exchange (false))
            return;
        saved.reset();
        save = std::thread ([this]
        {
            juce::MemoryBlock state;
            processor.getStateInformation (state);
            saved.signal();
        });
        savedInTime = saved.wait (3000);
    }
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}

    void finish()
    {
        if (save.joinable())
            save.join();
    }

    VeskandAudioProcessor& processor;
    std::atomic<bool> armed { false };
    bool savedInTime = false;
    juce::WaitableEvent saved { true };
    std::thread save;
};
} // namespace

TEST (UndoHistoryAcrossThreads, AHostWaitingInItsParameterCallForASaveOnAnotherThreadGetsIt)
{
    // Everything on the message thread that tells the host of values the history lock guards:
    // the editor's undo and redo, a preset loaded from the editor, and a restore.
    const veskand::test::ScopedSettingsHome home (true);
    VeskandAudioProcessor p;
    EditorActions actions (p);
    auto& cutoff = *p.apvts.getParameter ("filterCutoff");
    turnKnob (cutoff, cutoff.getValue() < 0.5f ? 0.9f : 0.1f);
    const auto turned = cutoff.getValue();
    const auto saved = saveOf (p);
    const auto preset = veskand::presets::loadResourceXml ("acid_ladder.xml");
    ASSERT_NE (preset, nullptr);

    const std::pair<const char*, std::function<bool()>> steps[] {
        { "undo", [&] { return actions.undo() && cutoff.getValue() != turned; } },
        { "redo", [&] { return actions.redo() && cutoff.getValue() == turned; } },
        { "a preset loaded from the editor", [&] { return p.applyPresetTree (*preset) && cutoff.getValue() != turned; } },
        { "a restore", [&]
          {
              p.setStateInformation (saved.getData(), (int) saved.getSize());
              return cutoff.getValue() == turned;
          } },
    };
    HostWaitingForItsSave host (p);
    for (const auto& [name, step] : steps)
    {
        SCOPED_TRACE (name);
        host.armed = true;
        host.savedInTime = false;
        EXPECT_TRUE (step());
        host.finish();
        EXPECT_FALSE (host.armed) << "the host heard no parameter change";
        EXPECT_TRUE (host.savedInTime) << "the save waited for the undo history while the host waited for the save";
    }
}
