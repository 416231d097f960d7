/*
 * Checks how a source chip offers destinations and what a pick from its menu does. The fixture
 * puts three controls in a window and enters them in the window's registry, from which the chip
 * builds a menu together with a list of destinations. A pick comes back as an item id plus that
 * same list, so the tests call the builder and the result handler directly and no menu has to
 * open. Further tests cover activation by key and the colours looked up by source key and by
 * source id.
 */
#include "ui/ThemePalette.h"
#include "ui/matrix/ModSources.h"
#include "ui/matrix/RouteNotice.h"
#include "ui/matrix/RoutingMode.h"
#include "ui/support/MatrixFixture.h"
#include "ui/support/RegistryWindow.h"
#include "ui/widgets/SourceChip.h"
#include "varrin/widgets/Knob.h"
#include "varrin/widgets/ScrubField.h"

#include <functional>

using namespace veskand::ui::matrix;
using veskand::test::RegistryWindow;
using veskand::ui::ThemePalette;
using veskand::ui::widgets::SourceChip;
namespace dest = veskand::test::dest;
namespace src = veskand::test::src;

namespace
{
// One control has a label, one an accessible title and one neither, so each way of naming a menu
// item is met. The registry holds plain pointers to these members.
class AssignMenu : public veskand::test::MatrixFixture
{
protected:
    void SetUp() override
    {
        MatrixFixture::SetUp();
        window.addAndMakeVisible (chip);
        chip.setValueTreeState (&tree());
        for (auto* c : std::initializer_list<juce::Component*> { &titled, &untitled, &field })
            window.addAndMakeVisible (*c);
        titled.setBounds (20, 20, 44, 96);
        untitled.setBounds (80, 20, 44, 96);
        field.setBounds (140, 20, 96, 24);
        titled.setLabel ("CUTOFF");
        field.setAccessibleTitle ("Detune");
        window.registry.knobs = { { &titled, dest::cutoff }, { &untitled, dest::drive } };
        window.registry.scrubFields = { { &field, dest::osc2Detune } };
    }

    struct Item
    {
        int id;
        juce::String text;
        bool header, separator;
    };
    // Copies out the fields the tests compare. The iterator does not go into submenus by default,
    // and next() has to succeed before getItem() may be called.
    static std::vector<Item> itemsOf (const juce::PopupMenu& menu)
    {
        std::vector<Item> items;
        for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
        {
            const auto& i = it.getItem();
            items.push_back ({ i.itemID, i.text, i.isSectionHeader, i.isSeparator });
        }
        return items;
    }

    // Declared first and so destroyed last: the chip and the controls leave the window while it
    // still exists.
    RegistryWindow window;
    SourceChip chip { "lfo1", "LFO 1" };
    varrin::widgets::Knob titled { 0, false, false }, untitled { 0, false, false };
    varrin::widgets::ScrubField field { 2, false };
};
} // namespace

// The eight items are a header, routing mode and a separator, then three destinations with two
// separators between them. The registry was filled with the knobs before the scrub field, yet the
// field comes first in the menu, so the order cannot be that of registration.
TEST_F (AssignMenu, ListsRoutingModeThenTheShownDestinationsCardByCard)
{
    const auto menu = chip.buildAssignMenu();
    const auto items = itemsOf (menu.menu);
    // An assertion that ends the test, because the lines below index up to item 7.
    ASSERT_EQ (items.size(), 8u);
    EXPECT_TRUE (items[0].header);
    EXPECT_EQ (items[0].text, "Assign LFO 1");
    EXPECT_EQ (items[1].id, SourceChip::routingModeItem);
    EXPECT_EQ (items[1].text, juce::String::fromUTF8 ("Routing mode \xe2\x80\x94 click destinations to set depth"));
    // Destination ids count up from 200 and skip the separators: id 200 + n stands for entry n of
    // menu.destinations.
    EXPECT_TRUE (items[2].separator);
    // in the order the pages show the cards (osc link, filter, drive), a separator between cards
    EXPECT_EQ (items[3].id, 200);
    EXPECT_EQ (items[3].text, "Detune");
    EXPECT_TRUE (items[4].separator);
    EXPECT_EQ (items[5].id, 201);
    EXPECT_EQ (items[5].text, "CUTOFF");
    EXPECT_TRUE (items[6].separator);
    EXPECT_EQ (items[7].id, 202);
    EXPECT_EQ (items[7].text, "Destination 2") << "a control without a title is named by its place";
    EXPECT_EQ (menu.destinations, (std::vector<int> { dest::osc2Detune, dest::cutoff, dest::drive }));

    // Item 1 follows the header directly here, so the separator is gone along with the routing
    // mode entry.
    SourceChip macro { "macro1", "M1" };
    window.addAndMakeVisible (macro);
    EXPECT_EQ (itemsOf (macro.buildAssignMenu().menu)[1].id, 200) << "a macro has no routing mode";

    window.registry.knobs.clear();
    window.registry.scrubFields.clear();
    EXPECT_TRUE (itemsOf (chip.buildAssignMenu().menu).empty()) << "nothing to offer: no menu, not even the header";
}

