// What hosts show for parameter values and how typed texts are read back.
#include "processor/ParameterLayout.h"
#include "processor/VeskandAudioProcessor.h"

#include <gtest/gtest.h>

namespace
{
// GoogleTest builds this anew for each test, so the processor starts at its defaults, which
// BoolAndChoiceTexts relies on when it reads current texts.
struct ValueTextFixture : public ::testing::Test
{
    VeskandAudioProcessor processor;

    juce::RangedAudioParameter& parameter (const char* id)
    {
        auto* p = processor.apvts.getParameter (id);
        EXPECT_NE (p, nullptr) << id;
        return *p;
    }

    // The parameter expects 0..1, so the plain value is converted first. A length of 0 asks for
    // the whole text.
    juce::String textFor (const char* id, float plain)
    {
        auto& p = parameter (id);
        return p.getText (p.convertTo0to1 (plain), 0);
    }

    float plainFromText (const char* id, const juce::String& text)
    {
        auto& p = parameter (id);
        return p.convertFrom0to1 (p.getValueForText (text));
    }
};
// Half a unit of the last digit a value text shows, in the parameter's own units.
float precisionOf (const juce::String& text, const juce::RangedAudioParameter& p)
{
    // Drops the unit to count decimals: "2.50 kHz" becomes "2.50" with two of them. Half the last
    // digit is then 0.005, which the kHz branch turns into 5 Hz.
    const auto number = text.upToFirstOccurrenceOf (" ", false, false).upToFirstOccurrenceOf ("%", false, false);
    const auto decimals = number.contains (".") ? number.fromFirstOccurrenceOf (".", false, false).length() : 0;
    auto precision = 0.5f * std::pow (10.0f, (float) -decimals);
    // The text may be scaled against the value: "50%" is good to 0.5 * 0.01 = 0.005. A parameter
    // labelled ms holds milliseconds and needs no scaling, while an empty label means the value is
    // in seconds, so "300 ms" is good to 0.0005.
    if (text.endsWith (" kHz"))
        precision *= 1000.0f;
    else if (text.endsWith ("%"))
        precision *= 0.01f;
    else if (text.endsWith (" ms") && p.getLabel().isEmpty())
        precision *= 0.001f; // a time shown in milliseconds
    return precision;
}
} // namespace

TEST_F (ValueTextFixture, FloatTextsFollowTheirRules)
{
    // Decimals follow the size of the number: 80.0 Hz but 440 Hz, 2.50 kHz but 20.0 kHz.
    // Percentages keep a decimal near both ends (5.0%, 95.0%) and drop it between (50%). ampAttack
    // holds seconds and switches its unit in the text, while delayTimeMs holds milliseconds.
    const std::tuple<const char*, float, const char*> cases[] = {
        { "filterCutoff", 80.0f, "80.0 Hz" },     { "filterCutoff", 440.0f, "440 Hz" },
        { "filterCutoff", 2500.0f, "2.50 kHz" },  { "filterCutoff", 20000.0f, "20.0 kHz" },
        { "osc2DetuneHz", -12.5f, "-12.5 Hz" },   { "ampAttack", 0.005f, "5.0 ms" },
        { "ampAttack", 0.3f, "300 ms" },          { "ampAttack", 1.5f, "1.50 s" },
        { "ampAttack", 8.0f, "8.0 s" },           { "delayTimeMs", 5.5f, "5.5 ms" },
        { "delayTimeMs", 250.0f, "250 ms" },      { "limiterReleaseMs", 80.0f, "80 ms" },
        { "outputGain", -6.0f, "-6.00 dB" },      { "limiterCeilingDb", -0.3f, "-0.30 dB" },
        { "drive", 12.5f, "12.5 dB" },            { "osc2PhaseOffset", -45.0f, "-45 deg" },
        { "osc1Semitone", 7.0f, "7" },            { "arpOctaves", 3.0f, "3" },
        { "osc1Fine", 3.0f, "3.0 ct" },           { "osc1DcwDepth", 0.5f, "50%" },
        { "osc1DcwDepth", 0.05f, "5.0%" },        { "osc1DcwDepth", 0.95f, "95.0%" },
        { "lfo1Rate", 1.0f, "1.00" },             { "glideTime", 0.25f, "250 ms" },
        { "patternRoot", 60.0f, "60" },           { "mbdLowAmount", 6.0f, "6.00 dB" },
        // plain 0..1 amounts are shown as what they are: amounts
        { "delayFeedback", 0.4f, "40%" },         { "phaseMix", 0.5f, "50%" },
        { "reverbDecay", 0.6f, "60%" },           { "feedbackAmount", 0.25f, "25%" },
        { "pdMorphAmount", 1.0f, "100.0%" },      { "modFxFeedback", 0.0f, "0.0%" },
    };
    for (auto [id, value, text] : cases)
        EXPECT_EQ (textFor (id, value), juce::String (text)) << id << " at " << value;
}

TEST_F (ValueTextFixture, LabelsMatchTheQuantity)
{
    // ampAttack has no label because its text already changes between ms and s, and precisionOf
    // recognises times held in seconds by that. With osc1Semitone it is the other way round: the
    // text is a bare number and only the label names the unit.
    const std::pair<const char*, const char*> cases[] = {
        { "osc1Semitone", "st" }, { "patternRoot", "st" }, { "arpOctaves", "" }, { "filterCutoff", "Hz" },
        { "feedbackTone", "Hz" }, { "driveGain", "dB" }, { "drive", "dB" }, { "postEqTilt", "dB" },
        { "delayTimeMs", "ms" }, { "osc2PhaseOffset", "deg" }, { "osc2Detune", "ct" }, { "ampAttack", "" },
        { "delayFeedback", "%" }, { "phaseMix", "%" }, { "pdMorphAmount", "%" }, { "outputGain", "dB" },
    };
    for (auto [id, label] : cases)
        EXPECT_EQ (parameter (id).getLabel(), juce::String (label)) << id;
    EXPECT_EQ (parameter ("outputGain").getCategory(), juce::AudioProcessorParameter::outputGain);
}

