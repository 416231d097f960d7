// The Matrix page and its routing rows: what each row shows of its slot, what its controls write
// (each write one host gesture), where the controls sit, the active count, the inspector, and that
// every factory sound shows on the page as the state holds it.

#include "processor/presets/Catalogue.h"
#include "support/GestureLog.h"
#include "ui/matrix/ModSources.h"
#include "ui/matrix/TargetRegistry.h"
#include "ui/support/MatrixFixture.h"
#include "ui/support/MessageLoop.h"
#include "ui/widgets/MatrixPage.h"
#include "varrin/apvts/ChoiceMenu.h"
#include "varrin/widgets/Knob.h"

namespace matrix_page_tests
{

using namespace veskand::ui::widgets;
using namespace veskand::ui::matrix;
using veskand::test::GestureLog;
namespace dest = veskand::test::dest;
namespace src = veskand::test::src;

// a component keeps its alpha in eight bits
constexpr float alphaStep = 1.0f / 255.0f;

namespace
{
// Runs the message loop for a fixed time so that updates posted to it reach the page. It waits for
// no particular result; where the delay can vary, the tests wait on a condition instead.
void pump (int ms = 60) { juce::MessageManager::getInstance()->runDispatchLoopUntil (ms); }

// Gives each test a target registry of its own, and two descriptions of a slot in one format:
// shown() reads the row's controls and held() the parameters, so a single string comparison covers
// source, destination, depth, mode and curve.
class MatrixPageTest : public veskand::test::MatrixFixture
{
protected:
    TargetRegistry registry;

    void SetUp() override
    {
        MatrixFixture::SetUp();
        // The base fixture is set up first; the registry is then current before a test builds its
        // page.
        TargetRegistry::makeCurrent (&registry);
    }
    // The current registry is a plain pointer to a member of this fixture, so it is taken back
    // before that member is destroyed.
    void TearDown() override { TargetRegistry::makeCurrent (nullptr); }

    std::unique_ptr<MatrixPage> makePage()
    {
        auto page = std::make_unique<MatrixPage> (processor);
        page->setSize (1284, 636);
        return page;
    }

    // What a row shows of its slot, as the slot's parameters would say it.
    static juce::String shown (RoutingRow& row)
    {
        juce::String s;
        // A combo box keeps id 0 for "nothing selected", so its ids run one above the destination
        // numbers. The depth is compared in whole thousandths, 0.35 as 350, which keeps float
        // noise out of the strings.
        s << row.getSourceChip().getDragKey() << " -> " << row.getDestination().comboBox().getSelectedId() - 1 << " at "
          << juce::roundToInt (row.getDepthBar().getValue() * 1000.0f);
        // A missing control, no lit cell or two lit cells each change the string, so it no longer
        // equals the one from held().
        if (auto* mode = row.getModeControl())
            for (int c = 0; c < mode->getNumCells(); ++c)
                if (mode->getCell (c).getToggleState())
                    s << " mode " << c;
        if (auto* curve = row.getCurveControl())
            for (int c = 0; c < curve->getNumCells(); ++c)
                if (curve->getCell (c).getToggleState())
                    s << " curve " << c;
        return s;
    }

    // The count follows the parameters through an async listener: on a loaded machine its update
    // can take longer than one short pump, so wait for it rather than for a fixed time.
    static void expectActiveCount (MatrixPage& page, const juce::String& text)
    {
        veskand::test::pumpUntil ([&] { return page.getActiveCountText() == text; });
        // Repeats the comparison after the wait so that a timeout is reported with the text the
        // page really had.
        EXPECT_EQ (page.getActiveCountText(), text);
    }

