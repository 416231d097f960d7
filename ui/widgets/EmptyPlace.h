#pragma once

// The stand-in look of a part of the editor that is laid out but not filled yet: a dashed outline
// and the part's name, so a screenshot shows where it sits. Message thread only.

#include <juce_gui_basics/juce_gui_basics.h>

namespace veskand::ui::widgets
{
void paintEmptyPlace (juce::Graphics& g, juce::Rectangle<int> area, const juce::String& caption);

// A component that is only such a place, the base of the parts still to be filled.
class EmptyPlace : public juce::Component
{
public:
    explicit EmptyPlace (juce::String placeCaption) : caption (std::move (placeCaption)) {}
    void paint (juce::Graphics& g) override { paintEmptyPlace (g, getLocalBounds(), caption); }
    const juce::String& getCaption() const noexcept { return caption; }

private:
    juce::String caption;
};
} // namespace veskand::ui::widgets
