// A modulation route made by hand in the plug-in's own editor, inside a host's window, with real
// pointer events: the host must see every parameter the editor writes inside exactly one
// begin/end edit pair. Needs a display; the editor shows its routing check panel (an LFO 1 chip
// and a cutoff knob at the top left) when VESKAND_ROUTING_CHECK is set.
#include "HostedInstrument.h"
#include "XPointer.h"
#include "support/GestureLog.h"

#include <gtest/gtest.h>
#include <juce_audio_processors/juce_audio_processors.h>

namespace
{
using veskand::test::XPointer;

std::unique_ptr<juce::AudioPluginInstance> loadInstrument() { return veskand::test::loadInstrument (44100.0, 512); }

// Where the check panel puts its controls, in the editor's coordinates.
const juce::Point<int> chipGrip { 12 + 40, 12 + 22 };
const juce::Point<int> knobFace { 220 + 22, 12 + 22 };
} // namespace

TEST (Vst3HostEditor, ASourceDroppedOnAKnobReachesTheHostAsWholeEditGestures)
{
    if (juce::SystemStats::getEnvironmentVariable ("DISPLAY", {}) == ":65535")
        GTEST_SKIP() << "runs under its own X server (ctest: vst3_editor_routes_reach_the_host_in_edit_pairs)";
    XPointer pointer;
    ASSERT_TRUE (pointer.isAvailable()) << "needs libX11, libXtst and a display";
    setenv ("VESKAND_ROUTING_CHECK", "1", 1);

    auto plugin = loadInstrument();
    ASSERT_NE (plugin, nullptr);
    plugin->prepareToPlay (44100.0, 512);
    juce::Component window;
    {
        std::unique_ptr<juce::AudioProcessorEditor> editor (plugin->createEditorIfNeeded());
        ASSERT_NE (editor, nullptr);
        window.setSize (editor->getWidth(), editor->getHeight());
        window.addAndMakeVisible (*editor);
        window.setTopLeftPosition (40, 40);
        window.addToDesktop (0);
        window.setVisible (true);
        pointer.settle (1500); // the plug-in's view maps inside the host's window

        veskand::test::GestureLog log (*plugin);
        const auto origin = editor->getScreenPosition();
        pointer.moveTo (origin + chipGrip);
        pointer.press();
        for (int i = 1; i <= 12; ++i)
            pointer.moveTo (origin + chipGrip + (knobFace - chipGrip) * i / 12);
        pointer.release();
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

        window.removeFromDesktop();
        editor.reset();
        EXPECT_TRUE (log.pairingFaults().empty()) << "closing the editor leaves no gesture open";
    }
    plugin->releaseResources();
}
