// The two modulation readouts of the editor's timer: the count of audible routes that lights the
// footer's Matrix button, and the ring marker and routed flag of every wired knob.
#include "support/MatrixFixture.h"
#include "ui/ModulationReadouts.h"
#include "ui/matrix/TargetRegistry.h"
#include "varrin/widgets/Knob.h"

#include <gtest/gtest.h>

namespace modulation_readouts_tests
{

using namespace veskand::test;

namespace
{
// The fixture has the same name as the class it tests, so the tests spell the tested one out as
// veskand::ui::ModulationReadouts. Members are destroyed in reverse order, so the knobs go before
// the registry whose entries refer to them.
class ModulationReadouts : public MatrixFixture
{
public:
    veskand::ui::matrix::TargetRegistry registry;
    std::vector<std::unique_ptr<varrin::widgets::Knob>> knobs;

    void SetUp() override
    {
        MatrixFixture::SetUp();
        veskand::ui::matrix::TargetRegistry::makeCurrent (&registry);
    }

    // Knobs are held by pointer so that a returned reference stays valid when a later call makes
    // the vector grow. It ends with the knob, when the vector is cleared or the knob is popped.
    varrin::widgets::Knob& wiredKnob (int destination)
    {
        knobs.push_back (std::make_unique<varrin::widgets::Knob> (0, false, false));
        registry.knobs.push_back ({ knobs.back().get(), destination });
        return *knobs.back();
    }

    // What the audio thread publishes after a rendered chunk.
    void setSlotOutput (int slot, float value)
    {
        // The engine hands out its monitor as read-only; the cast lets the test play the writer.
        // Slots are numbered from 1 as in the matrix while the array starts at 0, so slot 1 writes
        // element 0 and slot 0 must not be passed.
        auto& monitor = const_cast<veskand::dsp::ModulationMonitor&> (processor.engine.getModulationMonitor());
        monitor.slotOutputs[slot - 1].store (value);
    }

