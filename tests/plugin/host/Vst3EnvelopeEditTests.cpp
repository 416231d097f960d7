// The AMP ENV card's attack point dragged with real pointer events in the plug-in's own editor,
// inside a host's window: the host must see the attack parameter move by the drag inside exactly
// one begin/end edit pair, nothing else written, and a drag cut short by closing the editor must
// still end its gesture. Run under a private X server by vst3_editor_session.sh.
#include "HostedInstrument.h"
#include "HostEditorWindow.h"
#include "support/GestureLog.h"

#include <gtest/gtest.h>
#include <juce_audio_processors/juce_audio_processors.h>

namespace vst3_envelope_edit_tests
{

namespace
{
using veskand::test::XPointer;
using veskand::test::findParameter;

// Where the amp envelope's curve lies on the editor's design canvas: the Sound page's workspace
// at (24, 114), the AMP ENV card at (432, 324) in it, its editor 16 in and 62 down, the curve's
// row 388 x 130 on top of it with its curve 8 in on every side.
const juce::Rectangle<float> ampCurveOnCanvas { 24 + 432 + 16 + 8, 114 + 324 + 62 + 8, 388 - 16, 130 - 16 };

// The attack point on the screen for the envelope's normalised values (a, d, r).
juce::Point<int> attackPoint (const veskand::test::HostEditorWindow& window, float a, float d, float r)
{
    return window.onScreen (juce::Point<float> { ampCurveOnCanvas.getX() + a / (a + d + 1.0f + r) * ampCurveOnCanvas.getWidth(), ampCurveOnCanvas.getY() });
}
} // namespace

TEST (Vst3Editor, DraggingTheAmpAttackPointReachesTheHostAsOneEditGesture)
{
    XPointer pointer;
    ASSERT_TRUE (pointer.isAvailable()) << "needs libX11, libXtst and a display";
    auto plugin = veskand::test::loadInstrument (44100.0, 512);
    ASSERT_NE (plugin, nullptr);
    plugin->prepareToPlay (44100.0, 512);
    auto* attack = findParameter (*plugin, "amp attack");
    auto* decay = findParameter (*plugin, "amp decay");
    auto* release = findParameter (*plugin, "amp release");
    ASSERT_TRUE (attack != nullptr && decay != nullptr && release != nullptr);

    // known values, as the host's automation would set them
    for (auto [p, v] : { std::pair { attack, 0.2f }, { decay, 0.3f }, { release, 0.3f } })
    {
        p->beginChangeGesture();
        p->setValueNotifyingHost (v);
        p->endChangeGesture();
    }

    {
        veskand::test::HostEditorWindow window (*plugin, { 40, 40 });
        pointer.settle (1500); // the plug-in's view maps and its cards poll the parameters
        ASSERT_TRUE (window.isOpen());

        veskand::test::GestureLog log (*plugin);
        const auto from = attackPoint (window, attack->getValue(), decay->getValue(), release->getValue());
        const int dx = juce::roundToInt (62.0f * window.scale());
        pointer.moveTo (from);
        pointer.press();
        for (int i = 1; i <= 8; ++i)
            pointer.moveTo (from + juce::Point<int> (dx * i / 8, 0));
        pointer.release();
        pointer.settle (300);

        const auto expected = 0.2f + 62.0f / ampCurveOnCanvas.getWidth();
        EXPECT_NEAR (attack->getValue(), expected, 1.5f / ampCurveOnCanvas.getWidth()) << "a curve width is the whole range";
        EXPECT_EQ (log.writtenIds(), juce::StringArray { "amp attack" });
        EXPECT_EQ (log.count ("amp attack", veskand::test::GestureLog::Kind::begin), 1);
        EXPECT_EQ (log.count ("amp attack", veskand::test::GestureLog::Kind::end), 1);
        EXPECT_TRUE (log.pairingFaults().empty()) << log.pairingFaults().front();

        // pressed and dragged again, then the editor closes while the button is held
        log.clear();
        const auto again = attackPoint (window, attack->getValue(), decay->getValue(), release->getValue());
        pointer.moveTo (again);
        pointer.press();
        pointer.moveTo (again + juce::Point<int> (dx / 2, 0));
        pointer.moveTo (again + juce::Point<int> (dx, 0));
        EXPECT_EQ (log.count ("amp attack", veskand::test::GestureLog::Kind::begin), 1);
        window.close();
        pointer.release();
        pointer.settle (100);
        EXPECT_EQ (log.count ("amp attack", veskand::test::GestureLog::Kind::end), 1) << "closing the editor ends the drag's gesture";
        EXPECT_TRUE (log.pairingFaults().empty()) << log.pairingFaults().front();
    }
    plugin->releaseResources();
}

} // namespace vst3_envelope_edit_tests
