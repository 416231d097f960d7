// The value texts of the oscillator, link, sub and noise cards, and each text typed back into its
// control giving the value it was made from.

#include "processor/VeskandAudioProcessor.h"
#include "ui/matrix/SlotAccess.h"
#include "ui/support/MessageLoop.h"
#include "ui/widgets/DetuneBar.h"
#include "ui/widgets/NoiseCard.h"
#include "ui/widgets/OscCard.h"
#include "ui/widgets/SubCard.h"

#include <gtest/gtest.h>

using namespace veskand::ui::widgets;

namespace
{
// "~" stands for the typographic minus, "oo" for the infinity sign.
juce::String text (const char* t)
{
    // A plain hyphen passes through untouched, so the tables also pin which sign a control writes:
    // "~3.0 c" expects the typographic minus, "-12 st" the ASCII one. Both replacements act on the
    // whole text, so "~oo dB" becomes minus infinity.
    return juce::String::fromUTF8 (t).replace ("~", juce::String::fromUTF8 ("\xe2\x88\x92")).replace ("oo", juce::String::fromUTF8 ("\xe2\x88\x9e"));
}

// All five cards on one processor. They are built from a reference to it, so each test declares
// the processor first and it outlives them.
struct Cards
{
    // Sizes come before the first paint, because paint() makes each image as large as its card.
    explicit Cards (VeskandAudioProcessor& p) : osc1 (p, 1), osc2 (p, 2), link (p), sub (p), noise (p)
    {
        osc1.setSize (420, 312);
        osc2.setSize (420, 312);
        link.setSize (204, 312);
        sub.setSize (204, 150);
        noise.setSize (204, 150);
        paint();
    }

    // A knob knows where its value text is only once it has been painted.
    void paint()
    {
        // The casts give the braced list a single element type, without which the loop would not
        // compile.
        for (juce::Component* card : { (juce::Component*) &osc1, (juce::Component*) &osc2, (juce::Component*) &link,
                                       (juce::Component*) &sub, (juce::Component*) &noise })
        {
            // The image is thrown away; only what the controls work out while painting is wanted.
            juce::Image image (juce::Image::ARGB, card->getWidth(), card->getHeight(), true);
            juce::Graphics g (image);
            card->paintEntireComponent (g, false);
        }
    }

    OscCard osc1, osc2;
    DetuneBar link;
    SubCard sub;
    NoiseCard noise;
};
} // namespace

// Each case makes a round trip: set the parameter, check the text, move the parameter away, type
// the text into the inline editor, and read the parameter again.
TEST (SoundCardReadouts, EachTextTypedBackGivesTheSameValue)
{
    VeskandAudioProcessor processor;
    auto& tree = processor.apvts;
    // With index 0 the detune knob is tested on osc2Detune in cents; the next test sets 1 and gets
    // osc2DetuneHz in hertz.
    veskand::ui::matrix::setChoiceIndex (tree, "detuneMode", 0);
    Cards cards (processor);

    using Knob = varrin::widgets::Knob;
    using Field = varrin::widgets::ScrubField;
    // A row fills exactly one of knob and field and leaves the other null; the loop tests knob
    // first and otherwise dereferences field.
    struct Case
    {
        const char* id;
        float value;
        // The floor differs between controls: -90 reads as minus infinity for osc2Level and
        // noiseLevel but still as a number for subLevel, which gets there at -120.
        const char* shown;
        Knob* knob;
        Field* field;
        float elsewhere; // where the parameter is moved before the text is typed back
    };
    auto& o1 = cards.osc1;
    auto& o2 = cards.osc2;
    auto& l = cards.link;
    // clang-format off
    const Case cases[] = {
        // percentages
        { "osc1DcwDepth",    0.65f,  "65%",        &o1.shapeKnob(),  nullptr, 0.1f },
        { "osc2DcwDepth",    0.05f,  "5%",         &o2.shapeKnob(),  nullptr, 0.9f },
        { "osc1PulseWidth",  0.5f,   "50%",        nullptr, &o1.pulseWidthField(), 0.8f },
        { "oscDrift",        0.35f,  "35%",        &l.driftKnob(),   nullptr, 0.0f },
        { "stereoWidth",     1.0f,   "100%",       &l.stereoKnob(),  nullptr, 0.2f },
        { "pdMorphAmount",   0.0f,   "0%",         &l.morphKnob(),   nullptr, 0.5f },
        { "subDriveSend",    0.35f,  "35 %",       &cards.sub.dirtKnob(), nullptr, 1.0f },
        // levels
        { "osc1Level",       -12.5f, "~12.5 dB",   &o1.levelKnob(),  nullptr, 0.0f },
        { "osc1Level",       3.0f,   "3.0 dB",     &o1.levelKnob(),  nullptr, -40.0f },
        { "osc2Level",       -90.0f, "~oo dB",     &o2.levelKnob(),  nullptr, -6.0f },
        { "subLevel",        -90.0f, "~90.0 dB",   &cards.sub.levelKnob(), nullptr, 0.0f },
        { "subLevel",        -120.0f, "~oo dB",    &cards.sub.levelKnob(), nullptr, -10.0f },
        { "noiseLevel",      -90.0f, "~oo dB",     &cards.noise.levelKnob(), nullptr, -3.0f },
        { "noiseLevel",      -18.0f, "~18.0 dB",   &cards.noise.levelKnob(), nullptr, -3.0f },
        // pitch
        { "osc1Semitone",    7.0f,   "+7 st",      nullptr, &o1.semitoneField(), 0.0f },
        { "osc2Semitone",    -12.0f, "-12 st",     nullptr, &o2.semitoneField(), 5.0f },
        { "osc1Fine",        12.0f,  "+12.0 c",    nullptr, &o1.fineField(), 0.0f },
        { "osc2Fine",        -3.0f,  "~3.0 c",     nullptr, &o2.fineField(), 20.0f },
        // cents, degrees
        { "osc2Detune",      12.0f,  "+12 ct",     &l.detuneKnob(),  nullptr, 0.0f },
        { "osc2Detune",      -5.0f,  "-5 ct",      &l.detuneKnob(),  nullptr, 50.0f },
        { "osc2Detune",      0.0f,   "0 ct",       &l.detuneKnob(),  nullptr, 50.0f },
        { "osc2PhaseOffset", 90.0f,  "+90\xc2\xb0", &l.phaseKnob(),  nullptr, 0.0f },
        { "osc2PhaseOffset", -45.0f, "-45\xc2\xb0", &l.phaseKnob(),  nullptr, 0.0f },
    };
    // clang-format on
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.id) + " at " + juce::String (c.value));
        veskand::ui::matrix::setParameterValue (tree, c.id, c.value);
        const auto shown = c.knob != nullptr ? c.knob->formatValue (c.knob->getValue()) : c.field->displayedValueText();
        EXPECT_EQ (shown, text (c.shown));

        // Without this move the last check would pass even if the typed text were ignored, so
        // elsewhere must differ from value in every row.
        veskand::ui::matrix::setParameterValue (tree, c.id, c.elsewhere);
        cards.paint();
        // Fetched anew for each case once editing has begun, and not used after Return has been
        // handled.
        juce::TextEditor* editor = nullptr;
        if (c.knob != nullptr)
        {
            c.knob->beginInlineEdit();
            editor = c.knob->getInlineEditor();
        }
        else
        {
            c.field->enterEditMode();
            editor = c.field->getInlineEditor();
        }
        // An ASSERT rather than an EXPECT, since the next lines dereference the pointer; a failure
        // ends the whole test, not just this case.
        ASSERT_NE (editor, nullptr);
        // The text goes in exactly as shown, unit and special signs included, so the parser has to
        // turn minus infinity back into -90 for osc2Level and -120 for subLevel.
        editor->setText (shown);
        // Calling the callback directly stands in for the key press and needs no keyboard focus.
        editor->onReturnKey();
        // The values carry no more digits than their texts show, so nothing is lost on the way;
        // the tolerance covers float rounding.
        EXPECT_NEAR (veskand::ui::matrix::parameterValue (tree, c.id), c.value, 1.0e-4f);
    }
}