    void setMacroTarget (int macro, int target, int destination, float depth)
    {
        setPlain (veskand::ui::matrix::macroTargetDestId (macro, target), (float) destination);
        setPlain (veskand::ui::matrix::macroTargetDepthId (macro, target), depth);
    }
};
} // namespace

TEST_F (ModulationReadouts, NothingRoutedLeavesEveryRingAtRest)
{
    auto& cutoff = wiredKnob (dest::cutoff);
    auto& drive = wiredKnob (dest::drive);
    setSlotOutput (1, 0.7f); // a slot without a source adds nothing, whatever the monitor holds
    veskand::ui::ModulationReadouts (processor).updateModulationRings (registry);
    for (auto* k : { &cutoff, &drive })
    {
        EXPECT_DOUBLE_EQ (k->getModulationPosition(), 0.5);
        EXPECT_FALSE (k->isModulated());
    }
    EXPECT_EQ (veskand::ui::ModulationReadouts (processor).countActiveRoutes(), 0);
}

TEST_F (ModulationReadouts, SlotOutputsAndMacroTargetsAddUpOnTheirDestinations)
{
    struct Case
    {
        const char* what;
        std::function<void (ModulationReadouts&)> arrange;
        double expectedCutoffRing;
        bool expectedCutoffFlag;
    };
    // The ring sits at 0.5 plus half the sum: 0.3 gives 0.65, and 0.3 - 0.1 gives 0.6. A slot's
    // output is taken as it is, without its depth, since 0.3 times 0.5 would give 0.575. Two
    // targets on one destination add 0.2 twice and give 0.7. A sum of 1.6 would give 1.3 and is
    // held at 1. The flag follows the routing and not the amount, so it is set even where the sum
    // is 0.
    const Case cases[] = {
        { "one slot", [] (ModulationReadouts& t) { t.setSlot (1, src::lfo1, { { dest::cutoff, 0.5f } }); t.setSlotOutput (1, 0.3f); }, 0.65, true },
        { "two slots add", [] (ModulationReadouts& t)
          {
              t.setSlot (1, src::lfo1, { { dest::cutoff, 0.5f } });
              t.setSlot (2, src::velocity, { { dest::cutoff, 0.5f } });
              t.setSlotOutput (1, 0.3f);
              t.setSlotOutput (2, -0.1f);
          }, 0.6, true },
        { "a slot on two targets of one destination counts twice", [] (ModulationReadouts& t)
          {
              t.setSlot (1, src::lfo1, { { dest::cutoff, 0.5f }, { dest::cutoff, 0.1f } });
              t.setSlotOutput (1, 0.2f);
          }, 0.7, true },
        { "the sum is clamped at the top", [] (ModulationReadouts& t) { t.setSlot (1, src::lfo1, { { dest::cutoff, 1.0f } }); t.setSlotOutput (1, 1.6f); }, 1.0, true },
        { "and at the bottom", [] (ModulationReadouts& t) { t.setSlot (1, src::lfo1, { { dest::cutoff, 1.0f } }); t.setSlotOutput (1, -3.0f); }, 0.0, true },
        { "macro at rest still marks its destination", [] (ModulationReadouts& t) { t.setMacroTarget (3, 2, dest::cutoff, 0.8f); }, 0.5, true },
        { "macro at 0.5 with depth 0.8", [] (ModulationReadouts& t)
          {
              // Macros count from 1 in the parameter ids but from 0 in setMacroValue, so both
              // lines mean the same macro. It adds 0.5 * 0.8 = 0.4, which puts the ring at 0.5 +
              // 0.2 = 0.7.
              t.setMacroTarget (3, 2, dest::cutoff, 0.8f);
              t.processor.setMacroValue (2, 0.5f, 1);
          }, 0.7, true },
        { "a depth-0 slot marks the knob but sits at rest", [] (ModulationReadouts& t) { t.setSlot (4, src::key, { { dest::cutoff, 0.0f } }); }, 0.5, true },
        { "another destination leaves the cutoff alone", [] (ModulationReadouts& t) { t.setSlot (1, src::lfo1, { { dest::drive, 0.5f } }); t.setSlotOutput (1, 0.4f); }, 0.5, false },
    };
    for (const auto& c : cases)
    {
        // The cases share one fixture, so routes, macro values, slot outputs and knobs are all put
        // back first; otherwise a route or an output from one case would add to the next.
        clearMatrix();
        for (int k = 0; k < 4; ++k)
            processor.setMacroValue (k, 0.0f, 1);
        for (int slot = 1; slot <= 8; ++slot)
            setSlotOutput (slot, 0.0f);
        // A new knob per case starts without a ring position or flag from the case before. The
        // registry is emptied too, as its entries still refer to the old knobs.
        knobs.clear();
        registry.knobs.clear();
        auto& cutoff = wiredKnob (dest::cutoff);

        c.arrange (*this);
        veskand::ui::ModulationReadouts (processor).updateModulationRings (registry);
        EXPECT_NEAR (cutoff.getModulationPosition(), c.expectedCutoffRing, 1.0e-5) << c.what;
        EXPECT_EQ (cutoff.isModulated(), c.expectedCutoffFlag) << c.what;
    }
}

TEST_F (ModulationReadouts, OnlySlotsWithASourceAndAnAudibleDepthCount)
{
    // Slots 1, 4 and 5 make the 3. In slot 4 the first target has no destination despite its depth
    // of 0.9, and the second counts because a negative depth is as audible as a positive one. No
    // slot output is set, so the count rests on the matrix settings alone.
    setSlot (1, src::lfo1, { { dest::cutoff, 0.5f } });
    setSlot (2, src::velocity, { { dest::drive, 0.0f }, { dest::amp, 0.0005f } });        // inaudible
    setSlot (3, 0, { { dest::cutoff, 0.9f } });                                           // no source
    setSlot (4, src::key, { { 0, 0.9f }, { dest::resonance, -0.2f } });                   // second target counts
    setSlot (5, src::modwheel, { { dest::cutoff, 0.3f }, { dest::drive, 0.3f } });        // counted once
    EXPECT_EQ (veskand::ui::ModulationReadouts (processor).countActiveRoutes(), 3);
}

TEST_F (ModulationReadouts, DestroyedKnobsAreDroppedAndNeverTouched)
{
    auto& kept = wiredKnob (dest::cutoff);
    wiredKnob (dest::drive);
    // The registry entry stays behind when the knob is destroyed, and the update below has to
    // notice and remove it. The kept knob was added first, so popping the last one leaves its
    // reference valid.
    knobs.pop_back(); // the page that held it is gone
    setSlot (1, src::lfo1, { { dest::drive, 0.5f }, { dest::cutoff, 0.5f } });
    setSlotOutput (1, 0.2f);
    veskand::ui::ModulationReadouts (processor).updateModulationRings (registry);
    EXPECT_EQ (registry.knobs.size(), 1u);
    // Slot 1 also feeds the destination of the lost knob, but the cutoff gets its output once: 0.5
    // + 0.2 / 2 = 0.6.
    EXPECT_NEAR (kept.getModulationPosition(), 0.6, 1.0e-5);
}

} // namespace modulation_readouts_tests
