// The places on the design canvas that the host tests press with a real pointer (they reach the
// plug-in's controls only through the screen) hold the controls those tests mean.

#include "support/EditorCanvasPlaces.h"
#include "support/EditorFixture.h"
#include "ui/Header.h"

using namespace veskand;
namespace canvas = veskand::test::canvas;

namespace
{
// What a user would call the control under a point: the first tooltip, button text or name from
// the deepest component there up to the editor.
juce::String controlAt (juce::Component& editor, juce::Point<float> canvasPoint)
{
    for (auto* c = editor.getComponentAt (canvasPoint.roundToInt()); c != nullptr && c != &editor; c = c->getParentComponent())
    {
        if (auto* tip = dynamic_cast<juce::TooltipClient*> (c); tip != nullptr && tip->getTooltip().isNotEmpty())
            return tip->getTooltip();
        if (auto* button = dynamic_cast<juce::Button*> (c); button != nullptr && button->getButtonText().isNotEmpty())
            return button->getButtonText();
        if (c->getName().isNotEmpty())
            return c->getName();
    }
    return {};
}

void expectControl (ui::Editor& editor, juce::Point<float> place, const juce::String& expected, const juce::String& what)
{
    const auto found = controlAt (editor, place);
    EXPECT_TRUE (found.containsIgnoreCase (expected)) << what << " at " << place.toString() << " is \"" << found << "\"";
}
} // namespace

class EditorCanvasPlaces : public veskand::test::EditorFixture
{
};

TEST_F (EditorCanvasPlaces, HoldTheControlsTheHostTestsPress)
{
    auto& e = open();
    ASSERT_EQ (e.getWidth(), canvas::width);
    e.setVisible (true); // a hidden component holds nothing under a point
    e.setPage (ui::MainPage::Sound);
    expectControl (e, canvas::driveAmountKnob, "drive amount", "drive amount");
    expectControl (e, canvas::cutoffKnob, "filter cutoff", "filter cutoff");
    expectControl (e, canvas::lfo1Chip, "LFO 1", "the LFO 1 source chip");
    expectControl (e, canvas::menuButton, "menu", "the workflow menu button");
    expectControl (e, canvas::browseButton, "brows", "the browse button");
    const char* pages[] = { "sound", "macros", "pattern", "fx", "matrix" };
    for (int page = 0; page < 5; ++page)
        expectControl (e, canvas::pageButton (page), pages[page], "page button " + juce::String (page));
    auto& meter = e.getHeader().getMeter();
    EXPECT_EQ (e.getLocalArea (&meter, meter.getLocalBounds()), canvas::outputMeter) << "the output meter";

    e.setOverlay (ui::OverlayMode::Settings);
    const char* scales[] = { "75", "100", "125", "150" };
    for (int tab = 0; tab < 4; ++tab)
        expectControl (e, canvas::scaleTab (tab), scales[tab], "scale tab " + juce::String (tab));
}
