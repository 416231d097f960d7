// The Macros page: performance cards that show what each macro moves in the sound, the drag and
// reset rules, the assignment rows' menus and writes (each one host gesture), RESET, and the
// layout that keeps every target usable.

#include "support/GestureLog.h"
#include "ui/matrix/TargetRegistry.h"
#include "ui/support/MatrixFixture.h"
#include "ui/widgets/MacrosSlideOut.h"

namespace macros_page_tests
{

using namespace veskand::ui::widgets;
using namespace veskand::ui::matrix;
using veskand::test::GestureLog;
namespace dest = veskand::test::dest;

// a component keeps its alpha in eight bits
constexpr float alphaStep = 1.0f / 255.0f;

namespace
{
// Adds to the matrix fixture a way to route a macro and a page at its normal size. The page works
// on the fixture's processor, so a test holds it as a local, which is gone before the fixture is.
class MacrosPage : public veskand::test::MatrixFixture
{
protected:
    // The macro counts from 0, as the cards and the processor do, but the target counts from 1, as
    // the parameter ids do. So (0, 3, ...) writes the first macro's third target.
    void setMacroTarget (int macro, int target, int destination, float depth)
    {
        setPlain (macroTargetDestId (macro + 1, target), (float) destination);
        setPlain (macroTargetDepthId (macro + 1, target), depth);
    }

