// The oscillator cards and the link bar in a real window, driven by real X pointer events: the
// wave cells, the DCW picture's drag, and an edit copied to the other oscillator while the two
// are linked for editing.

#include "support/GestureLog.h"
#include "processor/VeskandAudioProcessor.h"
#include "ui/matrix/SlotAccess.h"
#include "ui/support/EditorWindow.h"
#include "ui/support/RegistryWindow.h"
#include "ui/widgets/DetuneBar.h"
#include "ui/widgets/OscCard.h"
#include "varrin/window/ValueControlWindow.h"

using veskand::test::GestureLog;
using veskand::test::RegistryWindow;
using veskand::ui::widgets::DetuneBar;
using veskand::ui::widgets::OscCard;
using varrin::test::FakeInput;
using Kind = GestureLog::Kind;
namespace matrix = veskand::ui::matrix;

namespace
{
// The choice index the linked test gives "oscRelation". With it set, an edit of oscillator 1 is
// expected to reach oscillator 2 as well.
constexpr int editRelation = 1;

class OscillatorCardWindow : public ::testing::Test,
                             protected veskand::test::WindowInput
{
protected:
    void SetUp() override
    {
        // A fatal failure in SetUp makes GoogleTest skip the test body, so no test goes on to
        // click cards that were never built.
        ASSERT_TRUE (input.isAvailable()) << veskand::test::needsDisplay;
        window.setSize (1080, 330);
        window.setTopLeftPosition (40, 40);
        osc1 = std::make_unique<OscCard> (processor, 1);
        link = std::make_unique<DetuneBar> (processor);
        osc2 = std::make_unique<OscCard> (processor, 2);
        // The three sit side by side with 12 px between them: the first card ends at 420, the bar
        // runs from 432 to 636, and the second card from 648 to 1068. That leaves a strip free at
        // the right and bottom of the 1080 x 330 window, which is where TearDown parks the
        // pointer.
        osc1->setBounds (0, 0, 420, 312);
        link->setBounds (432, 0, 204, 312);
        osc2->setBounds (648, 0, 420, 312);
        for (auto* c : std::initializer_list<juce::Component*> { osc1.get(), link.get(), osc2.get() })
            window.addAndMakeVisible (c);
        putOnScreen (window);
    }

    void TearDown() override
    {
        // the pointer leaves the cards, so none is left hovered for the next test's window
        input.moveTo (window, { 1079, 329 });
        takeOffScreen();
    }

    OscCard& card (int oscillator) { return oscillator == 1 ? *osc1 : *osc2; }

    // Counts the lit cells among waves 0 to 9. The tests expect exactly 1, which catches both a
    // cell left on beside the new one and a card with no wave lit.
    static int cellsOn (OscCard& c)
    {
        int n = 0;
        for (int i = 0; i < 10; ++i)
            n += c.waveCell (i).getToggleState() ? 1 : 0;
        return n;
    }

    // Declared first so that it is destroyed last: the cards and the link bar are built on it and
    // must be gone before it. They also go before the window, which shows them but does not own
    // them.
    VeskandAudioProcessor processor;
    juce::AudioProcessorValueTreeState& tree = processor.apvts;
    RegistryWindow window;
    std::unique_ptr<OscCard> osc1;
    std::unique_ptr<DetuneBar> link;
    std::unique_ptr<OscCard> osc2;
};
} // namespace

