#include "varrin/widgets/TabStops.h"

#include "varrin/widgets/ClickMenu.h"

#include <algorithm>
#include <limits>
#include <memory>
#include <tuple>

namespace varrin::widgets
{
namespace
{
// Whether a reads before b, both children of one component: above it, or beside it on the left.
bool readsBefore (const juce::Component& a, const juce::Component& b)
{
    const auto ra = a.getBounds(), rb = b.getBounds();
    const auto sideBySide = ra.getY() < rb.getBottom() && rb.getY() < ra.getBottom();
    return ra.getBottom() <= rb.getY() || (sideBySide && ra.getRight() <= rb.getX());
}

// The visible, enabled children in reading order. Each one is taken when no sibling still left
// reads before it, the highest (then leftmost) first; a layout whose controls overlap so that
// no such child is left falls back to the highest.
std::vector<juce::Component*> childrenInReadingOrder (juce::Component& parent)
{
    std::vector<juce::Component*> left;
    for (auto* c : parent.getChildren())
        if (c->isVisible() && c->isEnabled())
            left.push_back (c);

    const auto group = [] (const juce::Component* c)
    {
        const auto order = c->getExplicitFocusOrder();
        return std::make_tuple (order > 0 ? order : std::numeric_limits<int>::max(), c->isAlwaysOnTop() ? 0 : 1);
    };
    std::stable_sort (left.begin(), left.end(), [&] (auto* a, auto* b)
                      { return std::tuple_cat (group (a), std::make_tuple (a->getY(), a->getX()))
                               < std::tuple_cat (group (b), std::make_tuple (b->getY(), b->getX())); });

    std::vector<juce::Component*> ordered;
    while (! left.empty())
    {
        const auto sameGroup = [&] (auto* c) { return group (c) == group (left.front()); };
        const auto groupEnd = std::find_if_not (left.begin(), left.end(), sameGroup);
        auto next = std::find_if (left.begin(), groupEnd, [&] (auto* candidate)
                                  { return std::none_of (left.begin(), groupEnd, [&] (auto* other)
                                                         { return other != candidate && readsBefore (*other, *candidate); }); });
        if (next == groupEnd)
            next = left.begin();
        ordered.push_back (*next);
        left.erase (next);
    }
    return ordered;
}

// Every visible, enabled component inside the container in Tab order; a container nested in it
// counts as one component.
void collect (juce::Component& parent, std::vector<juce::Component*>& into)
{
    for (auto* c : childrenInReadingOrder (parent))
    {
        into.push_back (c);
        if (! c->isKeyboardFocusContainer())
            collect (*c, into);
    }
}

bool wantsTab (const juce::Component& c) { return c.getWantsKeyboardFocus(); }

bool holdsStops (juce::Component& c)
{
    std::vector<juce::Component*> inside;
    collect (c, inside);
    return std::any_of (inside.begin(), inside.end(), [] (auto* d) { return wantsTab (*d); });
}

juce::Component* step (juce::Component* current, bool forwards)
{
    auto* container = current != nullptr ? current->findKeyboardFocusContainer() : nullptr;
    if (container == nullptr)
        return nullptr;
    std::vector<juce::Component*> all;
    collect (*container, all);
    if (! forwards)
        std::reverse (all.begin(), all.end());
    const auto here = std::find (all.begin(), all.end(), current);
    if (here == all.end())
        return nullptr;
    const auto next = std::find_if (std::next (here), all.end(), [] (auto* c) { return isControlStop (*c); });
    return next == all.end() ? nullptr : *next;
}
} // namespace

bool isControlStop (juce::Component& c) { return wantsTab (c) && ! holdsStops (c); }

juce::Component* ControlStopsTraverser::getNextComponent (juce::Component* current) { return step (current, true); }

juce::Component* ControlStopsTraverser::getPreviousComponent (juce::Component* current) { return step (current, false); }

std::vector<juce::Component*> ControlStopsTraverser::getAllComponents (juce::Component* parent)
{
    std::vector<juce::Component*> stops;
    if (parent == nullptr)
        return stops;
    collect (*parent, stops);
    stops.erase (std::remove_if (stops.begin(), stops.end(), [] (auto* c) { return ! isControlStop (*c); }), stops.end());
    return stops;
}

bool tabIntoControls (juce::Component& container, const juce::KeyPress& key)
{
    const auto mods = key.getModifiers();
    if (key.getKeyCode() != juce::KeyPress::tabKey || mods.isCtrlDown() || mods.isAltDown() || ! container.hasKeyboardFocus (false))
        return false;
    const auto controls = container.createKeyboardFocusTraverser()->getAllComponents (&container);
    if (! controls.empty())
        (mods.isShiftDown() ? controls.back() : controls.front())->grabKeyboardFocus();
    return true;
}

namespace
{
// A label keeps the keys inside itself while its field is open (it is a keyboard focus container):
// from the field, Tab moves as from the label among the label's neighbours.
class TypedInPlaceTraverser : public ControlStopsTraverser
{
public:
    explicit TypedInPlaceTraverser (juce::Label& l) : label (l) {}

    juce::Component* getNextComponent (juce::Component* current) override { return ControlStopsTraverser::getNextComponent (asLabel (current)); }
    juce::Component* getPreviousComponent (juce::Component* current) override
    {
        return ControlStopsTraverser::getPreviousComponent (asLabel (current));
    }

private:
    juce::Component* asLabel (juce::Component* current) const
    {
        return current != nullptr && current == label.getCurrentTextEditor() ? &label : current;
    }

    juce::Label& label;
};
} // namespace

std::unique_ptr<juce::ComponentTraverser> TypedInPlaceLabel::createKeyboardFocusTraverser()
{
    return std::make_unique<TypedInPlaceTraverser> (*this);
}

juce::TextEditor* TypedInPlaceLabel::createEditorComponent()
{
    // JUCE's field, with the label's font and colours, made again as one whose menu opens beside
    // the pointer
    const std::unique_ptr<juce::TextEditor> made (juce::Label::createEditorComponent());
    auto* field = new TextField (made->getName());
    made->copyAllExplicitColoursTo (*field);
    field->applyFontToAllText (made->getFont());
    // a field puts its text at the top unless told otherwise: the name would jump as typing starts
    field->setJustification (getJustificationType());
    field->setIndents (getBorderSize().getLeft(), 0);
    return field;
}
} // namespace varrin::widgets
