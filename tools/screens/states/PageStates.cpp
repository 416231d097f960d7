// The Fx, Matrix and Macros pages with nothing on them and with a dense sound: every matrix slot
// and every macro in use, every effect on.

#include "Screens.h"

#include "processor/VeskandAudioProcessor.h"
#include "ui/matrix/SlotAccess.h"

namespace
{
using veskand::ui::Editor;
using veskand::ui::MainPage;
namespace m = veskand::ui::matrix;

const char* const effectEnables[] = { "mbdEnable", "modFxEnable", "postEqEnable", "delayEnable",
                                      "reverbEnable", "crushEnable", "limiterEnable" };

// No route, no macro target, every effect off.
void emptySound (Editor& e)
{
    for (int i = 1; i <= m::slotCount; ++i)
    {
        screens::setPlain (e, m::modSourceId (i), 0.0f);
        for (int j = 1; j <= m::targetsPerSlot; ++j)
        {
            screens::setPlain (e, m::modTargetDestId (i, j), 0.0f);
            screens::setPlain (e, m::modTargetDepthId (i, j), 0.0f);
        }
    }
    for (int k = 1; k <= m::macroCount; ++k)
        for (int j = 1; j <= m::targetsPerSlot; ++j)
        {
            screens::setPlain (e, m::macroTargetDestId (k, j), 0.0f);
            screens::setPlain (e, m::macroTargetDepthId (k, j), 0.0f);
        }
    for (auto* id : effectEnables)
        screens::setPlain (e, id, 0.0f);
}

// A factory lead whose four macros are all routed, its free matrix slots filled with more routes,
// every effect on and the macros turned part way.
void denseSound (Editor& e)
{
    const auto entries = e.getCatalogue().getAllEntries();
    for (size_t i = 0; i < entries.size(); ++i)
        if (entries[i]->xml == "lead_sync.xml")
            e.selectFactoryPreset ((int) i + 1);

    struct Route { int source, destination; float depth; int mode, curve; };
    const Route extra[] = { { 1, 3, 0.4f, 0, 0 }, { 2, 1, 0.3f, 0, 1 }, { 11, 23, 0.25f, 2, 0 },
                            { 9, 4, 0.5f, 0, 1 }, { 4, 28, -0.3f, 3, 0 } };
    size_t next = 0;
    auto& state = screens::processorOf (e).apvts;
    for (int i = 1; i <= m::slotCount && next < std::size (extra); ++i)
    {
        if (m::choiceIndex (state, m::modSourceId (i)) > 0)
            continue;
        const auto& r = extra[next++];
        screens::setPlain (e, m::modSourceId (i), (float) r.source);
        screens::setPlain (e, m::modTargetDestId (i, 1), (float) r.destination);
        screens::setPlain (e, m::modTargetDepthId (i, 1), r.depth);
        screens::setPlain (e, m::matrixModeId (i), (float) r.mode);
        screens::setPlain (e, m::matrixCurveId (i), (float) r.curve);
        if (next == 1) // a slot with more targets than its row shows
        {
            screens::setPlain (e, m::modTargetDestId (i, 2), 14.0f);
            screens::setPlain (e, m::modTargetDepthId (i, 2), 0.2f);
        }
    }
    for (auto* id : effectEnables)
        screens::setPlain (e, id, 1.0f);
    const float macroValues[] = { 0.65f, 0.2f, 0.0f, 0.9f };
    for (int k = 0; k < 4; ++k)
        screens::processorOf (e).setMacroValue (k, macroValues[k], -1);
}

screens::State pageState (const char* name, MainPage page, void (*sound) (Editor&))
{
    return { name, [page, sound] (Editor& e)
             {
                 sound (e);
                 e.setPage (page);
             } };
}

const screens::StateRegistration pageStates ({
    pageState ("fx-empty", MainPage::Fx, emptySound),
    pageState ("fx-dense", MainPage::Fx, denseSound),
    pageState ("matrix-empty", MainPage::Matrix, emptySound),
    pageState ("matrix-dense", MainPage::Matrix, denseSound),
    pageState ("macros-empty", MainPage::Macros, emptySound),
    pageState ("macros-dense", MainPage::Macros, denseSound),
});
} // namespace