TEST_F (OscillatorCardWindow, ClickingEachWaveCellSetsThatWaveInOneGesture)
{
    for (const auto oscillator : { 1, 2 })
    {
        auto& c = card (oscillator);
        const auto id = "osc" + juce::String (oscillator) + "Wave";
        // Each wave comes up once, so every click after the first has to change the value. The
        // order matters at its end: it stops on 6, the cell that is clicked again below.
        for (const auto wave : { 3, 9, 0, 5, 1, 8, 2, 7, 4, 6 })
        {
            SCOPED_TRACE (id + " to " + juce::String (wave));
            // A new log for each click, so the counts of one begin and one end belong to this wave
            // alone.
            GestureLog log (processor);
            auto& cell = c.waveCell (wave);
            input.click (cell, cell.getLocalBounds().getCentre());

            EXPECT_EQ (matrix::choiceIndex (tree, id), wave);
            // The whole list is compared, so a click that also wrote some other parameter would
            // fail here.
            EXPECT_EQ (log.writtenIds(), juce::StringArray { id });
            EXPECT_EQ (log.count (id, Kind::begin), 1);
            EXPECT_EQ (log.count (id, Kind::end), 1);
            EXPECT_TRUE (log.pairingFaults().empty()) << log.pairingFaults().front();
            EXPECT_EQ (cellsOn (c), 1);
            EXPECT_TRUE (cell.getToggleState());
        }

        // the cell already on stays on and writes nothing
        GestureLog log (processor);
        input.click (c.waveCell (6), c.waveCell (6).getLocalBounds().getCentre());
        EXPECT_TRUE (log.events.empty());
        EXPECT_TRUE (c.waveCell (6).getToggleState());
        EXPECT_EQ (cellsOn (c), 1);
    }
    // the two cards' cells never switch each other off
    EXPECT_EQ (cellsOn (*osc1), 1);
    // Oscillator 1 was left on wave 6 before the clicks on oscillator 2 began. If both cards'
    // cells shared one radio group, those clicks would have switched this cell off.
    EXPECT_TRUE (osc1->waveCell (6).getToggleState());
}

TEST_F (OscillatorCardWindow, DraggingThePictureUpRaisesTheDcwDepthInOneGesture)
{
    // Set before the log exists, so the starting value does not count as one of the drag's writes.
    matrix::setParameterValue (tree, "osc1DcwDepth", 0.2f);
    GestureLog log (processor);
    auto& picture = osc1->visualiser();
    input.drag (picture, { 86, 100 }, { 86, 40 }, 6); // 60 px of the 150 that span the range

    // The pointer goes from y = 100 up to y = 40, and 60 / 150 = 0.4 of the range. Added to the
    // starting 0.2 that gives 0.6.
    EXPECT_NEAR (matrix::parameterValue (tree, "osc1DcwDepth"), 0.6f, 1.0e-3f);
    EXPECT_EQ (log.writtenIds(), juce::StringArray { "osc1DcwDepth" });
    EXPECT_EQ (log.count ("osc1DcwDepth", Kind::begin), 1);
    EXPECT_TRUE (log.pairingFaults().empty()) << log.pairingFaults().front();
}

TEST_F (OscillatorCardWindow, ALinkedKnobTurnIsOneGestureOnEachOscillator)
{
    matrix::setChoiceIndex (tree, "oscRelation", editRelation);
    // Both levels start equal and well below the top, so the knob has room to turn up and a copy
    // that never happened would leave oscillator 2 at -24.
    matrix::setParameterValue (tree, "osc1Level", -24.0f);
    matrix::setParameterValue (tree, "osc2Level", -24.0f);
    // Gives the effects of these three changes time to run, so that the log started next holds the
    // drag alone.
    input.settle (60);

    GestureLog log (processor);
    auto& knob = osc1->levelKnob();
    const auto face = knob.getFaceCentre().toInt();
    input.drag (knob, face, face - juce::Point<int> (0, 40), 8);

    const auto level = matrix::parameterValue (tree, "osc1Level");
    EXPECT_GT (level, -24.0f) << "the drag turned the knob up";
    // The copy must carry the very value of the source, so this compares for float equality and
    // allows no tolerance as the picture's drag does.
    EXPECT_FLOAT_EQ (matrix::parameterValue (tree, "osc2Level"), level);
    for (const auto* id : { "osc1Level", "osc2Level" })
    {
        EXPECT_EQ (log.count (id, Kind::begin), 1) << id;
        EXPECT_EQ (log.count (id, Kind::end), 1) << id;
    }
    // StringArray compares element by element, so both ids have to be there in this order and no
    // third one may follow.
    EXPECT_EQ (log.writtenIds(), (juce::StringArray { "osc1Level", "osc2Level" }));
    EXPECT_TRUE (log.pairingFaults().empty()) << log.pairingFaults().front();
    // the copy was never copied back: every write of oscillator 1 came from the drag
    EXPECT_EQ (log.count ("osc2Level", Kind::write), log.count ("osc1Level", Kind::write));
}
