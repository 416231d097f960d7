#pragma once

// A caption above one control (a drop-down, a scrub field or a chip), as the cards lay out their
// fields. The box only places the control; its owner keeps it. Message thread only.

#include <juce_gui_basics/juce_gui_basics.h>

namespace varrin::widgets
{
class FieldBox : public juce::Component
{
public:
    explicit FieldBox (juce::String label);
    ~FieldBox() override;

    // Hosts the control as a visible child in place of the previous one.
    void setContent (juce::Component& control);
    // Compact: caption at the top and the control right under it, full width.
    void setCompact (bool shouldBeCompact);

    const juce::String& getLabel() const { return label; }
    juce::Component* getContent() const { return content; }
    bool isCompact() const { return compact; }
    // Where paint draws the caption.
    juce::Rectangle<int> getCaptionBounds() const;

    void paint (juce::Graphics& g) override;
    void resized() override;

private:
    juce::String label;
    juce::Component* content = nullptr;
    bool compact = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FieldBox)
};
} // namespace varrin::widgets