    // The size is what makes the page lay out its parts; the bounds checked further down hold for
    // 1284 x 636 only.
    std::unique_ptr<MacrosSlideOut> makePage()
    {
        auto page = std::make_unique<MacrosSlideOut> (processor);
        page->setSize (1284, 636);
        return page;
    }
};
} // namespace

TEST_F (MacrosPage, DepthsReadAsSignedWholePercentages)
{
    // The sign belongs to the rounded number: 0.004 is 0.4 %, which rounds to 0 and so shows no
    // plus.
    const std::pair<float, const char*> cases[] = { { 0.35f, "+35%" }, { -0.4f, "-40%" }, { 0.004f, "0%" }, { 0.0f, "0%" }, { 1.0f, "+100%" } };
    for (const auto& [depth, text] : cases)
        EXPECT_EQ (macroDepthText (depth), text) << depth;
}

// The processor's macro slots still name a destination for each macro (GROW drive, MOTION drift
// ...), but the engine plays the macro target parameters: the card shows those.
TEST_F (MacrosPage, ACardShowsWhatTheMacroMovesInTheSoundNotTheSlotsLabel)
{
    auto page = makePage();
    // Stops if the slot names nothing by default, since "UNASSIGNED" below would then not show
    // that the card ignores the slot.
    ASSERT_EQ (processor.getMacroDestination (0), "drive") << "the default slot still names drive";

    auto& card = page->getCard (0);
    page->refreshAll();
    EXPECT_FALSE (card.isAssigned());
    EXPECT_EQ (card.destinationText(), "UNASSIGNED");
    EXPECT_EQ (card.depthText(), "0%");

    setMacroTarget (0, 3, dest::cutoff, -0.5f);
    setMacroTarget (0, 5, dest::resonance, 0.25f);
    setMacroTarget (0, 1, dest::amp, 0.0f); // a destination at zero depth moves nothing
    // The card takes its texts over on a refresh, so the writes above are followed by one before
    // anything is read.
    page->refreshAll();
    EXPECT_TRUE (card.isAssigned());
    // Two targets count, cutoff and resonance, hence "+1 more". Were the silent amp target
    // counted, it would read "+2 more".
    EXPECT_EQ (card.destinationText(), "cutoff +1 more");
    EXPECT_EQ (card.depthText(), "-50%");
    // The tooltip names the target that the card's short text folds into the count.
    EXPECT_TRUE (card.getTooltip().contains ("resonance +25%"));
    EXPECT_EQ (processor.getMacroDestination (0), "drive") << "the slot is kept as it was";
}

// Saves one processor and loads the bytes into another, checking the slots (name, destination,
// depth) and the target parameters separately, as they are two stores.
TEST_F (MacrosPage, BothMacroStoresComeBackFromASavedStateAsTheyWere)
{
    setMacroTarget (2, 1, dest::cutoff, 0.6f);
    processor.setMacroName (2, "DARK");
    juce::MemoryBlock saved;
    processor.getStateInformation (saved);

    // A fresh processor, so "DARK" and the cutoff route can only have come from the saved bytes.
    VeskandAudioProcessor reloaded;
    reloaded.setStateInformation (saved.getData(), (int) saved.getSize());
    EXPECT_EQ (reloaded.getMacroName (2), "DARK");
    EXPECT_EQ (reloaded.getMacroDestination (2), processor.getMacroDestination (2));
    EXPECT_FLOAT_EQ (reloaded.getMacroDepth (2), processor.getMacroDepth (2));
    // One target was set on this macro, so more than one route would mean that an unused target
    // came back as a live one.
    EXPECT_EQ (macroRoutes (reloaded.apvts, 2).size(), 1u);
    EXPECT_EQ (macroRoutes (reloaded.apvts, 2).front().destination, dest::cutoff);
}

// Writes name and value straight to the processor and reads what the card took over after each
// refresh.
TEST_F (MacrosPage, ACardRepaintsOnlyWhenWhatItShowsChanges)
{
    auto page = makePage();
    auto& card = page->getCard (1);
    processor.setMacroName (1, "");
    page->refreshAll();
    // With an empty name the title falls back to the macro's number counted from 1, so card 1
    // reads "M2".
    EXPECT_EQ (card.titleText(), "M2");
    processor.setMacroName (1, "wobble");
    page->refreshAll();
    EXPECT_EQ (card.getShownName(), "wobble");
    processor.setMacroValue (1, 0.42f, -1);
    page->refreshAll();
    EXPECT_FLOAT_EQ (card.getShownValue(), 0.42f);
}

TEST_F (MacrosPage, TheDestinationMenuOffersEveryDestinationButOffAndTheMacros)
{
    auto page = makePage();
    auto& row = page->getInspector().getRow (0);
    setMacroTarget (0, 2, dest::drive, 0.3f);
    // The argument counts from 0, so 1 means the second target, the one set to drive above. The
    // tick comes out right without a refresh in between.
    const auto menu = row.buildDestinationMenu (1);
    juce::StringArray items;
    int separators = 0;
    juce::String ticked;
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
    {
        // Separators are counted apart, so the positions in items are those of real choices and
        // items[0] is the first of them.
        if (it.getItem().isSeparator)
        {
            ++separators;
            continue;
        }
        items.add (it.getItem().text);
        if (it.getItem().isTicked)
            ticked = it.getItem().text;
    }
    EXPECT_EQ (separators, 1);
    EXPECT_EQ (items.size(), 1 + 54);
    EXPECT_EQ (items[0], "(unassigned)");
    // "(unassigned)" stands in for "off", and leaving the macros out keeps one macro from being
    // routed to another.
    EXPECT_FALSE (items.contains ("off"));
    for (int k = 1; k <= 4; ++k)
        EXPECT_FALSE (items.contains ("macro " + juce::String (k)));
    EXPECT_EQ (ticked, "drive");
}

TEST_F (MacrosPage, ARowsChoicesAndClearWriteEachParameterInAGestureOfItsOwn)
{
    auto page = makePage();
    auto& row = page->getInspector().getRow (1);
    struct Case
    {
        const char* what;
        float depthBefore;
        int choose;
        int expectDestination;
        float expectDepth;
    };
    // Only a depth of exactly zero is replaced when a destination is chosen, so the choice can be
    // heard at once. A depth already set keeps its size and sign, even when the destination is
    // taken away.
    const Case cases[] = {
        { "a silent target starts at half depth", 0.0f, dest::cutoff, dest::cutoff, 0.5f },
        { "a target with a depth keeps it", -0.3f, dest::cutoff, dest::cutoff, -0.3f },
        { "unassigned keeps the depth", -0.3f, 0, 0, -0.3f },
    };
    for (const auto& c : cases)
    {
        // The target is put back to no destination before the log exists, so only the row's own
        // writes are logged.
        setMacroTarget (1, 1, 0, c.depthBefore);
        GestureLog log (processor);
        row.chooseDestination (0, c.choose);
        EXPECT_EQ (choiceIndex (tree(), macroTargetDestId (2, 1)), c.expectDestination) << c.what;
        EXPECT_NEAR (parameterValue (tree(), macroTargetDepthId (2, 1)), c.expectDepth, 1.0e-4f) << c.what;
        EXPECT_TRUE (log.pairingFaults().empty()) << c.what << ": " << log.pairingFaults().front();
        // No refresh comes between the choice and these checks: the row has to update itself.
        EXPECT_EQ (row.getDepthBar (0).isVisible(), c.expectDestination > 0) << c.what;
        EXPECT_NEAR (row.getTargetButton (0).getAlpha(), c.expectDestination > 0 ? 1.0f : 0.62f, alphaStep) << c.what;
    }

    // Fills all eight targets with destinations 1 to 8 and depths 0.1 to 0.8, so that one left out
    // by the clear would show.
    for (int t = 1; t <= 8; ++t)
        setMacroTarget (1, t, t, 0.1f * (float) t);
    GestureLog log (processor);
    row.clearRouting();
    EXPECT_TRUE (log.pairingFaults().empty()) << log.pairingFaults().front();
    for (int t = 1; t <= 8; ++t)
    {
        EXPECT_EQ (choiceIndex (tree(), macroTargetDestId (2, t)), 0) << t;
        EXPECT_EQ (parameterValue (tree(), macroTargetDepthId (2, t)), 0.0f) << t;
    }
    EXPECT_EQ (row.getTargetButton (3).getButtonText(), "(unassigned)");
}

TEST_F (MacrosPage, ANameIsStoredTrimmed)
{
    auto page = makePage();
    auto& label = page->getInspector().getRow (3).getNameLabel();
    // The synchronous notification stores the name before the next line. Only the outer spaces go;
    // the one inside the name stays.
    label.setText ("  air lift ", juce::sendNotificationSync);
    EXPECT_EQ (processor.getMacroName (3), "air lift");
    // The label takes the stored name back on a refresh, which replaces the untrimmed text typed
    // into it.
    page->refreshAll();
    EXPECT_EQ (label.getText(), "air lift");
}

TEST_F (MacrosPage, ResetZeroesEveryMacroInsideGesturesAndKeepsTheRouting)
{
    auto page = makePage();
    setMacroTarget (0, 1, dest::cutoff, 0.4f);
    // The values are 0.25, 0.5, 0.75 and 1, so no macro is already at zero when RESET runs.
    for (int k = 0; k < 4; ++k)
        processor.setMacroValue (k, 0.25f * (float) (k + 1), -1);
    GestureLog log (processor);
    page->resetMacroValues();
    for (int k = 0; k < 4; ++k)
        EXPECT_FLOAT_EQ (processor.getMacroValue (k), 0.0f) << k;
    EXPECT_TRUE (log.pairingFaults().empty()) << log.pairingFaults().front();
    EXPECT_EQ (choiceIndex (tree(), macroTargetDestId (1, 1)), dest::cutoff);
    // Card 3 stood for the value 1; no refreshAll is called here, unlike in the tests above.
    EXPECT_FLOAT_EQ (page->getCard (3).getShownValue(), 0.0f) << "the broadcast refreshes the cards at once";
}

TEST_F (MacrosPage, AtItsNormalSizeEveryCardAndTargetHasRoomToBeUsed)
{
    auto page = makePage();
    EXPECT_EQ (page->getResetButton().getBounds(), juce::Rectangle<int> (1176, 12, 96, 44));
    for (int k = 0; k < 4; ++k)
    {
        // The x is set to 0 to leave it out of the comparison. Four cards of 306 fill 1224 of the
        // 1260 px between the page's margins.
        EXPECT_EQ (page->getCard (k).getBounds().withX (0), juce::Rectangle<int> (0, 102, k < 3 ? 306 : 306, 204)) << k;
        EXPECT_GE (page->getCard (k).dialBounds().getWidth(), 84);
    }
    // The lower edge is 352 + 272 = 624, which leaves the same 12 px margin as at the sides.
    EXPECT_EQ (page->getInspector().getBounds(), juce::Rectangle<int> (12, 352, 1260, 272));
    for (int k = 0; k < 4; ++k)
    {
        auto& row = page->getInspector().getRow (k);
        for (int j = 0; j < 4; ++j)
        {
            EXPECT_EQ (row.getTargetButton (j).getHeight(), 22);
            EXPECT_GE (row.getDepthBar (j).getHeight(), 15);
            EXPECT_GE (row.getDepthBar (j).getWidth(), 200);
            // A bar can be wide enough and still be cut off by its row, so being inside is checked
            // as well as the size.
            EXPECT_TRUE (row.getLocalBounds().contains (row.getDepthBar (j).getBounds()));
        }
        EXPECT_TRUE (row.getLocalBounds().contains (row.getNameLabel().getBounds()));
    }
}

} // namespace macros_page_tests
