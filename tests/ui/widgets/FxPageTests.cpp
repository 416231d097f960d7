// The Fx page and its seven effect cards: what each card binds, how its values read, where its
// controls sit, and which knobs take modulation.

#include "processor/VeskandAudioProcessor.h"
#include "ui/support/CardFixture.h"
#include "ui/widgets/FxCards.h"
#include "ui/widgets/FxPage.h"
#include "varrin/widgets/SegmentedControl.h"

#include <gtest/gtest.h>

namespace fx_page_tests
{

using namespace veskand::ui::widgets;

// a component keeps its alpha in eight bits
constexpr float alphaStep = 1.0f / 255.0f;

TEST (FxCardText, ValuesReadAsTheirUnitsSay)
{
    struct Case
    {
        juce::String (*format) (double);
        double value;
        const char* text;
    };
    // The unit switches on the value before rounding: 999.6 Hz stays in Hz, while 100 ms already
    // reads in seconds. hertzAuto goes by magnitude, so -1500 turns to kHz as well. signedDecibels
    // writes no plus sign, unlike the filter card's envelope amount.
    const Case cases[] = {
        { fxText::millisAuto, 99.4, "99 ms" },          { fxText::millisAuto, 100.0, "0.10 s" },
        { fxText::millisAuto, 1250.0, "1.25 s" },       { fxText::hertzAuto, 999.6, "1000 Hz" },
        { fxText::hertzAuto, 1000.0, "1.0 kHz" },       { fxText::hertzAuto, 15000.0, "15.0 kHz" },
        { fxText::hertzAuto, -1500.0, "-1.5 kHz" },     { fxText::signedDecibels, -3.5, "-3.5 dB" },
        { fxText::signedDecibels, 0.0, "0.0 dB" },      { fxText::signedDecibels, 3.5, "3.5 dB" },
        { fxText::percent, 0.5, "50 %" },               { fxText::wholeHertz, 2500.0, "2500 Hz" },
        { fxText::bits, 12.0, "12.0 b" },               { fxText::decibels, -0.3, "-0.3 dB" },
        { fxText::hertzTwoDecimals, 0.6, "0.60 Hz" },   { fxText::wholeMillis, 9.6, "10 ms" },
    };
    for (const auto& c : cases)
        EXPECT_EQ (c.format (c.value), juce::String (c.text)) << c.value;
}

using FxPageTest = veskand::test::CardFixture;

TEST_F (FxPageTest, EveryCardBindsItsEffectsParametersInSignalOrder)
{
    FxPage page (processor);
    page.setSize (1284, 636);
    const auto cards = page.getCards();
    // An assertion rather than an expectation, because the loop below indexes the seven expected
    // rows by card.
    ASSERT_EQ (cards.size(), 7u);

    struct Expected
    {
        const char* title;
        const char* enable;
        std::vector<const char*> knobs;
        std::vector<const char*> fields;
    };
    // The cards are matched by position, so the order of these rows is the order the page must
    // keep. Knobs are looked up by id, whereas a field's place in its list is the index of its
    // dropdown.
    const Expected expected[] = {
        { "MULTIBAND DRIVE", "mbdEnable", { "mbdLowAmount", "mbdMidAmount", "mbdHighAmount", "mbdLowCross", "mbdHighCross", "mbdMix" },
          { "mbdLowMode", "mbdMidMode", "mbdHighMode" } },
        { "MOD FX", "modFxEnable", { "modFxRate", "modFxDepth", "modFxFeedback", "modFxMix" }, { "modFxMode" } },
        { "POST EQ", "postEqEnable", { "postEqTilt", "postEqNotchHz", "postEqNotchDepth" }, {} },
        { "DELAY", "delayEnable", { "delayTimeMs", "delayFeedback", "delayTone", "delayMix" }, { "delayPingPong" } },
        { "REVERB", "reverbEnable", { "reverbPredelayMs", "reverbBandwidth", "reverbDecay", "reverbDamping", "reverbMix" }, {} },
        { "BIT CRUSH", "crushEnable", { "crushBits", "crushRateHz", "crushJitter", "crushMix" }, { "crushDither" } },
        { "LIMITER", "limiterEnable", { "limiterCeilingDb", "limiterReleaseMs" }, {} },
    };
    for (size_t c = 0; c < cards.size(); ++c)
    {
        auto& card = *cards[c];
        const auto& e = expected[c];
        SCOPED_TRACE (e.title);
        ASSERT_NE (card.getEnableChip(), nullptr);
        EXPECT_EQ (card.getEnableChip()->getParameterId(), e.enable);
        // Together with the lookup of each id below, the equal count rules out a knob that is not
        // listed.
        ASSERT_EQ (card.getNumKnobs(), (int) e.knobs.size());
        for (size_t k = 0; k < e.knobs.size(); ++k)
        {
            auto* knob = card.findKnob (e.knobs[k]);
            ASSERT_NE (knob, nullptr) << e.knobs[k];
            // the knob follows its parameter, in the parameter's own units
            auto* p = processor.apvts.getParameter (e.knobs[k]);
            p->setValueNotifyingHost (0.8f);
            // The tolerance is a thousandth of the parameter's top value, so that one check suits
            // ranges from fractions to thousands of Hz. For a top of 1 it is 0.001.
            EXPECT_NEAR (knob->getValue(), p->convertFrom0to1 (0.8f), 1.0e-3 * std::abs (p->convertFrom0to1 (1.0f))) << e.knobs[k];
        }
        ASSERT_EQ (card.getNumFields(), (int) e.fields.size());
        for (size_t f = 0; f < e.fields.size(); ++f)
        {
            // The cast gives null for a missing parameter and for one of another type, so every
            // field listed has to be a choice parameter, the ping-pong and dither switches
            // included.
            auto* choice = dynamic_cast<juce::AudioParameterChoice*> (processor.apvts.getParameter (e.fields[f]));
            ASSERT_NE (choice, nullptr);
            EXPECT_TRUE (card.getDropdown ((int) f).isAttached());
            EXPECT_EQ (card.getDropdown ((int) f).comboBox().getNumItems(), choice->choices.size());
        }
    }
}

TEST_F (FxPageTest, RacksAndCardsFillThePageAndEveryKnobSitsWholeInsideItsCard)
{
    FxPage page (processor);
    page.setSize (1284, 636);
    // The racks keep 12 px from the page's sides and bottom: 1284 - 24 = 1260 and 344 + 280 = 636
    // - 12. Between them lie 344 - 328 = 16 px.
    EXPECT_EQ (page.getVoiceRack().getBounds(), juce::Rectangle<int> (12, 42, 1260, 286));
    EXPECT_EQ (page.getMasterRack().getBounds(), juce::Rectangle<int> (12, 344, 1260, 280));

    const auto cards = page.getCards();
    // A rack's insets take 32 px and each gap between cards 16. The voice rack has 1260 - 32 - 2 x
    // 16 = 1196 for three cards, 398 each with the two odd pixels going to the last; the master
    // rack has 1260 - 32 - 3 x 16 = 1180, exactly 4 x 295.
    const int widths[] = { 398, 398, 400, 295, 295, 295, 295 };
    for (size_t c = 0; c < cards.size(); ++c)
    {
        auto& card = *cards[c];
        EXPECT_EQ (card.getWidth(), widths[c]) << c;
        EXPECT_EQ (card.getHeight(), c < 3 ? 248 : 242) << c;
        // knobs: 44 x 96, 8 apart, centred in the card, below the fields and inside the card
        const auto first = card.getKnob (0).getBounds();
        const auto last = card.getKnob (card.getNumKnobs() - 1).getBounds();
        // An odd remainder cannot be halved, hence the tolerance of 1. Four knobs take 4 x 44 + 3
        // x 8 = 200 of the 263 px inside a master card, which leaves 31 on one side and 32 on the
        // other.
        EXPECT_NEAR (first.getX() - 16, card.getWidth() - 16 - last.getRight(), 1) << c;
        for (int k = 0; k < card.getNumKnobs(); ++k)
        {
            const auto b = card.getKnob (k).getBounds();
            EXPECT_EQ (b.getWidth(), 44);
            EXPECT_EQ (b.getHeight(), 96);
            EXPECT_TRUE (card.getLocalBounds().contains (b)) << c << " knob " << k << " " << b.toString();
            if (k > 0)
                EXPECT_EQ (b.getX() - card.getKnob (k - 1).getRight(), 8);
            for (int f = 0; f < card.getNumFields(); ++f)
                EXPECT_LE (card.getFieldBox (f).getBottom(), b.getY()) << c;
        }
    }
    // the knob row's top: 16 + 38 of title area, then for a card with a field row (or the limiter's
    // empty one) 66 + 12 more; post EQ and reverb start it directly under the title. A master card
    // (242 high) is 2 px short of 132 + 96 and moves its row up by half of that.
    const int knobRowTops[] = { 132, 132, 54, 131, 54, 131, 131 };
    for (size_t c = 0; c < cards.size(); ++c)
        for (int k = 0; k < cards[c]->getNumKnobs(); ++k)
            EXPECT_EQ (cards[c]->getKnob (k).getY(), knobRowTops[c]) << "card " << c << " knob " << k;
    // the multiband drive's three fields are 96 wide, 8 apart, centred
    auto& mbd = *cards[0];
    // A field is as wide as two knobs and their gap, 2 x 44 + 8 = 96. Three fields therefore span
    // 304 px, the same as the six knobs below, and each field stands over a pair of them.
    EXPECT_EQ (mbd.getFieldBox (0).getWidth(), 96);
    EXPECT_EQ (mbd.getFieldBox (1).getX() - mbd.getFieldBox (0).getRight(), 8);
    EXPECT_NEAR (mbd.getFieldBox (0).getX() - 16, mbd.getWidth() - 16 - mbd.getFieldBox (2).getRight(), 1);
}

TEST_F (FxPageTest, OnlyTheFiveDestinationKnobsTakeModulation)
{
    FxPage page (processor);
    // Six knobs are expected to be wired, and all others on the page must be absent from the
    // registry.
    const std::map<juce::String, int> destinations { { "mbdLowAmount", 29 }, { "mbdMidAmount", 30 }, { "mbdHighAmount", 31 },
                                                     { "modFxRate", 32 },    { "modFxDepth", 33 },   { "postEqNotchHz", 34 } };
    std::map<juce::Component*, int> registered;
    // Keyed by component so that each knob can be looked up directly. If a control were registered
    // twice, the later destination would replace the earlier one.
    for (const auto& entry : registry.knobs)
        registered[entry.control.get()] = entry.destination;

    int wired = 0;
    for (auto* card : page.getCards())
        for (int k = 0; k < card->getNumKnobs(); ++k)
        {
            auto& knob = card->getKnob (k);
            const auto it = registered.find (&knob);
            // Finds a knob's expected destination by asking its card for each listed id and
            // comparing addresses. 0 can stand for "none" because the listed destinations start at
            // 29.
            const auto expectedDestination = [&]
            {
                for (const auto& [id, d] : destinations)
                    if (card->findKnob (id) == &knob)
                        return d;
                return 0;
            }();
            if (expectedDestination > 0)
            {
                ++wired;
                // Has to stop the test on failure, since the next line dereferences the iterator.
                ASSERT_NE (it, registered.end()) << knob.getLabel().toStdString();
                EXPECT_EQ (it->second, expectedDestination) << knob.getLabel().toStdString();
            }
            else
                EXPECT_EQ (it, registered.end()) << knob.getLabel().toStdString() << " is no destination";
        }
    // Catches an id in the map that no card has: the loop would never meet it and would pass
    // without checking it.
    EXPECT_EQ (wired, (int) destinations.size());
}

TEST_F (FxPageTest, AnEffectSwitchedOffDimsItsControlsWithoutDisablingThem)
{
    FxPage page (processor);
    // Card 3 is the delay, by the order the binding test fixes.
    auto& delay = *page.getCards()[3];
    auto* enable = processor.apvts.getParameter ("delayEnable");
    // the chip follows its parameter on the message thread: a loaded machine may take a while
    enable->setValueNotifyingHost (1.0f);
    waitFor ([&] { return delay.getEnableChip()->getToggleState(); });
    EXPECT_NEAR (delay.getKnob (0).getAlpha(), 1.0f, alphaStep);

    enable->setValueNotifyingHost (0.0f);
    waitFor ([&] { return ! delay.getEnableChip()->getToggleState(); });
    EXPECT_FALSE (delay.getEnableChip()->getToggleState());
    for (int k = 0; k < delay.getNumKnobs(); ++k)
    {
        // Half of 255 is no whole number, so the stored alpha is 127 or 128 out of 255, either of
        // them within one step of 0.5.
        EXPECT_NEAR (delay.getKnob (k).getAlpha(), 0.5f, alphaStep);
        EXPECT_TRUE (delay.getKnob (k).isEnabled());
    }
    // The dropdown's box dims along with the knobs.
    EXPECT_NEAR (delay.getFieldBox (0).getAlpha(), 0.5f, alphaStep);
}

TEST (FxRackSection, ARackNarrowerThanItsInsetsLaysEverythingOutAtZeroWidth)
{
    juce::Component a, b;
    FxRackSection rack ("VOICE");
    // The rack gets plain pointers to cards it does not own; here they are locals of the test.
    rack.setCards ({ &a, &b });
    // The insets alone need 32 px, so 20 would leave -12 for the cards. The width has to be held
    // at 0 for the cards and the title alike.
    rack.setBounds (0, 0, 20, 100);
    EXPECT_EQ (a.getWidth(), 0);
    EXPECT_EQ (b.getWidth(), 0);
    EXPECT_EQ (rack.getTitleLabel().getWidth(), 0);
    // Takes the cards out again while both are still alive, which also runs the empty list through
    // setCards().
    rack.setCards ({});
}

} // namespace fx_page_tests