TEST_F (AssignMenu, OffersEachDestinationOnceAndOnlyWhereTheUserSeesIt)
{
    struct Case
    {
        const char* what;
        std::function<void()> change;
        std::vector<int> offered;
    };
    // Both are declared before the cases because the lambdas hold them by reference.
    varrin::widgets::Knob twin { 0, false, false };
    juce::Component page;
    const Case cases[] = {
        { "all three shown", [] {}, { dest::osc2Detune, dest::cutoff, dest::drive } },
        { "a hidden knob", [&] { untitled.setVisible (false); }, { dest::osc2Detune, dest::cutoff } },
        { "a knob on a hidden page", [&]
          {
              // The page is added without being shown, while the knob on it is itself visible and
              // in bounds. Checking only the knob's own visible flag would wrongly offer it.
              window.addChildComponent (page);
              page.setBounds (window.getLocalBounds());
              page.addAndMakeVisible (titled);
          },
          { dest::osc2Detune, dest::drive } },
        { "a knob past the window's edge", [&] { titled.setTopLeftPosition (700, 20); }, { dest::osc2Detune, dest::drive } },
        { "a second knob on a listed destination", [&]
          {
              window.addAndMakeVisible (twin);
              twin.setBounds (300, 20, 44, 96);
              // Two knobs now stand for drive, but the list must name it once.
              window.registry.knobs.push_back ({ &twin, dest::drive });
          },
          { dest::osc2Detune, dest::cutoff, dest::drive } },
    };
    for (const auto& c : cases)
    {
        // Undoes the case before: adding a knob to the window takes it off the hidden page and
        // shows it again, and the bounds bring it back from past the edge. The resize below
        // likewise cuts the registry to the first two knobs.
        for (auto [control, x] : { std::pair<juce::Component*, int> { &titled, 20 }, { &untitled, 80 } })
        {
            window.addAndMakeVisible (*control);
            control->setBounds (x, 20, 44, 96);
        }
        window.registry.knobs.resize (2);
        c.change();
        EXPECT_EQ (chip.buildAssignMenu().destinations, c.offered) << c.what;
    }
}

