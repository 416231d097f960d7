// The Sound page's filter, amp envelope, drive and LFO cards in their states: each filter model
// and the filter switched off, each drive mode and the drive switched off, the LFO free and
// synced, and an envelope point held by the pointer mid-drag.

#include "Screens.h"

#include "processor/VeskandAudioProcessor.h"
#include "ui/widgets/AmpEnvelopePanel.h"

namespace
{
using veskand::ui::Editor;
using veskand::ui::MainPage;

// A parameter set as a host would, in its own units.
void set (Editor& e, const char* id, float plain)
{
    auto* processor = dynamic_cast<VeskandAudioProcessor*> (e.getAudioProcessor());
    if (auto* p = processor != nullptr ? processor->apvts.getParameter (id) : nullptr)
    {
        p->beginChangeGesture();
        p->setValueNotifyingHost (p->convertTo0to1 (plain));
        p->endChangeGesture();
    }
}

// The Sound page with some parameters set, after the cards' timers would have run.
screens::State sound (const char* name, std::vector<std::pair<const char*, float>> values)
{
    return { name, [values] (Editor& e)
             {
                 e.setPage (MainPage::Sound);
                 for (const auto& [id, value] : values)
                     set (e, id, value);
                 screens::settle (120);
             } };
}

// The amp envelope's decay point held and pulled down and to the right, as a hand leaves it.
void holdEnvelopePoint (Editor& e)
{
    e.setPage (MainPage::Sound);
    set (e, "ampAttack", 0.05f);
    set (e, "ampDecay", 0.4f);
    set (e, "ampSustain", 0.6f);
    set (e, "ampRelease", 0.5f);
    screens::settle (120);
    auto* panel = screens::find<veskand::ui::widgets::AmpEnvelopePanel> (e);
    if (panel == nullptr)
        return;
    auto& row = panel->getEditor().getGraphRow();
    row.tick();
    const auto from = row.handlePositions()[1];
    const auto to = from + juce::Point<float> (36.0f, 30.0f);
    const auto event = [&row, from] (juce::Point<float> at)
    {
        const auto now = juce::Time::getCurrentTime();
        return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), at,
                                 juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier), 1.0f, 0.0f, 0.0f, 0.0f,
                                 0.0f, &row, &row, now, from, now, 1, true);
    };
    row.mouseDown (event (from));
    row.mouseDrag (event (to));
    screens::settle (60);
}

const screens::StateRegistration soundCardStates ({
    sound ("sound-filter-ladder", { { "filterModel", 0 }, { "filterCutoff", 900 }, { "filterReso", 0.55f } }),
    sound ("sound-filter-diode", { { "filterModel", 1 }, { "filterCutoff", 900 }, { "filterReso", 0.55f } }),
    sound ("sound-filter-state", { { "filterModel", 2 }, { "filterCutoff", 900 }, { "filterReso", 0.55f } }),
    sound ("sound-filter-phase", { { "filterModel", 3 }, { "filterCutoff", 900 }, { "filterReso", 0.55f }, { "phaseMix", 0.8f } }),
    sound ("sound-filter-off", { { "filterEnabled", 0 }, { "filterCutoff", 900 }, { "filterReso", 0.55f } }),
    sound ("sound-drive-soft", { { "driveMode", 0 }, { "drive", 12 } }),
    sound ("sound-drive-diode", { { "driveMode", 1 }, { "drive", 12 } }),
    sound ("sound-drive-fold", { { "driveMode", 2 }, { "drive", 9 } }),
    sound ("sound-drive-off", { { "driveMix", 0 }, { "drive", 12 } }),
    sound ("sound-lfo-free", { { "lfo1Sync", 0 }, { "lfo1Rate", 2.5f }, { "lfo1Depth", 0.6f }, { "lfo1Shape", 1 } }),
    sound ("sound-lfo-sync", { { "lfo1Sync", 1 }, { "lfo1Rate", 1.0f }, { "lfo1Depth", 0.6f }, { "lfo1Shape", 3 } }),
    sound ("sound-lfo-quiet", { { "lfo1Sync", 0 }, { "lfo1Depth", 0.0f }, { "lfo1Shape", 0 } }),
    { "sound-envelope-drag", holdEnvelopePoint },
});
} // namespace
