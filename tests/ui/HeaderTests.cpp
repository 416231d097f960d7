// The header bar: where its children sit, what its chips read, and the tempo chip's two faces.
#include "processor/VeskandAudioProcessor.h"
#include "ui/Header.h"

#include <gtest/gtest.h>

namespace header_tests
{

using veskand::ui::Header;

namespace
{
// Takes the value in the parameter's own units and normalises it first, because
// setValueNotifyingHost expects 0 to 1. The id must name an existing parameter, as getParameter
// returns null for an unknown one.
void setPlain (VeskandAudioProcessor& p, const juce::String& id, float value)
{
    auto* parameter = p.apvts.getParameter (id);
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
}

struct HeaderTest : ::testing::Test
{
    // Declared before the header, which is built from it and so has to be destroyed first.
    VeskandAudioProcessor processor;
    Header header { processor };
    HeaderTest() { header.setBounds (24, 24, 1284, 82); }
};
} // namespace

TEST_F (HeaderTest, EveryChildSitsInItsSlotCentredInTheBar)
{
    struct Slot
    {
        const char* what;
        juce::Component* child;
        int x, width;
    };
    // x is relative to the header, so the bar's own offset of 24 does not appear. Neighbours are
    // 12 apart (160 + 44 + 12 = 216), except the meter, which follows the master chip by 8 (1080 +
    // 164 + 8 = 1252).
    const Slot slots[] = {
        { "menu button", &header.getMenuButton(), 160, 44 }, { "navigator", &header.getNavigator(), 216, 420 },
        { "octave", &header.getOctaveChip(), 648, 96 },      { "glide", &header.getGlideChip(), 756, 96 },
        { "legato", &header.getLegatoChip(), 864, 96 },      { "tempo", &header.getTempoChip(), 972, 96 },
        { "master", &header.getMasterChip(), 1080, 164 },    { "meter", &header.getMeter(), 1252, 16 },
    };
    for (const auto& s : slots)
    {
        // Centred vertically: (82 - 44) / 2 = 19.
        EXPECT_EQ (s.child->getBounds(), juce::Rectangle<int> (s.x, 19, s.width, 44)) << s.what;
        EXPECT_TRUE (s.child->isVisible()) << s.what;
    }
    // 1252 + 16 = 1268, which is 1284 - 16.
    EXPECT_EQ (header.getMeter().getRight(), header.getWidth() - 16) << "the meter keeps the logo's inset from the bar's edge";
}

TEST_F (HeaderTest, ChipsReadTheirParametersInTheirOwnWords)
{
    struct Case
    {
        const char* id;
        float value;
        // A callable rather than a string, so that the chip is read after the loop has set the
        // parameter.
        std::function<juce::String()> text;
        juce::String expected;
    };
    const auto minusInfinity = juce::String::fromUTF8 ("\xe2\x88\x92\xe2\x88\x9e dB");
    // -59.5 is above the -60 case yet must read the same, so the switch to the infinity text
    // cannot sit at exactly -60. The tempo shows a decimal only when it has one: 95.5, but 120.
    const Case cases[] = {
        { "outputGain", -60.0f, [this] { return header.getMasterChip().getValueText(); }, minusInfinity },
        { "outputGain", -59.5f, [this] { return header.getMasterChip().getValueText(); }, minusInfinity },
        { "outputGain", -6.0f, [this] { return header.getMasterChip().getValueText(); }, "-6.0 dB" },
        { "outputGain", 0.0f, [this] { return header.getMasterChip().getValueText(); }, "0.0 dB" },
        { "glideTime", 0.25f, [this] { return header.getGlideChip().getValueText(); }, "250 ms" },
        { "lfoSyncBpm", 95.5f, [this] { return header.getTempoChip().getValueText(); }, "95.5" },
        { "lfoSyncBpm", 120.0f, [this] { return header.getTempoChip().getValueText(); }, "120" },
    };
    for (const auto& c : cases)
    {
        setPlain (processor, c.id, c.value);
        // There is no refresh() in between: the chip's text has to follow the parameter without
        // it.
        EXPECT_EQ (c.text(), c.expected) << c.id << " at " << c.value;
    }

    auto* octave = dynamic_cast<juce::AudioParameterChoice*> (processor.apvts.getParameter ("octave"));
    ASSERT_NE (octave, nullptr);
    for (int i = 0; i < octave->choices.size(); ++i)
    {
        // A choice parameter's plain value is its index. The expected name is trimmed, so padding
        // in the choice list must not reach the chip.
        setPlain (processor, "octave", (float) i);
        EXPECT_EQ (header.getOctaveChip().getValueText(), octave->choices[i].trim()) << i;
    }
}

TEST_F (HeaderTest, TheTempoChipFollowsTheBeatSourceWhileSynced)
{
    // Differs from both host tempos below, so the text alone tells which source the chip shows.
    setPlain (processor, "lfoSyncBpm", 97.5f);
    struct Case
    {
        const char* what;
        bool synced;
        float hostTempo; // 0: the host gives none
        juce::String label, tooltip, text;
        bool enabled;
    };
    // Sync decides the label, tooltip and enabled state, while the number also depends on the
    // host. Synced with a host tempo of 0, the chip still says SYNC and stays disabled, but falls
    // back to the parameter's 97.5.
    const Case cases[] = {
        { "free", false, 0.0f, "BPM", "Modulation tempo", "97.5", true },
        { "free, host playing", false, 140.0f, "BPM", "Modulation tempo", "97.5", true },
        { "synced to the host", true, 140.0f, "SYNC", "Host tempo", "140", false },
        { "synced, host tempo below 100", true, 87.5f, "SYNC", "Host tempo", "87.5", false },
        { "synced without a host tempo", true, 0.0f, "SYNC", "Host tempo", "97.5", false },
    };
    for (const auto& c : cases)
    {
        setPlain (processor, "lfo1Sync", c.synced ? 1.0f : 0.0f);
        processor.hostTempoBpm.store (c.hostTempo);
        // Called after both the sync parameter and the host tempo are set, so the chip is brought
        // up to date with the whole case.
        header.refresh();
        auto& chip = header.getTempoChip();
        EXPECT_EQ (chip.getLabel(), c.label) << c.what;
        EXPECT_EQ (chip.getTooltip(), c.tooltip) << c.what;
        EXPECT_EQ (chip.isEnabled(), c.enabled) << c.what;
        EXPECT_EQ (chip.getValueText(), c.text) << c.what;
    }
}

TEST_F (HeaderTest, TheMeterTakesLevelsBelowItsFloorAsTheFloor)
{
    auto& meter = header.getMeter();
    header.setMeterLevel (-300.0f);
    meter.tick();
    EXPECT_FLOAT_EQ (meter.getDisplayedLevel(), -120.0f);
    // Minus infinity is the decibel value of silence; unclamped, it would spoil later arithmetic
    // on the level.
    header.setMeterLevel (-std::numeric_limits<float>::infinity());
    meter.tick();
    EXPECT_FLOAT_EQ (meter.getDisplayedLevel(), -120.0f);
    header.setMeterLevel (-3.0f);
    meter.tick();
    // A single tick covers the whole way from -120 to -3, so a rise is not smoothed.
    EXPECT_FLOAT_EQ (meter.getDisplayedLevel(), -3.0f) << "the meter rises at once";
}

TEST_F (HeaderTest, UnsetCallbacksDoNothingAndSetOnesAreCalled)
{
    // Nothing is assigned to the header's callbacks yet, so the handlers inside the children must
    // cope with empty targets.
    header.getNavigator().onPrevious();
    header.getMenuButton().onClick();
    int prev = 0, next = 0, browse = 0, menu = 0;
    header.onPrevPreset = [&] { ++prev; };
    header.onNextPreset = [&] { ++next; };
    header.onBrowse = [&] { ++browse; };
    header.onMenu = [&] { ++menu; };
    // The callbacks were assigned after the header was built, so its handlers have to look them up
    // at the time of the call.
    header.getNavigator().onPrevious();
    header.getNavigator().onNext();
    header.getNavigator().onBrowse();
    header.getMenuButton().onClick();
    // Separate counters expose crossed wiring: previous leading to onNextPreset would give (0, 2,
    // 1, 1).
    EXPECT_EQ (std::make_tuple (prev, next, browse, menu), std::make_tuple (1, 1, 1, 1));
    EXPECT_EQ (header.getMenuButton().getTitle(), "Workflow & settings");
    EXPECT_EQ (header.getMenuButton().getTooltip(), "Workflow menu");
}

} // namespace header_tests
