// The four macros: their labelled slots, live values and the host gestures their drags make.
#include "processor/VeskandAudioProcessor.h"

#include <gtest/gtest.h>

namespace
{
// Counts the gestures and value changes a host sees for one parameter.
struct GestureRecorder : public juce::AudioProcessorParameter::Listener
{
    // The listener is registered here and removed in the destructor, so a recorder has to die
    // before the processor that owns the parameter. The tests declare it after the processor, and
    // locals are destroyed in reverse order.
    explicit GestureRecorder (juce::AudioProcessorParameter& p) : parameter (p) { parameter.addListener (this); }
    ~GestureRecorder() override { parameter.removeListener (this); }

    void parameterValueChanged (int, float v) override
    {
        ++changes;
        last = v;
    }
    // The conditional yields the chosen counter itself, so the increment lands on either begins or
    // ends.
    void parameterGestureChanged (int, bool starting) override { (starting ? begins : ends)++; }

    juce::AudioProcessorParameter& parameter;
    int begins = 0, ends = 0, changes = 0;
    // Starts outside the normalised range 0 to 1, so a notification that never came cannot pass
    // for a value.
    float last = -1.0f;
};
} // namespace

TEST (MacroSlots, StartWithTheirDefaultNamesAndDestinations)
{
    VeskandAudioProcessor p;
    // Array position is the slot index. Depth is signed: slot 2 pulls its destination down by 0.4.
    const std::tuple<const char*, const char*, float> slots[] = {
        { "GROW", "drive", 0.35f }, { "MOTION", "oscDrift", 0.4f }, { "WEIGHT", "filterCutoff", -0.4f }, { "AIR", "noiseLevel", 0.55f }
    };
    for (int i = 0; i < 4; ++i)
    {
        auto [name, destination, depth] = slots[i];
        EXPECT_EQ (p.getMacroName (i), name);
        EXPECT_EQ (p.getMacroDestination (i), destination);
        EXPECT_FLOAT_EQ (p.getMacroDepth (i), depth);
        EXPECT_FLOAT_EQ (p.getMacroValue (i), 0.0f);
    }
    EXPECT_EQ (p.getMacroDestinationName (2), "cutoff");
    for (int bad : { -1, 4, 100 })
    {
        EXPECT_EQ (p.getMacroName (bad), "");
        EXPECT_FLOAT_EQ (p.getMacroValue (bad), 0.0f);
        EXPECT_FLOAT_EQ (p.getMacroDepth (bad), 0.0f);
        // There is nothing to read back for a slot that does not exist; the call only has to
        // return.
        p.setMacroValue (bad, 1.0f, 0); // ignored
    }
}

TEST (MacroSlots, SingleSetClampsAndNotifiesWithoutAGesture)
{
    VeskandAudioProcessor p;
    // Slots count from 0 but parameter ids from 1, so slot 2 is macro3Value.
    GestureRecorder recorder (*p.apvts.getParameter ("macro3Value"));
    // The value is limited before it is sent: 1.7 reaches the listener as 1.0. The last argument,
    // 1, is the middle of a drag, which neither opens nor closes a gesture.
    p.setMacroValue (2, 1.7f, 1);
    EXPECT_FLOAT_EQ (p.getMacroValue (2), 1.0f);
    EXPECT_FLOAT_EQ (recorder.last, 1.0f);
    EXPECT_EQ (recorder.begins, 0);
    EXPECT_EQ (recorder.ends, 0);
}

TEST (MacroSlots, ADragIsOneHostGesture)
{
    VeskandAudioProcessor p;
    GestureRecorder recorder (*p.apvts.getParameter ("macro1Value"));
    // 0 opens the gesture, 1 writes inside it and 2 closes it. The opening and closing calls write
    // their values too, so 1 + 3 + 1 makes the five changes expected below.
    p.setMacroValue (0, 0.1f, 0);
    for (float v : { 0.2f, 0.3f, 0.4f })
        p.setMacroValue (0, v, 1);
    p.setMacroValue (0, 0.5f, 2);
    EXPECT_EQ (recorder.begins, 1);
    EXPECT_EQ (recorder.ends, 1);
    EXPECT_EQ (recorder.changes, 5);
    EXPECT_FLOAT_EQ (p.getMacroValue (0), 0.5f);
}

TEST (MacroSlots, RenamingMarksTheSoundEditedAndResetDoesNotByItself)
{
    VeskandAudioProcessor p;
    p.setMacroName (1, "WOBBLE");
    EXPECT_EQ (p.getMacroName (1), "WOBBLE");
    EXPECT_TRUE (p.presetDirty.load());

    p.resetMacros();
    // Clears what the rename left set, so only the second reset could set the flag again.
    p.presetDirty = false;
    p.resetMacros(); // every macro already at 0: nothing really changes
    EXPECT_FALSE (p.presetDirty.load());

    p.setMacroValue (3, 0.6f, 3);
    p.presetDirty = false;
    p.resetMacros();
    EXPECT_TRUE (p.presetDirty.load()); // macro 4's parameter moved back to 0
    EXPECT_FLOAT_EQ (p.getMacroValue (3), 0.0f);
    EXPECT_FLOAT_EQ (p.apvts.getParameter ("macro4Value")->getValue(), 0.0f);
}

TEST (MacroSlots, DestinationNameFallsBackToTheId)
{
    VeskandAudioProcessor p;
    // Slots 1 and 3 show a wording that differs from their ids, oscDrift and noiseLevel; drive
    // reads the same either way.
    EXPECT_EQ (p.getMacroDestinationName (0), "drive");
    EXPECT_EQ (p.getMacroDestinationName (1), "drift");
    EXPECT_EQ (p.getMacroDestinationName (3), "noise level");
}
