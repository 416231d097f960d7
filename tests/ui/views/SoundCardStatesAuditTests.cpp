// The Sound page's filter, drive and LFO cards in the states that change what they show (each
// filter model, the phase model's extra knob, a card switched off, each drive mode, the LFO free
// and synced): at every display scale each visible control lies inside its parent, is large
// enough to use and is not covered by a sibling.

#include "ui/support/EditorFixture.h"
#include "ui/support/HostEdit.h"
#include "ui/support/LayoutAudit.h"
#include "ui/widgets/VoiceFilterPanel.h"

using namespace veskand;
using namespace veskand::test;

namespace
{
struct CardState
{
    const char* name;
    std::vector<std::pair<const char*, float>> values; // in the parameters' own units
};

const CardState cardStates[] = {
    { "ladder", { { "filterModel", 0 } } },
    { "diode", { { "filterModel", 1 } } },
    { "state", { { "filterModel", 2 } } },
    { "phase with its PHASE knob", { { "filterModel", 3 }, { "phaseMix", 0.8f } } },
    { "filter, drive switched off", { { "filterEnabled", 0 }, { "driveMix", 0 } } },
    { "drive diode, LFO synced", { { "driveMode", 1 }, { "drive", 12 }, { "lfo1Sync", 1 } } },
    { "drive fold, LFO sample and hold", { { "driveMode", 2 }, { "drive", 24 }, { "lfo1Shape", 3 } } },
};

template <typename Type>
Type* findIn (juce::Component& root)
{
    for (auto* child : root.getChildren())
    {
        if (auto* t = dynamic_cast<Type*> (child))
            return t;
        if (auto* t = findIn<Type> (*child))
            return t;
    }
    return nullptr;
}

} // namespace

class SoundCardStatesAudit : public EditorFixture
{
protected:
    void setNormalised (const juce::String& id, float value) { hostSetNormalised (processor.apvts, id, value); }
};

TEST_F (SoundCardStatesAudit, EveryStateOfTheCardsIsUsableAtEveryScale)
{
    open();
    editor->setPage (ui::MainPage::Sound);
    auto* filter = findIn<ui::widgets::VoiceFilterPanel> (*editor);
    ASSERT_NE (filter, nullptr);

    for (const auto& state : cardStates)
    {
        // each state starts from the defaults
        for (const auto& other : cardStates)
            for (const auto& [id, value] : other.values)
                setNormalised (id, processor.apvts.getParameter (id)->getDefaultValue());
        for (const auto& [id, value] : state.values)
            setNormalised (id, processor.apvts.getParameter (id)->convertTo0to1 (value));
        pumpMessages (60); // the cards' listeners
        filter->tick();
        EXPECT_EQ (filter->getPhaseKnob().isVisible(), juce::String (state.name).startsWith ("phase")) << state.name;

        for (const auto scale : ui::Editor::scaleSteps)
        {
            editor->setDisplayScale (scale);
            editor->tick();
            const LayoutAudit audit (*editor);
            EXPECT_TRUE (audit.findings.empty()) << state.name << ", scale " << scale << joined (audit.findings);
        }
        editor->setDisplayScale (1.0f);
    }
}
