// The assign menu of the real editor's source chips on every page: each item names its control by
// card and control, no two alike, and each control it offers is one the user sees in the editor.

#include "tests/ui/support/EditorFixture.h"
#include "ui/StatusFooter.h"
#include "ui/matrix/DestinationNames.h"
#include "ui/matrix/TargetRegistry.h"
#include "ui/widgets/SourceChip.h"

#include <map>
#include <set>

using namespace veskand;
using ui::MainPage;

namespace
{
// The names of the destination items, in menu order.
juce::StringArray destinationItems (const juce::PopupMenu& menu)
{
    juce::StringArray names;
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
        if (const auto& item = it.getItem(); item.itemID >= ui::widgets::SourceChip::firstDestinationItem)
            names.add (item.text);
    return names;
}

// Whether the user sees the control in the editor: it and every parent up to the editor visible,
// and all of it inside the editor's window.
bool seenInEditor (juce::Component& control, juce::Component& editor)
{
    for (auto* c = &control; c != &editor; c = c->getParentComponent())
        if (c == nullptr || ! c->isVisible())
            return false;
    return editor.getLocalBounds().toFloat().expanded (0.5f).contains (editor.getLocalArea (&control, control.getLocalBounds().toFloat()));
}
} // namespace

using AssignMenuOfTheEditor = test::EditorFixture;

TEST_F (AssignMenuOfTheEditor, NamesEveryShownDestinationOnceByCardAndControl)
{
    auto& e = open();
    e.setVisible (true);
    auto& chip = e.getFooter().getSourceChip (0); // LFO 1
    auto& registry = ui::matrix::TargetRegistry::forComponent (chip);

    // a page with more than one envelope, both oscillators and both kinds of control
    struct Page
    {
        MainPage page;
        std::vector<const char*> offered, notOffered;
    };
    const Page pages[] = {
        { MainPage::Sound,
          { "Amp env attack", "Filter env attack", "Osc 1 DCW attack", "Osc 2 level", "Osc 1 level", "Osc 1 semitone",
            "Filter cutoff", "Drive amount", "LFO rate", "Osc link detune", "Sub level", "Noise level" },
          { "Drive feedback", "Filter phase depth", "Filter phase mix", "Mod FX rate" } },
        { MainPage::Fx, { "Multiband low drive", "Mod FX rate", "Mod FX depth", "Post EQ notch" }, { "Filter cutoff" } },
        { MainPage::Pattern, {}, { "Filter cutoff", "Mod FX rate" } },
    };
    for (const auto& p : pages)
    {
        e.setPage (p.page);
        e.tick();
        const auto assign = chip.buildAssignMenu();
        const auto names = destinationItems (assign.menu);
        SCOPED_TRACE ("page " + juce::String ((int) p.page));
        ASSERT_EQ (names.size(), (int) assign.destinations.size());

        std::set<juce::String> seen;
        for (int i = 0; i < names.size(); ++i)
        {
            EXPECT_TRUE (seen.insert (names[i]).second) << names[i] << " twice";
            EXPECT_FALSE (names[i].startsWith ("Destination")) << "an unnamed control for destination " << assign.destinations[(size_t) i];
            // the control behind the item: registered for that destination and seen in the editor
            bool found = false;
            const auto look = [&] (juce::Component& c, int d) { found = found || (d == assign.destinations[(size_t) i] && c.getTitle() == names[i] && seenInEditor (c, e)); };
            registry.forEachLiveKnob (look);
            registry.forEachLiveScrubField (look);
            EXPECT_TRUE (found) << names[i] << ": no control of that name the user sees";
        }
        for (const auto* name : p.offered)
            EXPECT_TRUE (names.contains (name)) << name;
        for (const auto* name : p.notOffered)
            EXPECT_FALSE (names.contains (name)) << name;
    }
}

TEST (DestinationNames, EachDestinationHasANameOfItsOwnButTheDetuneKnobsTwoUnits)
{
    std::map<juce::String, std::vector<int>> byName;
    for (const auto& row : ui::matrix::destinationNames())
    {
        const auto name = ui::matrix::destinationTitle (row.destination);
        EXPECT_TRUE (name.startsWith (row.card)) << name;
        EXPECT_EQ (name.substring (0, 1), name.substring (0, 1).toUpperCase()) << name << ": sentence case";
        byName[name].push_back (row.destination);
    }
    for (const auto& [name, destinations] : byName)
        if (name != "Osc link detune")
            EXPECT_EQ (destinations.size(), 1u) << name;
    EXPECT_EQ (byName["Osc link detune"], (std::vector<int> { 10, 11 })) << "one knob, bound to cents or hertz";
    EXPECT_TRUE (ui::matrix::destinationTitle (0).isEmpty());
    EXPECT_TRUE (ui::matrix::destinationTitle (51).isEmpty()) << "macro 1 is no control";
}
