#include "varrin/widgets/FloatingPanel.h"

#include "varrin/theme/Surfaces.h"
#include "varrin/widgets/KeyFocus.h"

namespace varrin::widgets
{
namespace
{
constexpr int contentInset = 12;
constexpr int smallestCardSide = 96;
constexpr float backdropAlpha = 0.62f;

// Tab and Shift+Tab cycle through the panel's own components and never leave it: every component
// inside the panel asks its parents for a traverser, and the panel answers with this one.
class TrappedKeyboardFocusTraverser : public juce::KeyboardFocusTraverser
{
public:
    explicit TrappedKeyboardFocusTraverser (FloatingPanel& p) : panel (&p) {}

    juce::Component* getDefaultComponent (juce::Component* parentComponent) override
    {
        auto* p = panel.getComponent();
        if (p == nullptr)
            return nullptr;
        parentComponent = insidePanel (parentComponent) ? parentComponent : p;
        if (auto* c = juce::KeyboardFocusTraverser::getDefaultComponent (parentComponent); insidePanel (c))
            return c;
        for (auto* c : getAllComponents (parentComponent))
            if (c != nullptr)
                return c;
        return nullptr;
    }

    juce::Component* getNextComponent (juce::Component* current) override { return step (current, +1); }
    juce::Component* getPreviousComponent (juce::Component* current) override { return step (current, -1); }

    std::vector<juce::Component*> getAllComponents (juce::Component* parentComponent) override
    {
        auto* p = panel.getComponent();
        if (p == nullptr)
            return {};
        auto all = juce::KeyboardFocusTraverser::getAllComponents (insidePanel (parentComponent) ? parentComponent : p);
        all.erase (std::remove_if (all.begin(), all.end(), [this] (juce::Component* c) { return ! insidePanel (c); }),
                   all.end());
        return all;
    }

private:
    bool insidePanel (const juce::Component* c) const
    {
        auto* p = panel.getComponent();
        return c != nullptr && p != nullptr && (c == p || p->isParentOf (c));
    }

    juce::Component* step (juce::Component* current, int direction)
    {
        auto* p = panel.getComponent();
        if (p == nullptr)
            return nullptr;
        const auto all = getAllComponents (p);
        if (all.empty())
            return nullptr;
        const auto n = (int) all.size();
        const auto it = std::find (all.begin(), all.end(), current);
        if (it == all.end())
            return all.front();
        const auto i = (int) std::distance (all.begin(), it);
        return all[(size_t) ((i + direction + n) % n)];
    }

