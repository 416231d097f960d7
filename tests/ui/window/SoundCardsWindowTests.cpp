// The Sound page's envelope and filter cards handled with real pointer events on a real window: a
// drag on the AMP ENV attack point, one that leaves the window, a double-click, a card closed
// under a held button, and the filter model turned on its knob.
#include "support/GestureLog.h"
#include "ui/support/EditorWindow.h"
#include "ui/support/MatrixFixture.h"
#include "ui/support/RegistryWindow.h"
#include "ui/widgets/AmpEnvelopePanel.h"
#include "ui/widgets/VoiceFilterPanel.h"
#include "varrin/window/ValueControlWindow.h"

#include <map>

using veskand::test::GestureLog;
using veskand::test::RegistryWindow;
using veskand::ui::widgets::AmpEnvelopePanel;
using veskand::ui::widgets::VoiceFilterPanel;
using varrin::test::FakeInput;

namespace
{
class SoundCardsWindow : public veskand::test::MatrixFixture,
                         protected veskand::test::WindowInput
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE (input.isAvailable()) << veskand::test::needsDisplay;
        MatrixFixture::SetUp();
        window.setSize (900, 360);
        window.setTopLeftPosition (60, 60);
        amp = std::make_unique<AmpEnvelopePanel> (tree(), processor);
        amp->setBounds (20, 20, 420, 312);
        window.addAndMakeVisible (*amp);
        filter = std::make_unique<VoiceFilterPanel> (tree(), processor);
        filter->setBounds (460, 20, 420, 312);
        window.addAndMakeVisible (*filter);
        putOnScreen (window);
    }

    void TearDown() override { takeOffScreen(); }

    void setNormalised (const juce::String& id, float v) { veskand::test::hostSetNormalised (tree(), id, v); }
    float normalised (const juce::String& id) { return veskand::test::normalisedValue (tree(), id); }

    // The amp curve with known values, polled, and where its attack point sits in the curve's row.
    juce::Point<int> attackPoint()
    {
        auto& row = amp->getEditor().getGraphRow();
        row.tick();
        return row.handlePositions()[0].roundToInt();
    }

    RegistryWindow window;
    std::unique_ptr<AmpEnvelopePanel> amp;
    std::unique_ptr<VoiceFilterPanel> filter;
};
} // namespace

TEST_F (SoundCardsWindow, DraggingTheAttackPointMovesTheAttackByTheCurvesWidthInOneGesture)
{
    setNormalised ("ampAttack", 0.2f);
    setNormalised ("ampDecay", 0.3f);
    setNormalised ("ampSustain", 0.6f);
    setNormalised ("ampRelease", 0.3f);
    auto& row = amp->getEditor().getGraphRow();
    const auto from = attackPoint();
    const auto width = (float) row.graphBounds().getWidth();
    GestureLog log (processor);

    input.drag (row, from, from + juce::Point<int> (93, 40), 8); // sideways 93 px; the height does not count
    EXPECT_NEAR (normalised ("ampAttack"), 0.2f + 93.0f / width, 1.0f / width) << "a curve width is the whole range";
    EXPECT_NEAR (normalised ("ampDecay"), 0.3f, 1e-6f);
    EXPECT_NEAR (normalised ("ampSustain"), 0.6f, 1e-6f);
    EXPECT_EQ (log.writtenIds(), juce::StringArray { "ampAttack" });
    EXPECT_EQ (log.count ("ampAttack", GestureLog::Kind::begin), 1);
    EXPECT_EQ (log.count ("ampAttack", GestureLog::Kind::end), 1);
    EXPECT_TRUE (log.pairingFaults().empty()) << log.pairingFaults().front();
    // the knob shows what the curve set
    EXPECT_NEAR (amp->getEditor().attackKnob().getValue(), tree().getRawParameterValue ("ampAttack")->load(), 1e-6);
}

TEST_F (SoundCardsWindow, ADragThatLeavesTheWindowEndsItsGestureWhereverTheButtonIsReleased)
{
    setNormalised ("ampAttack", 0.2f);
    auto& row = amp->getEditor().getGraphRow();
    const auto from = attackPoint();
    GestureLog log (processor);

    input.moveTo (row, from);
    input.press();
    for (int i = 1; i <= 8; ++i)
        input.moveTo (row, from + juce::Point<int> (120 * i, -60 * i)); // far out of the window, up and right
    EXPECT_NEAR (normalised ("ampAttack"), 1.0f, 1e-6f) << "past the end stays at the end";
    EXPECT_EQ (log.count ("ampAttack", GestureLog::Kind::end), 0) << "the button is still held";
    input.release();
    EXPECT_TRUE (waitFor ([&] { return log.count ("ampAttack", GestureLog::Kind::end) == 1; }));
    EXPECT_EQ (log.count ("ampAttack", GestureLog::Kind::begin), 1);
    EXPECT_TRUE (log.pairingFaults().empty()) << log.pairingFaults().front();
    EXPECT_EQ (row.getDragMode(), veskand::ui::widgets::AdsrRow::none);
}

