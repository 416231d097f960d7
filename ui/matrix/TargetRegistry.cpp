/*
 * Tracks which controls modulate which destination for each editor window, and leads a control to
 * the right registry. Two process-wide lists of non-owning pointers are shared: a registry joins
 * the live list when constructed and the current order through makeCurrent, and its destructor
 * takes it out of both. forComponent searches the live list by window and otherwise falls back on
 * the current order.
 */
#include "ui/matrix/TargetRegistry.h"

#include <algorithm>

namespace veskand::ui::matrix
{
namespace
{
// Every registry alive, and those made current in the order they were made so (last = current).
std::vector<TargetRegistry*>& liveRegistries()
{
    static std::vector<TargetRegistry*> registries;
    return registries;
}

std::vector<TargetRegistry*>& currentOrder()
{
    static std::vector<TargetRegistry*> registries;
    return registries;
}

void removeFrom (std::vector<TargetRegistry*>& list, TargetRegistry* registry)
{
    // Does nothing for a registry that is not listed, which the destructor needs for one never
    // made current.
    list.erase (std::remove (list.begin(), list.end(), registry), list.end());
}

void dropDeadAndUnrouted (std::vector<TargetRegistry::Entry>& list)
{
    // Erasing invalidates iterators, so this must not run from a callback of forEachLiveKnob or
    // forEachLiveScrubField on the same list.
    list.erase (std::remove_if (list.begin(), list.end(),
                                [] (const TargetRegistry::Entry& e) { return e.control.get() == nullptr || e.destination <= 0; }),
                list.end());
}
} // namespace

TargetRegistry::TargetRegistry()
{
    liveRegistries().push_back (this);
}

TargetRegistry::TargetRegistry (juce::Component& window) : TargetRegistry()
{
    editorWindow = &window;
}

TargetRegistry::~TargetRegistry()
{
    // Leaving both lists first keeps code that runs during the teardown below from reaching this
    // registry through current() or forComponent.
    removeFrom (currentOrder(), this);
    removeFrom (liveRegistries(), this);
    // watchers and notices reach into the window and the controls: they go first
    attachments.clear();
    onOpenMatrix = nullptr;
    onDestinationFocus = nullptr;
    knobs.clear();
    scrubFields.clear();
}

TargetRegistry& TargetRegistry::fallback()
{
    static TargetRegistry registry;
    return registry;
}

TargetRegistry& TargetRegistry::current()
{
    const auto& order = currentOrder();
    return order.empty() ? fallback() : *order.back();
}

void TargetRegistry::makeCurrent (TargetRegistry* registry)
{
    if (registry == nullptr)
        return;
    auto& order = currentOrder();
    // Moves the registry to the end rather than listing it twice: A, B becomes B, A, and when A is
    // destroyed B is current again.
    removeFrom (order, registry);
    order.push_back (registry);
}

TargetRegistry& TargetRegistry::forComponent (const juce::Component& control)
{
    // Starts at the control itself and climbs, so the innermost registered window wins. A registry
    // without a window, or whose window is gone, reads as null and cannot match.
    for (auto* c = &control; c != nullptr; c = c->getParentComponent())
        for (auto* registry : liveRegistries())
            if (registry->editorWindow.get() == c)
                return *registry;
    return current();
}

void TargetRegistry::compact()
{
    current().compactKnobs();
}

void TargetRegistry::compactKnobs()
{
    dropDeadAndUnrouted (knobs);
}

void TargetRegistry::pruneScrubFields()
{
    dropDeadAndUnrouted (scrubFields);
}

TargetRegistry::Attachment* TargetRegistry::getAttachment (const juce::String& key) const
{
    for (const auto& [k, a] : attachments)
        if (k == key)
            return a.get();
    return nullptr;
}

void TargetRegistry::setAttachment (const juce::String& key, std::unique_ptr<Attachment> attachment)
{
    // Keeps each key at most once. Passing null just removes the key, and an old attachment is
    // destroyed before the new one is added.
    for (auto it = attachments.begin(); it != attachments.end(); ++it)
    {
        if (it->first == key)
        {
            // the old one goes after it has left the list, so it may look itself up while it goes
            auto old = std::move (it->second);
            attachments.erase (it);
            break;
        }
    }
    if (attachment != nullptr)
        attachments.emplace_back (key, std::move (attachment));
}

void pruneScrubFieldTargets()
{
    TargetRegistry::current().pruneScrubFields();
}

bool isShownInWindow (const juce::Component& control)
{
    auto middle = control.getLocalBounds().toFloat().getCentre();
    for (auto* c = &control; c != nullptr; c = c->getParentComponent())
    {
        // The middle is in c's own coordinates here. A 40 wide control at x 300 in a 200 wide
        // parent has its middle at 320 there, so the parent's turn fails.
        if (! c->getLocalBounds().toFloat().contains (middle))
            return false;
        auto* parent = c->getParentComponent();
        // The top-level component leaves before the visibility test, so a window not yet shown
        // does not count against the control.
        if (parent == nullptr)
            break;
        if (! c->isVisible())
            return false;
        middle = parent->getLocalPoint (c, middle);
    }
    return true;
}
} // namespace veskand::ui::matrix
