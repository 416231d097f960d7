// One text typed into the editor's value field and into a host's own control of the same
// parameter (the parameter's text-to-value, which a host's generic controls use) is one number, or
// no number in both, the value staying as it was.
#include "processor/VeskandAudioProcessor.h"
#include "varrin/widgets/InlineValueEditor.h"

#include <gtest/gtest.h>

#include <optional>

TEST (TypedValueReaders, AHostsTypedTextReadsAsTheEditorsField)
{
    VeskandAudioProcessor processor;
    struct Case
    {
        const char* id;
        float valueNow;
        const char* typed;
        std::optional<float> expected;
    };
    const auto minus = juce::String::fromUTF8 ("\xe2\x88\x92");
    const Case cases[] = {
        // a decimal comma
        { "filterCutoff", 800.0f, "1,5k", 1500.0f },
        { "filterCutoff", 800.0f, "2,5 kHz", 2500.0f },
        { "filterReso", 0.35f, "12,5", 0.125f },
        { "filterReso", 0.35f, "12,5 %", 0.125f },
        { "ampRelease", 0.2f, "0,5 s", 0.5f },
        { "ampRelease", 0.2f, "0,250 s", 0.25f },
        { "delayTimeMs", 250.0f, "1,2 s", 1200.0f },
        { "outputGain", -6.0f, "-6,5 dB", -6.5f },
        // commas between thousands, where no comma can be the point
        { "filterCutoff", 800.0f, "1,000,000", 20000.0f },
        { "filterCutoff", 800.0f, "1,000.5 Hz", 1000.5f },
        // a comma that may be the point or may part the thousands, and commas that are neither
        { "filterCutoff", 800.0f, "2,500", std::nullopt },
        { "filterCutoff", 800.0f, "2,500 Hz", std::nullopt },
        { "ampRelease", 0.2f, "1,000 ms", std::nullopt },
        { "delayTimeMs", 250.0f, "1,000", std::nullopt },
        { "filterCutoff", 800.0f, "1.2,5", std::nullopt },
        { "filterCutoff", 800.0f, "1,2,3", std::nullopt },
        { "outputGain", -6.0f, "1,,5", std::nullopt },
        // no number
        { "outputGain", -6.0f, "abc", std::nullopt },
        { "filterCutoff", 800.0f, "kHz", std::nullopt },
        // the typographic minus (written ~ here) and an exponent, as the field reads them
        { "outputGain", -6.0f, "~12 dB", -12.0f },
        { "filterCutoff", 800.0f, "1e3 Hz", 1000.0f },
    };
    for (const auto& c : cases)
    {
        const auto typed = juce::String (c.typed).replace ("~", minus);
        SCOPED_TRACE (juce::String (c.id) + " at " + juce::String (c.valueNow) + ", typed '" + typed + "'");
        auto* p = processor.apvts.getParameter (c.id);
        ASSERT_NE (p, nullptr);
        const auto& range = p->getNormalisableRange();
        p->setValueNotifyingHost (range.convertTo0to1 (c.valueNow));
        const auto valueNow = range.convertFrom0to1 (p->getValue());

        const auto shown = p->getCurrentValueAsText();
        const auto field = varrin::widgets::parseValueText (varrin::widgets::typedInShownUnit (typed, shown), range.start, range.end,
                                                            varrin::widgets::secondsPerUnitOfLabel (p->getLabel()));
        const auto host = range.convertFrom0to1 (p->getValueForText (typed));

        if (c.expected.has_value())
        {
            ASSERT_TRUE (field.has_value()) << "the field refused it";
            EXPECT_NEAR (*field, *c.expected, std::abs (*c.expected) * 1.0e-4f);
            EXPECT_NEAR (host, *c.expected, std::abs (*c.expected) * 1.0e-4f);
        }
        else
        {
            EXPECT_FALSE (field.has_value()) << "the field read " << *field;
            EXPECT_EQ (host, valueNow) << "a host's control moved the value";
        }
    }
}
