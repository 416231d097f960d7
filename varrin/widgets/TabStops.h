#pragma once

// Where Tab stops, and in which order: at the controls, as a page is read (top to bottom, and left
// to right along a row, a card or a row as a whole), never at a page, panel or overlay that only
// holds the keys for the controls inside it (a stop there would show nothing and press nothing).
// Also how a panel that keeps Tab among its own controls lets Tab in while it holds the keys
// itself. Message thread only.

#include "varrin/widgets/KeyFocus.h"

namespace varrin::widgets
{
// Tab as with NoDefaultFocusTraverser, in reading order: among the children of one component,
// those with an explicit focus order come first, in that order; then each child comes after
// every sibling above it and every sibling beside it on the left (JUCE orders siblings by their
// top edge alone, so a taller control at the end of a row came before the row's lower line).
// Components that hold stops of their own are passed over.
class ControlStopsTraverser : public NoDefaultFocusTraverser
{
public:
    juce::Component* getNextComponent (juce::Component* current) override;
    juce::Component* getPreviousComponent (juce::Component* current) override;
    std::vector<juce::Component*> getAllComponents (juce::Component* parent) override;
};

// A label whose text is typed in place (editable): Tab and Shift + Tab from its field go on in
// reading order (juce::Label's own way goes in JUCE's order, which reads a row by the tops of its
// controls alone), and the field keeps the text where the label showed it.
class TypedInPlaceLabel : public juce::Label
{
public:
    std::unique_ptr<juce::ComponentTraverser> createKeyboardFocusTraverser() override;

protected:
    juce::TextEditor* createEditorComponent() override;
};

// Whether Tab stops at c: it takes the keys and holds no stops of its own.
bool isControlStop (juce::Component& c);

// For a keyboard focus container: Tab (Shift + Tab) while the container itself holds the keys
// goes to its first (last) control, where JUCE would go on to whatever follows the container.
// True when it took the key.
bool tabIntoControls (juce::Component& container, const juce::KeyPress& key);
} // namespace varrin::widgets
