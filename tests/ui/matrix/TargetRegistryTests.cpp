/*
 * Checks which registry a caller is handed and how its lists shed entries. The first test runs
 * with no editor alive and pins the shared fallback. The second opens two fake editors and closes
 * them in both orders, looking up registries by component and by currency. The last fills one
 * editor's knob and scrub field lists, then prunes each list separately.
 */
#include "ui/matrix/TargetRegistry.h"

#include <gtest/gtest.h>

using veskand::ui::matrix::TargetRegistry;

namespace
{
// An editor window as far as the registry is concerned: it owns one and makes it current.
struct FakeEditor : juce::Component
{
    // Members are built before this body runs, so registry already exists when its address is
    // handed over.
    FakeEditor() { TargetRegistry::makeCurrent (&registry); }
    TargetRegistry registry { *this };
    juce::Component control;
};

std::vector<int> destinations (const std::vector<TargetRegistry::Entry>& list)
{
    std::vector<int> d;
    for (const auto& e : list)
        d.push_back (e.destination);
    return d;
}
} // namespace

TEST (TargetRegistry, WithoutAnEditorEveryoneGetsTheSameFallback)
{
    auto& a = TargetRegistry::current();
    EXPECT_EQ (&a, &TargetRegistry::current());
    EXPECT_EQ (&a, &TargetRegistry::fallback());
    juce::Component loose;
    EXPECT_EQ (&TargetRegistry::forComponent (loose), &a);
    TargetRegistry::makeCurrent (nullptr);
    EXPECT_EQ (&TargetRegistry::current(), &a);
}

TEST (TargetRegistry, TwoEditorsKeepTheirOwnAndClosingEitherLeavesTheOther)
{
    for (bool closeFirstOpenedFirst : { true, false })
    {
        SCOPED_TRACE (closeFirstOpenedFirst ? "first editor closes first" : "second editor closes first");
        auto first = std::make_unique<FakeEditor>();
        // The parent link ties control to its editor: the parentless component in the test above
        // resolves to the fallback.
        first->addChildComponent (first->control);
        auto second = std::make_unique<FakeEditor>();
        second->addChildComponent (second->control);

        EXPECT_EQ (&TargetRegistry::current(), &second->registry) << "the one built last is current";
        EXPECT_EQ (&TargetRegistry::forComponent (first->control), &first->registry);
        EXPECT_EQ (&TargetRegistry::forComponent (second->control), &second->registry);
        EXPECT_EQ (&TargetRegistry::forComponent (*first), &first->registry);

        // A reference to the owning pointer, so survivor.reset() below destroys the editor itself.
        auto& survivor = closeFirstOpenedFirst ? second : first;
        (closeFirstOpenedFirst ? first : second).reset();
        // Closing the second editor is the harder case, since currency must return to the first.
        EXPECT_EQ (&TargetRegistry::current(), &survivor->registry);
        EXPECT_EQ (&TargetRegistry::forComponent (survivor->control), &survivor->registry);

        survivor.reset();
        EXPECT_EQ (&TargetRegistry::current(), &TargetRegistry::fallback());
    }
}

TEST (TargetRegistry, CompactingDropsDeadAndUnroutedEntriesInPlaceAndTouchesOneListOnly)
{
    FakeEditor editor;
    auto& r = editor.registry;
    juce::Component a, c, field;
    // Held by pointer so they can die while their entries stay listed.
    auto b = std::make_unique<juce::Component>();
    auto deadField = std::make_unique<juce::Component>();
    r.knobs = { { &a, 4 }, { b.get(), 5 }, { &c, 0 }, { &editor.control, 7 } };
    r.scrubFields = { { deadField.get(), 9 }, { &field, 3 } };
    b.reset();
    deadField.reset();

    int visited = 0;
    r.forEachLiveKnob ([&] (juce::Component&, int) { ++visited; });
    // Of 4, 5, 0 and 7, the walk skips 5 (its component is gone) and 0 (no destination).
    EXPECT_EQ (visited, 2) << "a walk that does not compact skips what is gone or unrouted";
    EXPECT_EQ (r.knobs.size(), 4u);

    // Takes no registry: it reaches this one because constructing editor made it current.
    TargetRegistry::compact();
    EXPECT_EQ (destinations (r.knobs), (std::vector<int> { 4, 7 }));
    EXPECT_EQ (r.scrubFields.size(), 2u) << "the scrub fields wait for their own prune";

    veskand::ui::matrix::pruneScrubFieldTargets();
    EXPECT_EQ (destinations (r.scrubFields), (std::vector<int> { 3 }));
}