    juce::String held (int slot)
    {
        juce::String s;
        // The sign is dropped because the row shows a depth as its magnitude: -0.4 becomes 400 on
        // both sides. The wording and order must stay the same as in shown().
        s << ModSourceIds[source (slot)] << " -> " << destination (slot, 1) << " at " << juce::roundToInt (std::abs (depth (slot, 1)) * 1000.0f)
          << " mode " << mode (slot) << " curve " << curve (slot);
        return s;
    }
};
} // namespace

// Works on the layout function alone, without a page, at two widths that need a second line and
// two that do not.
TEST_F (MatrixPageTest, RowsLayOutSoEveryControlCanBeUsedAtTheirWidths)
{
    struct Case
    {
        int width;
        bool twoLines;
    };
    // 624 is a column of the page at its normal size: the row's columns side by side would leave
    // the depth bar no width there, so mode and curve go under source and destination
    for (const auto c : { Case { 624, true }, Case { 704, true }, Case { 900, false }, Case { 1260, false } })
    {
        const auto l = RoutingRow::layoutFor ({ 0, 0, c.width, RoutingRow::rowHeight });
        // Adds the width to each failure message below, as the checks are the same for all four.
        SCOPED_TRACE (c.width);
        EXPECT_EQ (l.twoLines, c.twoLines);
        EXPECT_GE (l.depth.getWidth(), RoutingRow::fullDepthWidth);
        EXPECT_TRUE (l.depthShowsValueText);
        // The value text takes its share out of the depth bar's own width; the track gets the
        // rest.
        EXPECT_EQ (l.depthTrackWidth, l.depth.getWidth() - RoutingRow::depthTextWidth);
        const juce::Rectangle<int> parts[] = { l.source, l.destination, l.depth, l.mode, l.curve, l.clear };
        for (size_t i = 0; i < std::size (parts); ++i)
        {
            EXPECT_GE (parts[i].getHeight(), 30) << i;
            EXPECT_TRUE (juce::Rectangle<int> (0, 0, c.width, RoutingRow::rowHeight).contains (parts[i])) << i;
            // Starting at i + 1 compares each pair once and no part with itself: 15 pairs for six
            // parts.
            for (size_t j = i + 1; j < std::size (parts); ++j)
                EXPECT_FALSE (parts[i].intersects (parts[j])) << i << " and " << j;
        }
        // These four widths are the same in both arrangements, so extra room goes to the depth
        // bar.
        EXPECT_EQ (l.source.getWidth(), RoutingRow::sourceWidth);
        EXPECT_EQ (l.destination.getWidth(), RoutingRow::destinationWidth);
        EXPECT_EQ (l.mode.getWidth(), RoutingRow::modeWidth);
        EXPECT_EQ (l.curve.getWidth(), RoutingRow::curveWidth);
    }
}

// Pins the page's grid at its normal size: rows 0 to 3 go down the left column and 4 to 7 down the
// right.
TEST_F (MatrixPageTest, ThePageKeepsItsTwoColumnsOfRowsAndGivesTheInspectorRoomForItsValues)
{
    auto page = makePage();
    // Rows are 88 high and start 96 apart, so row 3 is at 94 + 3 x 96 = 382. The right column
    // begins at 12 + 624 + 12 = 648.
    EXPECT_EQ (page->getRow (0).getBounds(), juce::Rectangle<int> (12, 94, 624, 88));
    EXPECT_EQ (page->getRow (3).getBounds(), juce::Rectangle<int> (12, 382, 624, 88));
    EXPECT_EQ (page->getRow (4).getBounds(), juce::Rectangle<int> (648, 94, 624, 88));
    EXPECT_EQ (page->getRow (7).getBounds(), juce::Rectangle<int> (648, 382, 624, 88));
    // Row 3 ends at 470, so the inspector starts 16 px below it, and 486 + 138 = 624 leaves 12 px
    // at the bottom.
    EXPECT_EQ (page->getInspector().getBounds(), juce::Rectangle<int> (12, 486, 1260, 138));
    const auto shown = page->getInspector().shown();
    // The rows must have their full height; an inspector that is too low would show up here as a
    // cut row.
    EXPECT_EQ (shown.routeRow.getHeight(), MatrixSlotInspector::routeHeight);
    EXPECT_EQ (shown.valueRow.getHeight(), MatrixSlotInspector::valueHeight) << "DEPTH, MODE and CURVE must be visible";
}

TEST_F (MatrixPageTest, TheActiveCountFollowsTheSourcesWhoeverSetsThem)
{
    auto page = makePage();
    EXPECT_EQ (page->getActiveCountText(), "0 / 8 ACTIVE");
    // Written to the parameters, not through the page. The slot gets a source but no destination,
    // and still counts as active.
    setSlot (5, src::velocity); // as host automation would
    expectActiveCount (*page, "1 / 8 ACTIVE");
    fillAllSlots();
    expectActiveCount (*page, "8 / 8 ACTIVE");
    // Source 0 is "off", which alone takes a slot out of the count.
    setPlain (modSourceId (2), 0.0f);
    expectActiveCount (*page, "7 / 8 ACTIVE");
}

TEST_F (MatrixPageTest, TheInspectorShowsTheHoveredSlotAsItsParametersSayIt)
{
    auto page = makePage();
    auto& inspector = page->getInspector();
    // shown() gives a snapshot, so it is taken again further down once the slot has changed.
    auto s = inspector.shown();
    EXPECT_EQ (inspector.getSelectedSlot(), 1);
    EXPECT_FALSE (s.routed);
    EXPECT_EQ (s.route, "NO ROUTE SELECTED");
    // With nothing routed the three values hold dashes only; joined, they make six.
    EXPECT_EQ (s.depth + s.mode + s.curve, "------");

    setSlot (3, src::lfo1, { { dest::cutoff, -0.35f } });
    setPlain (matrixModeId (3), 2.0f);
    // a focus without a destination only selects the slot
    int focused = 0;
    registry.onDestinationFocus = [&] (int d) { focused = d; };
    // Slots count from 1 here, as in the parameter ids, whereas getRow counts from 0.
    page->focusRoute (3, 0);
    EXPECT_EQ (inspector.getSelectedSlot(), 3);
    EXPECT_EQ (focused, 0);
    s = inspector.shown();
    EXPECT_TRUE (s.routed);
    EXPECT_EQ (s.route, "lfo 1 -> cutoff");
    EXPECT_EQ (s.depth, "35%") << "a depth shows as its magnitude";
    // Mode 2, set above, reads as "bidir". The curve was not touched and reads as the default
    // "lin".
    EXPECT_EQ (s.mode, "bidir");
    EXPECT_EQ (s.curve, "lin");
}

TEST_F (MatrixPageTest, HoveringARowWithADestinationPulsesItsKnobsAndTellsTheEditor)
{
    auto page = makePage();
    varrin::widgets::Knob cutoffKnob, driveKnob;
    // Two knobs with different destinations are registered, so the checks can tell a pulse for the
    // right one from a pulse for all.
    registry.knobs.push_back ({ &cutoffKnob, dest::cutoff });
    registry.knobs.push_back ({ &driveKnob, dest::drive });
    int focused = 0;
    registry.onDestinationFocus = [&] (int d) { focused = d; };

    setSlot (6, src::key, { { dest::cutoff, 0.5f } });
    // Called directly in place of a real mouse hover. One call has three effects: it selects the
    // slot, pulses the matching knob and passes the destination to the callback.
    page->focusRoute (6, dest::cutoff);
    EXPECT_EQ (page->getInspector().getSelectedSlot(), 6);
    EXPECT_TRUE (cutoffKnob.isPulseActive());
    EXPECT_FALSE (driveKnob.isPulseActive());
    EXPECT_EQ (focused, dest::cutoff);
}

TEST_F (MatrixPageTest, ARowLooksRoutedOnlyWhileItsSlotHasASource)
{
    auto page = makePage();
    // Row 1 is slot 2, the one that gets its source below.
    auto& row = page->getRow (1);
    EXPECT_FALSE (row.isRouted());
    EXPECT_EQ (row.getSourceChip().getDragKey(), "off");
    EXPECT_FALSE (row.getDepthBar().isVisible());
    // Without a source the depth bar is hidden, but the destination, mode and clear controls are
    // only dimmed and keep their places.
    EXPECT_NEAR (row.getDestination().getAlpha(), 0.68f, alphaStep);
    EXPECT_NEAR (row.getModeControl()->getAlpha(), 0.56f, alphaStep);
    EXPECT_NEAR (row.getClearButton().getAlpha(), 0.46f, alphaStep);
    EXPECT_FALSE (row.getSourceChip().isDraggable());

    setSlot (2, src::aftertouch, { { dest::drive, -0.4f } });
    // The row follows the parameters through the message loop, so it is given time to run before
    // the new look is read.
    pump();
    EXPECT_TRUE (row.isRouted());
    EXPECT_EQ (row.getSourceChip().getDragKey(), "aftertouch");
    EXPECT_EQ (row.getSourceChip().getDisplayName(), "AT");
    EXPECT_TRUE (row.getDepthBar().isVisible());
    EXPECT_FLOAT_EQ (row.getDepthBar().getValue(), 0.4f) << "a negative depth shows as its magnitude";
    EXPECT_NEAR (row.getDestination().getAlpha(), 1.0f, alphaStep);
    // Even on a routed row the clear button stays a little fainter than the rest.
    EXPECT_NEAR (row.getClearButton().getAlpha(), 0.88f, alphaStep);
    EXPECT_EQ (row.getSourceColour(), sourceColourForKey ("aftertouch"));
}

// Calls the callbacks that a drag on the bar would call, in their order: start, two values, end.
TEST_F (MatrixPageTest, TheDepthBarWritesOnlyItsSlotsFirstDepthInOneGesture)
{
    auto page = makePage();
    // The second target is there to show that the bar leaves it alone: its 0.2 must still be there
    // at the end.
    setSlot (4, src::lfo1, { { dest::cutoff, -0.4f }, { dest::drive, 0.2f } });
    pump();
    auto& bar = page->getRow (3).getDepthBar();

    // Starts after the slot is set up, so the setup's writes do not appear among the bar's.
    GestureLog log (processor);
    bar.onGestureStart();
    bar.onValueChange (-0.25f);
    bar.onValueChange (0.6f);
    bar.onGestureEnd();
    // Two values were sent, but both go to one parameter inside one begin and end.
    EXPECT_EQ (log.writtenIds(), juce::StringArray { "mod4Target1Depth" });
    EXPECT_EQ (log.count ("mod4Target1Depth", GestureLog::Kind::begin), 1);
    EXPECT_TRUE (log.pairingFaults().empty()) << log.pairingFaults().front();
    // The last value wins and is written with its own sign: the slot held -0.4 and ends at +0.6.
    EXPECT_NEAR (depth (4, 1), 0.6f, 1.0e-4f);
    EXPECT_NEAR (depth (4, 2), 0.2f, 1.0e-4f);
}

TEST_F (MatrixPageTest, ADepthDragOpenWhenThePageGoesIsClosed)
{
    auto page = makePage();
    setSlot (1, src::lfo1, { { dest::cutoff, 0.4f } });
    GestureLog log (processor);
    // The gesture is begun and a value is sent, but onGestureEnd is deliberately not called.
    page->getRow (0).getDepthBar().onGestureStart();
    page->getRow (0).getDepthBar().onValueChange (0.5f);
    // Destroying the page in the middle of the drag has to send the missing end; otherwise the
    // host would go on treating the parameter as held.
    page.reset();
    EXPECT_TRUE (log.pairingFaults().empty()) << log.pairingFaults().front();
}

TEST_F (MatrixPageTest, ClearFreesTheSlotSoTheNextSourceBringsBackNothingHidden)
{
    auto page = makePage();
    setSlot (3, src::velocity, { { dest::cutoff, 0.5f }, { dest::drive, 0.3f }, { dest::amp, -0.2f } });
    setPlain (matrixModeId (3), 3.0f);
    pump();
    // The row shows the first target only. The other two, drive and amp, are what a clear could
    // leave behind unseen.
    EXPECT_EQ (page->getRow (2).countOtherTargets(), 2);

    GestureLog log (processor);
    page->getRow (2).clearSlot();
    EXPECT_TRUE (log.pairingFaults().empty()) << log.pairingFaults().front();
    for (const auto& id : log.writtenIds())
        EXPECT_EQ (log.count (id, GestureLog::Kind::begin), 1) << id << " is written in a gesture of its own";
    // The source is written first, so the slot is already off while its depths and destinations
    // change.
    EXPECT_EQ (log.writtenIds()[0], "mod3Source");
    EXPECT_EQ (log.writtenIds()[1], "mod3Target1Depth");
    EXPECT_EQ (source (3), 0);
    EXPECT_EQ (depth (3, 1), 0.0f);
    EXPECT_EQ (destination (3, 1), dest::cutoff) << "the first destination stays for the next source";
    // Targets 2 to 8 lose both destination and depth. If a destination stayed, the next source put
    // into this slot would be joined to a target that the row does not show.
    for (int j = 2; j <= 8; ++j)
    {
        EXPECT_EQ (destination (3, j), 0) << j;
        EXPECT_EQ (depth (3, j), 0.0f) << j;
    }
    // Slots count from 1, so 0 means that no slot routes velocity to drive any more.
    EXPECT_EQ (findModSlot (processor, src::velocity, dest::drive), 0);
    expectActiveCount (*page, "0 / 8 ACTIVE");
    EXPECT_EQ (page->getRow (2).countOtherTargets(), 0);
}

TEST_F (MatrixPageTest, TheSourceMenuOffersTheSeventeenSourcesByTheirShortNames)
{
    auto page = makePage();
    setSlot (7, src::filterEnv);
    juce::PopupMenu menu;
    // The menu is built from the parameter and the label list, without the row, so the tick shows
    // the parameter's own value.
    varrin::apvts::populateChoiceMenu (menu, tree(), modSourceId (7), ModSourceShortLabels);
    juce::StringArray items;
    juce::String ticked;
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
    {
        items.add (it.getItem().text);
        if (it.getItem().isTicked)
            ticked = it.getItem().text;
    }
    // The whole list is compared, order included, because an item's position has to match the
    // choice it stands for.
    EXPECT_EQ (items, ModSourceShortLabels);
    EXPECT_EQ (ticked, "FENV");
}

// Loads the sounds one after another into the same page, so anything a row kept from the sound
// before would show as a difference.
TEST_F (MatrixPageTest, EveryFactorySoundShowsOnThePageAsTheStateHoldsItInSlotOrder)
{
    auto page = makePage();
    const auto catalogue = veskand::presets::Catalogue::loadEmbedded();
    const auto entries = catalogue.getAllEntries();
    // With an empty catalogue the loop would check nothing and the test would still pass.
    ASSERT_FALSE (entries.empty());
    for (const auto* entry : entries)
    {
        auto xml = veskand::presets::loadResourceXml (entry->xml);
        // Stops on a sound that does not load, since the tree is dereferenced on the next line.
        ASSERT_NE (xml, nullptr) << entry->xml;
        processor.applyPresetTree (*xml);
        // the page follows the state on the message thread: a loaded machine may take a while
        veskand::test::pumpUntil ([&]
                                  {
                                      int inUse = 0;
                                      for (int slot = 1; slot <= 8; ++slot)
                                      {
                                          // Gives up on the first row that has not caught up; the
                                          // condition is simply asked again until it holds or the
                                          // 2000 ms are over.
                                          if (shown (page->getRow (slot - 1)) != held (slot))
                                              return false;
                                          inUse += source (slot) > 0 ? 1 : 0;
                                      }
                                      // The count is updated apart from the rows, so the wait
                                      // covers it too.
                                      return page->getActiveCountText() == juce::String (inUse) + " / 8 ACTIVE";
                                  },
                                  2000);
        int used = 0;
        for (int slot = 1; slot <= 8; ++slot)
        {
            // Compares again after the wait, so that a failure names the sound and the slot
            // instead of only running out of time.
            EXPECT_EQ (shown (page->getRow (slot - 1)), held (slot)) << entry->xml << " slot " << slot;
            used += source (slot) > 0 ? 1 : 0;
        }
        EXPECT_EQ (page->getActiveCountText(), juce::String (used) + " / 8 ACTIVE") << entry->xml;
    }
}

TEST_F (MatrixPageTest, AFactorySoundWithEverySlotInUseShowsItsEightRoutesInSlotOrder)
{
    // No factory sound uses all eight slots yet: one that uses three gets five more routes in the
    // preset tree it is loaded from, so the whole matrix comes in through a preset load.
    auto xml = veskand::presets::loadResourceXml ("lead_sync.xml");
    ASSERT_NE (xml, nullptr);
    // Changes the PARAM with this id if the tree has one and adds it otherwise, returning at the
    // first match, so no id gets a second entry from here.
    const auto setIn = [&xml] (const juce::String& id, float value)
    {
        for (auto* param : xml->getChildWithTagNameIterator ("PARAM"))
            if (param->getStringAttribute ("id") == id)
            {
                param->setAttribute ("value", value);
                return;
            }
        auto* param = xml->createNewChildElement ("PARAM");
        param->setAttribute ("id", id);
        param->setAttribute ("value", value);
    };
    // The two lists belong together by position, one pair for each free slot, taken in slot order
    // through next.
    const int sources[] = { src::velocity, src::key, src::aftertouch, 11, src::dcw1 };
    const int destinations[] = { dest::amp, dest::cutoff, 28, 23, 4 };
    int next = 0;
    for (int slot = 1; slot <= 8; ++slot)
    {
        bool used = false;
        // A slot is in use if its source is stored with a value above 0; one with no such entry in
        // the tree counts as free.
        for (auto* param : xml->getChildWithTagNameIterator ("PARAM"))
            used = used || (param->getStringAttribute ("id") == modSourceId (slot) && param->getDoubleAttribute ("value") > 0.0);
        if (used)
            continue;
        setIn (modSourceId (slot), (float) sources[next]);
        setIn (modTargetDestId (slot, 1), (float) destinations[next]);
        // The five depths are -0.1 to -0.5, so each added route also shows that a negative depth
        // appears as its magnitude. Modes run 0, 1, 2, 3, 0 and curves 0, 1, 0, 1, 0.
        setIn (modTargetDepthId (slot, 1), -0.1f * (float) (next + 1));
        setIn (matrixModeId (slot), (float) (next % 4));
        setIn (matrixCurveId (slot), (float) (next % 2));
        ++next;
    }
    // Five added to three already in use makes eight; any other number means the preset no longer
    // fits the lists above.
    ASSERT_EQ (next, 5);

    // The page is built before the preset goes in, so its rows have to follow the load and cannot
    // simply read the finished state when they are made.
    auto page = makePage();
    processor.applyPresetTree (*xml);
    expectActiveCount (*page, "8 / 8 ACTIVE");
    for (int slot = 1; slot <= 8; ++slot)
    {
        EXPECT_GT (source (slot), 0) << slot;
        // Each row must match its own slot number, so routes that all arrived but in another order
        // would fail.
        EXPECT_EQ (shown (page->getRow (slot - 1)), held (slot)) << "slot " << slot;
    }
    EXPECT_EQ (page->getRow (1).countOtherTargets(), 0);
}

} // namespace matrix_page_tests
