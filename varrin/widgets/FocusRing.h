#pragma once

// Shows which control has the keys: the focus ring around it, painted over everything inside a
// window's root, whatever state the control paints itself in (filled, selected, switched on) and
// whether or not it repaints when the keys come and go. It follows the control as it moves or
// scrolls and goes with it; a page, panel or overlay that only holds the keys for the controls
// inside it gets none. Message thread only.

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

namespace varrin::widgets
{
class FocusRing : public juce::Component,
                  private juce::FocusChangeListener,
                  private juce::ComponentListener
{
public:
    // Lies over the whole of root, as its top child; root must outlive it.
    explicit FocusRing (juce::Component& root);
    ~FocusRing() override;

    // The control the ring is around, or null.
    juce::Component* getControl() const noexcept { return control.getComponent(); }

    void paint (juce::Graphics& g) override;

private:
    void globalFocusChanged (juce::Component* focused) override;
    void componentMovedOrResized (juce::Component&, bool, bool) override { refresh(); }
    void componentVisibilityChanged (juce::Component&) override { refresh(); }
    void componentParentHierarchyChanged (juce::Component&) override;
    void componentBeingDeleted (juce::Component&) override { follow (nullptr); }

    void follow (juce::Component* c);
    void refresh();

    juce::Component& root;
    juce::Component::SafePointer<juce::Component> control;
    std::vector<juce::Component::SafePointer<juce::Component>> watched; // the control and its parents
    juce::Rectangle<float> area; // the control, in this component
    juce::Rectangle<int> clip;   // where it shows: inside every view that scrolls it
    float scale = 1.0f;
};
} // namespace varrin::widgets
