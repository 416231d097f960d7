// The oscillator, link, sub and noise cards in the real editor, in the states that change their
// layout (source chips shown on both oscillator cards, oscillator 2 following, detune in hertz,
// silent sources), walked by the layout audit at every scale.

#include "ui/support/EditorFixture.h"
#include "ui/support/LayoutAudit.h"
#include "ui/matrix/SlotAccess.h"
#include "ui/widgets/OscCard.h"

using namespace veskand;
using namespace veskand::test;

namespace
{
// Numbers passed to routeSourceToDestination as source and destination. They must match the
// processor's own numbering, or the chips below would belong to other controls.
constexpr int sourceVelocity = 1, sourceLfo1 = 5;
constexpr int destOsc1Level = 8, destOsc2Dcw = 5, destOsc2Level = 9;

// Goes depth first through the children in their order and adds to the list it is given. The order
// matters: the test reads cards[0] and cards[1] as oscillators 1 and 2.
void findCards (juce::Component& root, std::vector<ui::widgets::OscCard*>& cards)
{
    for (auto* child : root.getChildren())
    {
        if (auto* card = dynamic_cast<ui::widgets::OscCard*> (child))
            cards.push_back (card);
        findCards (*child, cards);
    }
}
} // namespace

using SoundCardsAudit = EditorFixture;

// The states add up, as nothing is reset between them. The routes of the second state still exist
// in the last one, and oscRelation stays at 2 once "oscillator 2 following" has set it.
TEST_F (SoundCardsAudit, TheCardsAreUsableInEveryStateAtEveryScale)
{
    auto& tree = processor.apvts;
    struct State
    {
        const char* what;
        std::function<void()> apply;
    };
    const State states[] = {
        { "as opened", [] {} },
        { "a modulation chip on both oscillator cards", [&]
          {
              ui::matrix::routeSourceToDestination (processor, sourceLfo1, destOsc1Level);
              ui::matrix::routeSourceToDestination (processor, sourceVelocity, destOsc2Dcw);
              ui::matrix::routeSourceToDestination (processor, sourceVelocity, destOsc2Level);
          } },
        { "oscillator 2 linked for editing", [&] { ui::matrix::setChoiceIndex (tree, "oscRelation", 1); } },
        { "oscillator 2 following", [&] { ui::matrix::setChoiceIndex (tree, "oscRelation", 2); } },
        { "detune in hertz", [&] { ui::matrix::setChoiceIndex (tree, "detuneMode", 1); } },
        { "silent sources", [&]
          {
              ui::matrix::setParameterValue (tree, "subLevel", -120.0f);
              ui::matrix::setParameterValue (tree, "noiseLevel", -90.0f);
          } },
    };

    open();
    editor->setPage (ui::MainPage::Sound);
    std::vector<ui::widgets::OscCard*> cards;
    findCards (*editor, cards);
    ASSERT_EQ (cards.size(), 2u);

    for (const auto& state : states)
    {
        state.apply();
        // Lets pending messages arrive before the cards are ticked by hand, so that the audit sees
        // the new state.
        pumpMessages (60);
        for (auto* card : cards)
            card->tick();
        for (const auto scale : ui::Editor::scaleSteps)
        {
            editor->setDisplayScale (scale);
            editor->tick();
            const LayoutAudit audit (*editor);
            std::string findings;
            for (const auto& line : audit.findings)
                findings += "\n  " + line;
            EXPECT_TRUE (audit.findings.empty()) << state.what << ", scale " << scale << findings;
        }
    }
    // These hold only because the states add up: they show that the chips and the following card
    // were really there during the audits, which would otherwise prove little.
    EXPECT_TRUE (cards[0]->sourceChip().isVisible());
    EXPECT_TRUE (cards[1]->isFollowing());
}
