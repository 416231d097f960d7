// A modulation route made by hand in the plug-in's own editor, inside a host's window, with real
// pointer events: the footer's LFO 1 chip dragged onto the Sound page's cutoff knob. The host must
// see every parameter the editor writes inside exactly one begin/end edit pair. Run under a
// private X server by vst3_editor_session.sh.
#include "HostEditorWindow.h"
#include "HostedInstrument.h"
#include "support/GestureLog.h"

#include <gtest/gtest.h>

namespace vst3_editor_routing_tests
{

namespace canvas = veskand::test::canvas;

TEST (Vst3HostEditor, ASourceDroppedOnAKnobReachesTheHostAsWholeEditGestures)
{
    if (juce::SystemStats::getEnvironmentVariable ("DISPLAY", {}) == ":65535")
        GTEST_SKIP() << "runs under its own X server (ctest: vst3_editor_routes_reach_the_host_in_edit_pairs)";
    veskand::test::XPointer pointer;
    ASSERT_TRUE (pointer.isAvailable()) << "needs libX11, libXtst and a display";

    auto plugin = veskand::test::loadInstrument (44100.0, 512);
    ASSERT_NE (plugin, nullptr);
    plugin->prepareToPlay (44100.0, 512);
    {
        veskand::test::HostEditorWindow window (*plugin, { 40, 40 });
        pointer.settle (1500); // the plug-in's view maps inside the host's window
        ASSERT_TRUE (window.isOpen());
        pointer.moveTo (window.onScreen (canvas::pageButton (0)));
        pointer.click();
        pointer.settle (200);

        veskand::test::GestureLog log (*plugin);
        veskand::test::dragOnCanvas (pointer, window, canvas::lfo1Chip, canvas::cutoffKnob);
        for (int i = 0; i < 100 && log.writtenIds().size() < 3; ++i)
            pointer.settle (50);
        pointer.settle (300);

        const auto written = log.writtenIds();
        ASSERT_EQ (written.size(), 3) << written.joinIntoString (", ");
        const auto slot = written[0].upToFirstOccurrenceOf (" src", false, false); // "mod 2"
        EXPECT_EQ (written, (juce::StringArray { slot + " src", slot + " target 1 dst", slot + " target 1 depth" }));
        for (const auto& name : written)
        {
            EXPECT_EQ (log.count (name, veskand::test::GestureLog::Kind::begin), 1) << name;
            EXPECT_EQ (log.count (name, veskand::test::GestureLog::Kind::end), 1) << name;
        }
        EXPECT_TRUE (log.pairingFaults().empty()) << log.pairingFaults().front();

        window.close();
        EXPECT_TRUE (log.pairingFaults().empty()) << "closing the editor leaves no gesture open";
    }
    plugin->releaseResources();
}

} // namespace vst3_editor_routing_tests
