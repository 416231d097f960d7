// The oscillator link bar: the detune unit switch carries the detune over and moves the knob's
// binding, text and modulation destination with it; the bar's layout; its wiring.

#include "processor/VeskandAudioProcessor.h"
#include "support/GestureLog.h"
#include "ui/matrix/SlotAccess.h"
#include "ui/support/MessageLoop.h"
#include "ui/support/WiredDestinations.h"
#include "ui/widgets/DetuneBar.h"

#include <gtest/gtest.h>

using namespace veskand::ui::widgets;
using veskand::test::GestureLog;
namespace matrix = veskand::ui::matrix;

// Cents become hertz as 440 * (2^(cents / 1200) - 1): -50 ct gives 440 * -0.02847 = -12.526 Hz.
// The way back is 1200 * log2 ((440 + hertz) / 440), so -20 Hz gives -80.54 ct. A result past the
// target parameter's range is held at its end.
TEST (DetuneBar, SwitchingTheUnitCarriesTheDetuneOverRelativeTo440Hz)
{
    struct Case
    {
        const char* from;
        float value;
        int toUnit;
        const char* to;
        float expected;
        const char* text;
        int destination;
    };
    // clang-format off
    const Case cases[] = {
        { "osc2Detune",   12.0f,   1, "osc2DetuneHz", 3.0602f,  "+3.1 Hz", 11 },
        { "osc2Detune",   100.0f,  1, "osc2DetuneHz", 20.0f,    "+20.0 Hz", 11 }, // 26.2 Hz, held at the range's end
        { "osc2Detune",   -50.0f,  1, "osc2DetuneHz", -12.526f, "-12.5 Hz", 11 },
        { "osc2DetuneHz", 3.0602f, 0, "osc2Detune",   12.0f,    "+12 ct", 10 },
        { "osc2DetuneHz", -20.0f,  0, "osc2Detune",   -80.54f,  "-81 ct", 10 },
    };
    // clang-format on
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.from) + " " + juce::String (c.value));
        VeskandAudioProcessor processor;
        auto& tree = processor.apvts;
        // Starts in the other unit, and the bar is built only afterwards, so it is bound to the
        // parameter the case leaves when the switch comes.
        matrix::setChoiceIndex (tree, "detuneMode", 1 - c.toUnit);
        matrix::setParameterValue (tree, c.from, c.value);
        DetuneBar bar (processor);
        // Read back from the parameter instead of using the case's number, because the check below
        // is for exact equality and storing the value may have rounded it.
        const auto leftValue = matrix::parameterValue (tree, c.from);

        // Opened after the setup, so what it holds for the target parameter comes from the switch
        // alone: one begin and one end.
        GestureLog log (processor);
        matrix::setChoiceIndex (tree, "detuneMode", c.toUnit);
        // the bar carries the value over on the message loop: a loaded machine takes longer
        ASSERT_TRUE (veskand::test::pumpUntil ([&] { return bar.getBoundDetuneId() == c.to && log.count (c.to, GestureLog::Kind::end) > 0; }));

        EXPECT_NEAR (matrix::parameterValue (tree, c.to), c.expected, 0.01f);
        EXPECT_EQ (matrix::parameterValue (tree, c.from), leftValue) << "the parameter left keeps its value";
        EXPECT_EQ (bar.getBoundDetuneId(), c.to);
        EXPECT_EQ (bar.detuneKnob().formatValue (bar.detuneKnob().getValue()), c.text);
        EXPECT_EQ (veskand::test::wiredDestination (bar.detuneKnob()), c.destination);
        EXPECT_TRUE (log.pairingFaults().empty());
        EXPECT_EQ (log.count (c.to, GestureLog::Kind::begin), 1);
    }
    // At -440 Hz the detuned frequency is zero and below that it is negative, and neither has a
    // logarithm. The function answers 0 cents there instead of an infinity or NaN.
    EXPECT_EQ (detuneHertzToCents (-440.0f), 0.0f);
    EXPECT_EQ (detuneHertzToCents (-500.0f), 0.0f);
}

