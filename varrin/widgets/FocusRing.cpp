/*
 * Keeps a click-through overlay over a root component and paints a ring around the focused control
 * inside it. A focus change picks the control, follow listens to it and its parents below the
 * root, and refresh recomputes the ring's area, clip and scale, which paint then uses. Moves,
 * resizes and visibility changes lead straight to refresh, while a change of parents goes through
 * follow again.
 */
#include "varrin/widgets/FocusRing.h"

#include "varrin/theme/Surfaces.h"
#include "varrin/widgets/TabStops.h"

namespace varrin::widgets
{
FocusRing::FocusRing (juce::Component& r) : root (r)
{
    setInterceptsMouseClicks (false, false);
    setWantsKeyboardFocus (false);
    setAlwaysOnTop (true);
    root.addAndMakeVisible (this);
    root.addComponentListener (this);
    juce::Desktop::getInstance().addFocusChangeListener (this);
    // Picks up a control that already had the focus before the listener was added.
    globalFocusChanged (juce::Component::getCurrentlyFocusedComponent());
}

FocusRing::~FocusRing()
{
    juce::Desktop::getInstance().removeFocusChangeListener (this);
    follow (nullptr);
    root.removeComponentListener (this);
}

void FocusRing::globalFocusChanged (juce::Component* focused)
{
    const auto ours = focused != nullptr && root.isParentOf (focused) && isControlStop (*focused);
    // a panel opened over everything later (a prompt) must not cover the ring of its own controls
    if (ours && root.getChildren().getLast() != this)
        toFront (false);
    follow (ours ? focused : nullptr);
}

// The chain of parents may have changed, so the listeners are rebuilt for the same control.
void FocusRing::componentParentHierarchyChanged (juce::Component&) { follow (control.getComponent()); }

void FocusRing::follow (juce::Component* c)
{
    for (auto& w : watched)
        if (auto* component = w.getComponent(); component != nullptr && component != &root)
            component->removeComponentListener (this);
    watched.clear();
    control = c;
    // Parents are watched too, since scrolling or hiding one of them affects the ring without any
    // callback from the control itself. The root is left out: its listener lasts as long as the
    // ring.
    for (auto* p = c; p != nullptr && p != &root; p = p->getParentComponent())
    {
        p->addComponentListener (this);
        watched.emplace_back (p);
    }
    refresh();
}

void FocusRing::refresh()
{
    if (getBounds() != root.getLocalBounds())
        setBounds (root.getLocalBounds());

    const auto covered = [this]
    {
        const auto reach = (focusRingReach + 1.0f) * scale;
        return area.isEmpty() ? juce::Rectangle<int>() : area.expanded (reach).getSmallestIntegerContainer().getIntersection (clip);
    };
    // Taken before the members change, so that the old ring's pixels can be erased.
    const auto before = covered();

    auto* c = control.getComponent();
    if (c != nullptr && c->isShowing())
    {
        area = getLocalArea (c, c->getLocalBounds().toFloat());
        const auto mine = juce::Component::getApproximateScaleFactorForComponent (this);
        // Relative to the overlay's own scale: a control at 1.5 under an overlay at 1.0 gets a
        // ring scaled by 1.5.
        scale = mine > 0.0f ? juce::Component::getApproximateScaleFactorForComponent (c) / mine : 1.0f;
        clip = getLocalBounds();
        // Nested viewports narrow the clip in turn: spans of 0 to 200 and 150 to 300 leave 150 to
        // 200.
        for (auto* p = c->getParentComponent(); p != nullptr && p != &root; p = p->getParentComponent())
            if (dynamic_cast<juce::Viewport*> (p) != nullptr)
                clip = clip.getIntersection (getLocalArea (p, p->getLocalBounds()));
    }
    else
    {
        area = {};
    }

    const auto after = covered();
    if (before != after || ! after.isEmpty())
    {
        repaint (before);
        repaint (after);
    }
}

void FocusRing::paint (juce::Graphics& g)
{
    if (area.isEmpty() || clip.isEmpty())
        return;
    g.reduceClipRegion (clip);
    paintFocusRing (g, area, scale);
}
} // namespace varrin::widgets