TEST (SoundCardReadouts, HertzChoiceAndShapeTexts)
{
    VeskandAudioProcessor processor;
    auto& tree = processor.apvts;
    veskand::ui::matrix::setChoiceIndex (tree, "detuneMode", 1);
    Cards cards (processor);
    // Lets messages queued while the cards were built arrive before any text is read.
    veskand::test::pumpMessages (50);

    struct Case
    {
        const char* id;
        float value;
        // A reference, since every row here has a knob and no null case is needed.
        varrin::widgets::Knob& knob;
        const char* shown;
    };
    auto& l = cards.link;
    // clang-format off
    const Case cases[] = {
        { "osc2DetuneHz",  2.5f,  l.detuneKnob(), "+2.5 Hz" },
        { "osc2DetuneHz",  -3.0f, l.detuneKnob(), "-3.0 Hz" },
        { "osc2DetuneHz",  0.0f,  l.detuneKnob(), "0.0 Hz" },
        { "mode",          0.0f,  l.modeKnob(),   "MIX" },
        { "mode",          1.0f,  l.modeKnob(),   "RING" },
        { "noiseColour",   0.0f,  cards.noise.typeKnob(), "WHITE" },
        { "noiseColour",   1.0f,  cards.noise.typeKnob(), "PINK" },
        { "noiseColour",   2.0f,  cards.noise.typeKnob(), "BROWN" },
    };
    // clang-format on
    for (const auto& c : cases)
    {
        // Choice parameters take their index as a float: noiseColour at 2.0 has to read "BROWN".
        veskand::ui::matrix::setParameterValue (tree, c.id, c.value);
        EXPECT_EQ (c.knob.formatValue (c.knob.getValue()), text (c.shown)) << c.id << " at " << c.value;
    }

    // typed back in hertz
    veskand::ui::matrix::setParameterValue (tree, "osc2DetuneHz", 2.5f);
    // Taken while the parameter is at 2.5, so it holds "+2.5 Hz" after the next line moves the
    // parameter to 0.
    const auto shown = l.detuneKnob().formatValue (l.detuneKnob().getValue());
    veskand::ui::matrix::setParameterValue (tree, "osc2DetuneHz", 0.0f);
    cards.paint();
    l.detuneKnob().beginInlineEdit();
    ASSERT_NE (l.detuneKnob().getInlineEditor(), nullptr);
    l.detuneKnob().getInlineEditor()->setText (shown);
    l.detuneKnob().getInlineEditor()->onReturnKey();
    EXPECT_NEAR (veskand::ui::matrix::parameterValue (tree, "osc2DetuneHz"), 2.5f, 1.0e-4f);

    // Indexed by position, with both ends doubled: 0 and 1 give "SINE", 10 and 11 give "PWM". The
    // loop's upper bound of 11 has to stay the last index of this array.
    const char* shapes[] = { "SINE", "SINE", "SAW", "SQR", "PLS", "SPLS", "HALF", "RSAW", "RTRI", "RTRP", "PWM", "PWM" };
    for (int position = 0; position <= 11; ++position)
        EXPECT_EQ (subShapeLabel (position), shapes[position]) << position;
}