// When the new unit's value arrives together with the unit, that value counts. Converting the 30
// ct left in the other parameter would overwrite -3.5 Hz with 440 * (2^(30 / 1200) - 1), about
// 7.69 Hz.
TEST (DetuneBar, AUnitThatArrivesWithItsDetuneIsNotConverted)
{
    struct Case
    {
        const char* how;
        std::function<void (juce::AudioProcessorValueTreeState&)> apply;
    };
    const Case cases[] = {
        { "a preset", [] (juce::AudioProcessorValueTreeState& tree)
          {
              // A ValueTree is a handle to shared data. Copying the children by value in the loop
              // still edits this state, while copyState keeps the processor's own state untouched
              // until replaceState puts the whole change in at once.
              auto state = tree.copyState();
              for (auto child : state)
              {
                  if (child.getProperty ("id").toString() == "detuneMode")
                      child.setProperty ("value", 1.0f, nullptr);
                  if (child.getProperty ("id").toString() == "osc2DetuneHz")
                      child.setProperty ("value", -3.5f, nullptr);
              }
              tree.replaceState (state);
          } },
        { "host automation", [] (juce::AudioProcessorValueTreeState& tree)
          {
              // The host call takes a normalised value, hence the conversion from hertz. The
              // detune is written before the unit, so it is already in place when the bar learns
              // of the switch.
              tree.getParameter ("osc2DetuneHz")->setValueNotifyingHost (tree.getParameter ("osc2DetuneHz")->convertTo0to1 (-3.5f));
              tree.getParameter ("detuneMode")->setValueNotifyingHost (1.0f);
          } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.how);
        VeskandAudioProcessor processor;
        matrix::setParameterValue (processor.apvts, "osc2Detune", 30.0f);
        DetuneBar bar (processor);
        c.apply (processor.apvts);
        ASSERT_TRUE (veskand::test::pumpUntil ([&] { return bar.getBoundDetuneId() == "osc2DetuneHz"; }));
        veskand::test::pumpMessages (60); // and a while longer: a conversion would come after the rebinding
        EXPECT_NEAR (matrix::parameterValue (processor.apvts, "osc2DetuneHz"), -3.5f, 1.0e-4f);
        EXPECT_EQ (bar.getBoundDetuneId(), "osc2DetuneHz");
        EXPECT_EQ (bar.detuneKnob().formatValue (bar.detuneKnob().getValue()), "-3.5 Hz");
    }
}

// The two parameters disagree on purpose of the check: 40 ct would convert to about 10.28 Hz, so a
// bar that treated its first binding as a switch would write and be caught. The pump gives a
// deferred write time to appear.
TEST (DetuneBar, BuildingTheBarWritesNothing)
{
    VeskandAudioProcessor processor;
    matrix::setChoiceIndex (processor.apvts, "detuneMode", 1);
    matrix::setParameterValue (processor.apvts, "osc2Detune", 40.0f);
    GestureLog log (processor);
    DetuneBar bar (processor);
    veskand::test::pumpMessages (60);
    EXPECT_TRUE (log.events.empty());
    EXPECT_EQ (bar.getBoundDetuneId(), "osc2DetuneHz");
}

TEST (DetuneBar, KnobsAreWiredToTheirDestinations)
{
    VeskandAudioProcessor processor;
    DetuneBar bar (processor);
    using veskand::test::wiredDestination;
    // The processor is new and its unit is cents, so the detune knob is expected at 10. After a
    // switch to hertz the same knob is at 11.
    EXPECT_EQ (wiredDestination (bar.detuneKnob()), 10);
    EXPECT_EQ (wiredDestination (bar.driftKnob()), 16);
    EXPECT_EQ (wiredDestination (bar.phaseKnob()), 12);
    EXPECT_EQ (wiredDestination (bar.morphKnob()), 23);
    EXPECT_EQ (wiredDestination (bar.stereoKnob()), 0);
    EXPECT_EQ (wiredDestination (bar.modeKnob()), 0);
}

TEST (DetuneBar, TwoRowsOfKnobsCentredInTheBar)
{
    VeskandAudioProcessor processor;
    DetuneBar bar (processor);
    // The offset of 432 does not appear in the expected bounds, which are relative to the bar. The
    // knob columns leave 22 px at the left and 204 - 181 = 23 at the right, and the unit switch
    // sits directly under the detune knob, 60 + 96 = 156, on the same centre line, x 44.
    bar.setBounds (432, 0, 204, 312);
    struct Case
    {
        juce::Component& c;
        juce::Rectangle<int> bounds;
    };
    const Case cases[] = {
        { bar.getTitle(), { 20, 8, 164, 22 } },     { bar.detuneKnob(), { 22, 60, 44, 96 } },
        { bar.unitChoice(), { 16, 156, 56, 22 } },  { bar.driftKnob(), { 79, 60, 44, 96 } },
        { bar.phaseKnob(), { 137, 60, 44, 96 } },   { bar.stereoKnob(), { 22, 194, 44, 96 } },
        { bar.morphKnob(), { 79, 194, 44, 96 } },   { bar.modeKnob(), { 137, 194, 44, 96 } },
    };
    for (const auto& c : cases)
        EXPECT_EQ (c.c.getBounds(), c.bounds) << c.c.getTitle();
}