TEST_F (ValueTextFixture, TypedTextsAreReadInTheirUnits)
{
    // A bare number is percent for a depth ("25" is 0.25) but seconds for an attack ("2" is 2 s).
    // A unit other than the parameter's own is converted, so "1.2 s" becomes 1200 in delayTimeMs.
    const std::tuple<const char*, const char*, float> cases[] = {
        { "driveGain", "-12.5 dB", -12.0f }, // clamped by the range
        { "outputGain", "-12.5 dB", -12.5f },
        { "filterCutoff", "2.5 kHz", 2500.0f },
        { "filterCutoff", "440", 440.0f },
        { "ampAttack", "300 ms", 0.3f },
        { "ampAttack", "1.5 s", 1.5f },
        { "ampAttack", "2", 2.0f },
        { "delayTimeMs", "1.2 s", 1200.0f },
        { "delayTimeMs", "80 ms", 80.0f },
        { "osc1DcwDepth", "50%", 0.5f },
        { "osc1DcwDepth", "25", 0.25f },
        { "osc2Detune", "-33.0 ct", -33.0f },
        // a decimal comma is the point
        { "filterCutoff", "1,5k", 1500.0f },
        { "filterCutoff", "2,5 kHz", 2500.0f },
        { "ampAttack", "0,5 s", 0.5f },
        { "outputGain", "-6,5 dB", -6.5f },
    };
    // The tolerance grows with the value, as float rounding on the way through 0..1 does: about
    // 0.25 at 2500 Hz. The constant keeps some room for small values.
    for (auto [id, text, plain] : cases)
        EXPECT_NEAR (plainFromText (id, text), plain, std::abs (plain) * 1.0e-4f + 1.0e-5f) << id << " '" << text << "'";
}

TEST_F (ValueTextFixture, EveryFloatTextReadsBack)
{
    for (auto* raw : processor.getParameters())
    {
        if (dynamic_cast<juce::AudioParameterFloat*> (raw) == nullptr)
            continue;
        auto* p = dynamic_cast<juce::RangedAudioParameter*> (raw);
        const auto& range = p->getNormalisableRange();
        // 41 evenly spaced positions with both ends included, so the texts are tried on either
        // side of changes in unit or decimals.
        for (int i = 0; i <= 40; ++i)
        {
            const auto normalised = (float) i / 40.0f;
            // Snapped to a value the parameter can hold, so that a coarse step is not counted as a
            // reading error.
            const auto plain = range.snapToLegalValue (range.convertFrom0to1 (normalised));
            const auto text = p->getText (normalised, 0);
            const auto readBack = range.convertFrom0to1 (p->getValueForText (text));
            // reading the text back shows the same text again, and lands within the text's own precision
            EXPECT_EQ (p->getText (range.convertTo0to1 (readBack), 0), text) << p->getParameterID();
            EXPECT_NEAR (readBack, plain, precisionOf (text, *p) + std::abs (plain) * 1.0e-5f)
                << p->getParameterID() << " '" << text << "'";
        }
    }
}

TEST_F (ValueTextFixture, BoolAndChoiceTexts)
{
    auto& bypass = parameter ("limiterEnable");
    // Case does not matter for the words that mean on; even "yes" and the empty text read as off.
    for (auto text : { "ON", "True", "1", "on" })
        EXPECT_EQ (bypass.getValueForText (text), 1.0f) << text;
    for (auto text : { "yes", "off", "0", "" })
        EXPECT_EQ (bypass.getValueForText (text), 0.0f) << text;

    // Names match without regard to case or outer spaces. A number is taken as an index and held
    // within the list, so "7" ends at 3 and "-2" at 0.
    auto& model = parameter ("filterModel");
    EXPECT_EQ (model.convertFrom0to1 (model.getValueForText (" Ladder ")), 0.0f);
    EXPECT_EQ (model.convertFrom0to1 (model.getValueForText ("phase")), 3.0f);
    EXPECT_EQ (model.convertFrom0to1 (model.getValueForText ("7")), 3.0f);
    EXPECT_EQ (model.convertFrom0to1 (model.getValueForText ("-2")), 0.0f);
    EXPECT_EQ (model.getText (0.0f, 3), "lad");
    EXPECT_EQ (model.getText (0.0f, 0), "ladder");

    // Plain value 2 shows as "0" in both, so the text is not the plain number itself. The last two
    // checks pin the differing defaults of a new processor.
    auto& octave = parameter ("octave");
    auto& subOctave = parameter ("subOctave");
    EXPECT_EQ (octave.getText (octave.convertTo0to1 (2.0f), 0), "0");
    EXPECT_EQ (subOctave.getText (subOctave.convertTo0to1 (2.0f), 0), "0");
    EXPECT_EQ (octave.getCurrentValueAsText(), "0");
    EXPECT_EQ (subOctave.getCurrentValueAsText(), "-1");
}

TEST_F (ValueTextFixture, LengthCutAppliesToFloatTexts)
{
    auto& cutoff = parameter ("filterCutoff");
    // Four characters of "20.0 kHz" keep the number and lose the unit, so a cut text must not be
    // read back: a bare number here counts as Hz, as "440" does.
    EXPECT_EQ (cutoff.getText (1.0f, 4), "20.0");
    EXPECT_EQ (cutoff.getText (1.0f, 0), "20.0 kHz");
}