TEST_F (SoundCardsWindow, ADoubleClickOnTheAttackPointChangesNothingAndOnTheAttackKnobResetsIt)
{
    setNormalised ("ampAttack", 0.6f);
    auto& row = amp->getEditor().getGraphRow();
    GestureLog log (processor);
    input.doubleClick (row, attackPoint());
    input.settle (100);
    EXPECT_NEAR (normalised ("ampAttack"), 0.6f, 1e-6f);
    EXPECT_TRUE (log.events.empty()) << "the curve has no double-click: no edit, no gesture";

    // the knob goes back to the parameter's default, as one gesture
    auto& knob = amp->getEditor().attackKnob();
    input.doubleClick (knob, knob.getFaceCentre().roundToInt());
    auto* attack = tree().getParameter ("ampAttack");
    EXPECT_TRUE (waitFor ([&] { return std::abs (attack->getValue() - attack->getDefaultValue()) < 1e-6f; }));
    EXPECT_EQ (log.writtenIds(), juce::StringArray { "ampAttack" });
    EXPECT_TRUE (log.pairingFaults().empty()) << log.pairingFaults().front();
}

TEST_F (SoundCardsWindow, ACardClosedUnderAHeldButtonEndsTheGesturesOfItsDrag)
{
    setNormalised ("ampAttack", 0.2f);
    setNormalised ("ampDecay", 0.3f);
    setNormalised ("ampSustain", 0.5f);
    auto& row = amp->getEditor().getGraphRow();
    row.tick();
    const auto from = row.handlePositions()[1].roundToInt(); // the decay point: decay and sustain
    GestureLog log (processor);

    input.moveTo (row, from);
    input.press();
    input.moveTo (row, from + juce::Point<int> (20, -20));
    input.moveTo (row, from + juce::Point<int> (40, -30));
    EXPECT_EQ (log.count ("ampDecay", GestureLog::Kind::begin), 1);
    EXPECT_EQ (log.count ("ampSustain", GestureLog::Kind::begin), 1);

    amp.reset(); // the editor closes while the button is held
    EXPECT_EQ (log.count ("ampDecay", GestureLog::Kind::end), 1);
    EXPECT_EQ (log.count ("ampSustain", GestureLog::Kind::end), 1);
    input.release();
    input.settle (100);
    EXPECT_TRUE (log.pairingFaults().empty()) << log.pairingFaults().front();
}

TEST_F (SoundCardsWindow, TurningTheModelKnobThroughEveryModelRedrawsTheStripAndShowsThePhaseKnobOnlyForThePhaseModel)
{
    setNormalised ("filterReso", 0.5f); // with some resonance every model draws its own curve
    setNormalised ("filterModel", 0.0f);
    filter->tick();
    auto& knob = filter->getModelKnob();
    auto& strip = filter->getStrip();
    ASSERT_FALSE (filter->getPhaseKnob().isVisible());
    const auto face = knob.getFaceCentre().roundToInt();
    const auto model = [this] { return juce::roundToInt (tree().getRawParameterValue ("filterModel")->load()); };

    // one slow drag up, one step at a time: each model the knob passes is drawn by the strip, and
    // the PHASE knob is there exactly while the phase model is chosen
    std::map<int, juce::String> curves;
    strip.refresh();
    curves[0] = strip.getResponsePath().toString();
    input.moveTo (knob, face);
    input.press();
    for (int step = 1; step <= 40 && model() < 3; ++step)
    {
        input.moveTo (knob, face - juce::Point<int> (0, 10 * step));
        const auto now = model();
        ASSERT_TRUE (waitFor ([&] { return strip.currentSettings().model == now && filter->getPhaseKnob().isVisible() == (now == 3); }))
            << "within the cards' timer ticks, model " << now;
        curves[now] = strip.getResponsePath().toString();
    }
    input.release();
    ASSERT_EQ (curves.size(), 4u) << "the drag passed every model";
    for (const auto& [m, curve] : curves)
        for (const auto& [other, otherCurve] : curves)
            if (m != other)
                EXPECT_NE (curve, otherCurve) << "models " << m << " and " << other << " draw the same curve";
    EXPECT_GE (filter->getPhaseKnob().getWidth(), 36) << "usable once shown";

    input.drag (knob, face, face + juce::Point<int> (0, 400), 10);
    EXPECT_EQ (model(), 0);
    EXPECT_TRUE (waitFor ([&] { return ! filter->getPhaseKnob().isVisible() && strip.currentSettings().model == 0; }));
}
