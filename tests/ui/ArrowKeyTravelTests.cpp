// How far one press of an arrow key moves a value control bound to one of the instrument's own
// parameters: a hundredth of the control's turn, as a drag measures the turn, so the dense end of
// a skewed range (a cutoff's low hertz, an envelope's first milliseconds) is as reachable by keys
// as by hand; a stepped or listed value moves one step.

#include "processor/ParameterLayout.h"
#include "support/BareProcessor.h"
#include "ui/support/HostEdit.h"
#include "varrin/widgets/InlineChips.h"
#include "varrin/widgets/Knob.h"
#include "varrin/widgets/ScrubField.h"

#include <gtest/gtest.h>

namespace arrow_key_travel_tests
{
using Key = juce::KeyPress;

enum class Control
{
    knob,
    valueField,
    chip
};

std::unique_ptr<juce::Slider> boundControl (Control kind, juce::AudioProcessorValueTreeState& tree, const juce::String& id)
{
    switch (kind)
    {
        case Control::knob:
        {
            auto knob = std::make_unique<varrin::widgets::Knob>();
            knob->attach (tree, id);
            return knob;
        }
        case Control::valueField:
        {
            auto field = std::make_unique<varrin::widgets::ScrubField>();
            field->attach (tree, id);
            return field;
        }
        case Control::chip:
            break;
    }
    auto chip = std::make_unique<varrin::widgets::InlineChipSlider> ("chip");
    chip->attach (tree, id);
    return chip;
}

TEST (ArrowKeyTravel, APressMovesAHundredthOfTheTurnOrOneStep)
{
    struct Case
    {
        const char* what;
        Control control;
        const char* id;
        float start;
        int key, presses;
        float above, below; // where the value ends, in the parameter's own units, both bounds excluded
    };
    const Case cases[] {
        // frequencies and times: the middle of the turn is the geometric mean of the bounds
        { "cutoff, ten Ups from 20 Hz", Control::knob, "filterCutoff", 20.0f, Key::upKey, 10, 20.0, 25.0 },
        { "cutoff, fifty Ups from 20 Hz", Control::knob, "filterCutoff", 20.0f, Key::upKey, 50, 620.0, 645.0 },
        { "cutoff, fifty Downs from 20 kHz", Control::knob, "filterCutoff", 20000.0f, Key::downKey, 50, 620.0, 645.0 },
        { "attack, one Up from its shortest", Control::knob, "ampAttack", 0.001f, Key::upKey, 1, 0.001, 0.0011 },
        { "attack, fifty Downs from its longest", Control::knob, "ampAttack", 8.0f, Key::leftKey, 50, 0.087, 0.092 },
        { "LFO rate field, ten Ups from its slowest", Control::valueField, "lfo1Rate", 0.05f, Key::upKey, 10, 0.05, 0.06 },
        { "glide chip, ten Ups from none", Control::chip, "glideTime", 0.0f, Key::upKey, 10, 0.0, 0.01 },
        // even ranges: a hundredth of the range
        { "resonance, three Ups", Control::knob, "filterReso", 0.5f, Key::upKey, 3, 0.529, 0.531 },
        { "level, two Downs", Control::knob, "osc1Level", 0.0f, Key::downKey, 2, -1.93, -1.91 },
        { "detune either side of zero, ten Downs", Control::knob, "osc2Detune", 10.0f, Key::downKey, 10, -10.01, -9.99 },
        { "detune field, five Ups", Control::valueField, "osc2DetuneHz", -20.0f, Key::upKey, 5, -18.01, -17.99 },
        // stepped and listed values: one step a press
        { "semitone, one Up", Control::knob, "osc1Semitone", 0.0f, Key::upKey, 1, 0.99, 1.01 },
        { "semitone field, three Downs", Control::valueField, "osc1Semitone", 0.0f, Key::downKey, 3, -3.01, -2.99 },
        { "octave chip, one Up from -2", Control::chip, "octave", 0.0f, Key::upKey, 1, 0.99, 1.01 },
        { "octave chip, Down at -2", Control::chip, "octave", 0.0f, Key::downKey, 1, -0.01, 0.01 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        veskand::test::BareProcessor processor (veskand::params::createParameterLayout());
        veskand::test::hostSetPlain (processor.state, c.id, c.start);
        const auto control = boundControl (c.control, processor.state, c.id);
        for (int i = 0; i < c.presses; ++i)
            control->keyPressed (Key (c.key));
        const auto value = veskand::test::plainValue (processor.state, c.id);
        EXPECT_GT (value, c.above);
        EXPECT_LT (value, c.below);
    }
}
} // namespace arrow_key_travel_tests