TEST_F (AssignMenu, APickRoutesOrEntersRoutingModeAndNoRoomIsExplained)
{
    // The list is kept and passed with every pick, since an id means nothing without it: 200 is
    // entry 0, the osc 2 detune.
    const auto destinations = chip.buildAssignMenu().destinations;
    chip.handleAssignMenuResult (200, destinations);
    EXPECT_EQ (findModSlot (processor, src::lfo1, dest::osc2Detune), 1);
    EXPECT_NEAR (depth (1, 1), newRouteDepth, 1e-6f);

    chip.handleAssignMenuResult (SourceChip::routingModeItem, destinations);
    EXPECT_EQ (window.registry.routingSource, src::lfo1);
    EXPECT_TRUE (titled.isRoutingMode());
    // Routing mode belongs to the window's registry, not to the chip, so it has to be ended before
    // the picks that follow.
    cancelRoutingMode (window.registry);

    const auto before = snapshot();
    // With three destinations the valid ids are 200 to 202, so 199 and 203 lie just outside. JUCE
    // reports 0 for a menu closed without a choice.
    for (int id : { 0, 199, 203, 150 })
    {
        SourceChip macro { "macro2", "M2" };
        window.addAndMakeVisible (macro);
        macro.setValueTreeState (&tree());
        macro.handleAssignMenuResult (id, destinations);
        macro.handleAssignMenuResult (200, destinations);
    }
    EXPECT_TRUE (snapshot() == before) << "a macro chip lists destinations but routes none; other ids do nothing";

    fillAllSlots(); // sources 1..8: note random has no slot and none is free
    SourceChip noteRandom { "noteRandom", "NRND" };
    window.addAndMakeVisible (noteRandom);
    noteRandom.setValueTreeState (&tree());
    // Taken after the slots are filled, so the comparison shows only what the refused pick
    // changed.
    const auto full = snapshot();
    noteRandom.handleAssignMenuResult (200, destinations);
    EXPECT_TRUE (snapshot() == full) << "nothing overwritten";
    // The notice is looked up from the fixture's chip although another chip caused it: it can be
    // found from anywhere in the same window.
    ASSERT_NE (findRouteNotice (chip), nullptr);
    EXPECT_EQ (findRouteNotice (chip)->getTitle(), noRoomText (10));
}

TEST_F (AssignMenu, ActivationRunsTheOverrideOrNeedsATree)
{
    int overrides = 0;
    SourceChip loose { "velocity", "Velocity" };
    window.addAndMakeVisible (loose);
    loose.keyPressed (juce::KeyPress (juce::KeyPress::returnKey));
    // dismissAllActiveMenus returns true only if a menu was open, which makes it a test for one.
    EXPECT_FALSE (juce::PopupMenu::dismissAllActiveMenus()) << "no tree, no override: nothing opens";

    loose.setValueTreeState (&tree());
    // With a tree set, the key press could open the real menu; the override runs in its place.
    loose.setAssignMenuOverride ([&] { ++overrides; });
    loose.keyPressed (juce::KeyPress (juce::KeyPress::spaceKey));
    EXPECT_EQ (overrides, 1);
    EXPECT_EQ (window.registry.routingSource, 0);
}

TEST (SourceChipColours, ChipsTakeTheirKeysColourAndFollowTheTheme)
{
    SourceChip chip { "filterEnv", "FENV" };
    // The palette entry is shared by the whole program, so it must be put back. The checks in
    // between are EXPECTs, which do not leave the test early and skip the restore.
    const auto saved = ThemePalette::sourceKey;
    EXPECT_EQ (sourceColourForKey ("filterEnv"), ThemePalette::sourceKey);
    ThemePalette::sourceKey = juce::Colours::orange;
    EXPECT_EQ (sourceColourForKey ("filterEnv"), juce::Colours::orange) << "read at the time of the call";
    ThemePalette::sourceKey = saved;

    struct Case
    {
        juce::String key;
        int id;
        juce::Colour byKey;
    };
    // Keys without a source id, among them the capitalised "Velocity" and the empty key, get id 0
    // and the primary accent.
    for (const auto& c : { Case { "lfo1", 5, ThemePalette::sourceLfo1 }, Case { "beatPhase", 12, ThemePalette::sourceLfo1 },
                           Case { "macro1", 0, ThemePalette::accentPrimary }, Case { "off", 0, ThemePalette::accentPrimary },
                           Case { "Velocity", 0, ThemePalette::accentPrimary }, Case { "", 0, ThemePalette::accentPrimary } })
    {
        EXPECT_EQ (sourceIdForKey (c.key), c.id) << c.key;
        EXPECT_EQ (sourceColourForKey (c.key), c.byKey) << c.key;
    }
    // Looked up by id, the fallback differs: 99 and -1 take the mod ring colour, not the primary
    // accent.
    for (auto [id, colour] : { std::pair { 8, ThemePalette::accentModRing }, { 13, ThemePalette::accentEmber },
                               { 16, ThemePalette::accentLive }, { 99, ThemePalette::accentModRing }, { -1, ThemePalette::accentModRing } })
        EXPECT_EQ (sourceColour (id), colour) << id;
}