    juce::Component::SafePointer<FloatingPanel> panel;
};
} // namespace

FloatingPanel::FloatingPanel()
{
    setOpaque (false);
    setWantsKeyboardFocus (true);
    setMouseClickGrabsKeyboardFocus (true);
    setInterceptsMouseClicks (true, true);
    setAlwaysOnTop (true);
    setVisible (false);
    setAlpha (0.0f);
    juce::Component::setTitle (title);
}

FloatingPanel::~FloatingPanel()
{
    juce::Desktop::getInstance().removeFocusChangeListener (this);
    if (isCurrentlyModal (false))
        exitModalState (0);
    juce::Desktop::getInstance().getAnimator().cancelAnimation (this, false);
    rememberedFocus = nullptr;
}

void FloatingPanel::setContent (juce::Component* newContent)
{
    if (newContent == content)
        return;
    if (content != nullptr)
        removeChildComponent (content);
    content = newContent;
    if (content != nullptr)
    {
        addAndMakeVisible (content, -1);
        content->setBounds (contentBounds());
    }
}

void FloatingPanel::setTitle (const juce::String& newTitle)
{
    title = newTitle;
    juce::Component::setTitle (newTitle);
}

juce::Rectangle<int> FloatingPanel::cardBounds() const
{
    const auto b = getLocalBounds();
    const auto w = b.getWidth(), h = b.getHeight();
    if (w <= 0 || h <= 0)
        return b;
    const auto m = juce::jmin ((int) cardMargin, juce::jmin (w, h) / 4);
    const auto insetW = juce::jmax (0, w - 2 * m), insetH = juce::jmax (0, h - 2 * m);
    if (insetW < smallestCardSide || insetH < smallestCardSide)
        return b;
    return { b.getX() + m, b.getY() + m, insetW, insetH };
}

juce::Rectangle<int> FloatingPanel::contentBounds() const
{
    const auto card = cardBounds();
    return { card.getX() + contentInset, card.getY() + contentInset, juce::jmax (0, card.getWidth() - 2 * contentInset),
             juce::jmax (0, card.getHeight() - 2 * contentInset) };
}

void FloatingPanel::fillParent()
{
    if (auto* parent = getParentComponent())
        setBounds (parent->getLocalBounds());
}

void FloatingPanel::show()
{
    if (open)
        return;
    open = true;

    fillParent();
    // opened by a mouse pick from a menu, the window has lost the focus to the menu's click and
    // will give the keys back to what it held before it: that is where they were
    rememberedFocus = keysHolderOf (*this);

    // Focus needs a panel on screen; one painted off screen opens without taking it.
    setVisible (true);
    const auto canFocus = isShowing();
    toFront (canFocus);

    auto& animator = juce::Desktop::getInstance().getAnimator();
    animator.cancelAnimation (this, false);
    setAlpha (entryEdge == 4 ? 0.0f : 1.0f);

    const auto w = getWidth(), h = getHeight();
    const juce::Rectangle<int> finalBounds (0, 0, w, h);
    switch (entryEdge)
    {
        case 0: setBounds (finalBounds.withPosition (0, -h)); break;
        case 1: setBounds (finalBounds.withPosition (0, h)); break;
        case 2: setBounds (finalBounds.withPosition (-w, 0)); break;
        case 3: setBounds (finalBounds.withPosition (w, 0)); break;
        default: setBounds (finalBounds); break;
    }
    animator.animateComponent (this, finalBounds, 1.0f, animationMs, false, 1.0, 0.0);

    enterModalState (canFocus, nullptr, false);
    focusInside = nullptr;
    juce::Desktop::getInstance().addFocusChangeListener (this);

    if (canFocus)
    {
        if (content != nullptr)
            content->grabKeyboardFocus();
        else
            grabKeyboardFocus();
    }
}

// The window hands the keys back to what had them when it last lost them, as it regains the
// focus from a menu that has just closed (the menu that opened this panel, say): behind an open
// panel that is a control the panel blocks, and typing would go nowhere. While the panel is the
// window's topmost modal component the keys stay inside it.
void FloatingPanel::globalFocusChanged (juce::Component* focused)
{
    if (! open || focused == nullptr)
        return;
    if (focused == this || isParentOf (focused))
    {
        focusInside = focused;
        return;
    }
    if (juce::Component::getCurrentlyModalComponent() != this || focused->getTopLevelComponent() != getTopLevelComponent())
        return;
    if (auto* inside = focusInside.get(); inside != nullptr && inside->isShowing())
        inside->grabKeyboardFocus();
    else if (content != nullptr)
        content->grabKeyboardFocus();
    else
        grabKeyboardFocus();
}

void FloatingPanel::hide()
{
    if (! open)
        return;
    open = false;
    juce::Desktop::getInstance().removeFocusChangeListener (this);
    focusInside = nullptr;

    // Also when a menu opened from the content is modal above it: a closed panel must never stay
    // in the modal stack, where it would keep swallowing every click of the window.
    if (isCurrentlyModal (false))
        exitModalState (0);

    auto& animator = juce::Desktop::getInstance().getAnimator();
    animator.cancelAnimation (this, false);
    animator.fadeOut (this, animationMs);
    setVisible (false);

    if (auto* previous = rememberedFocus.get(); previous != nullptr && previous->getPeer() != nullptr)
        giveKeysTo (*previous);
    rememberedFocus = nullptr;

    if (onDismiss)
        onDismiss();
}

void FloatingPanel::mouseDown (const juce::MouseEvent& e)
{
    // Only clicks on the panel itself arrive here; the content takes its own.
    if (closesOnClickOutside && ! cardBounds().contains (e.getPosition()))
        hide();
}

void FloatingPanel::parentHierarchyChanged()
{
    if (open)
        fillParent();
}

std::unique_ptr<juce::ComponentTraverser> FloatingPanel::createKeyboardFocusTraverser()
{
    return std::make_unique<TrappedKeyboardFocusTraverser> (*this);
}

void FloatingPanel::paint (juce::Graphics& g)
{
    const auto card = cardBounds();
    if (card.getWidth() > 0 && card.getHeight() > 0)
        paintSurface (g, card, SurfaceRole::surfacePopup, 8.0f, 1.0f);
}

void FloatingPanel::paintOverChildren (juce::Graphics& g)
{
    if (! dimsBackdrop)
        return;
    juce::RectangleList<int> outside (getLocalBounds());
    outside.subtract (cardBounds());
    if (outside.isEmpty())
        return;
    g.setColour (currentTheme().colour (ColourRole::surfaceBase).withAlpha (backdropAlpha));
    g.fillRectList (outside);
}

bool FloatingPanel::keyPressed (const juce::KeyPress& key)
{
    const auto mods = key.getModifiers();
    if (closesOnEscape && key.getKeyCode() == juce::KeyPress::escapeKey && ! mods.isShiftDown() && ! mods.isCtrlDown()
        && ! mods.isAltDown())
    {
        hide();
        return true;
    }
    return false;
}

void FloatingPanel::resized()
{
    if (content != nullptr)
        content->setBounds (contentBounds());
}

void FloatingPanel::parentSizeChanged()
{
    fillParent();
}

void FloatingPanel::inputAttemptWhenModal()
{
    // Clicking elsewhere is a way of saying "never mind": no alert sound, no bringing to front.
    if (closesOnClickOutside)
        hide();
}
} // namespace varrin::widgets
