#pragma once

// One modulation source as a draggable chip: a coloured dot, the source's name and a grip. A drag
// carries the source's key as its drag-and-drop description; a click, Return or Space activates
// it. The chip knows nothing of modulation: its owner supplies the key, name, colour and
// callbacks. Message thread only.

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace varrin::widgets
{
class SourceChip : public juce::Component,
                   public juce::TooltipClient
{
public:
    SourceChip (juce::String dragKey, juce::String displayName);
    ~SourceChip() override;

    void setSource (juce::String dragKey, juce::String displayName, juce::String description, juce::Colour colour,
                    bool dimmed);
    void setOnActivate (std::function<void()> handler);
    void setDragHandlers (std::function<void (const juce::String& key, juce::Colour colour)> onStart,
                          std::function<void()> onEnd);
    void setDraggable (bool shouldBeDraggable);
    void setCompact (bool shouldBeCompact);
    void setDimmed (bool shouldBeDimmed);
    // The dot's and the drag's colour alone; repaints only when it changes.
    void setSourceColour (juce::Colour newColour);
    juce::Colour getSourceColour() const { return colour; }

    const juce::String& getDragKey() const { return dragKey; }
    const juce::String& getDisplayName() const { return displayName; }
    bool isDraggable() const { return draggable; }
    bool isDragging() const { return dragging; }

    juce::String getTooltip() override;

    void mouseEnter (const juce::MouseEvent& e) override;
    void mouseExit (const juce::MouseEvent& e) override;
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    void paint (juce::Graphics& g) override;
    bool keyPressed (const juce::KeyPress& key) override;
    // its own outline shows the keys: it is drawn anew when they come and go
    void focusGained (FocusChangeType) override { repaint(); }
    void focusLost (FocusChangeType) override { repaint(); }

private:
    void refreshTooltip();

    juce::String dragKey;
    juce::String displayName;
    juce::String description;
    juce::Colour colour;
    bool dimmed = false;
    bool draggable = true;
    bool compact = false;
    bool dragging = false;
    bool hovered = false;
    bool pressed = false;
    std::function<void()> onActivate;
    std::function<void (const juce::String&, juce::Colour)> onDragStart;
    std::function<void()> onDragEnd;
    juce::String tooltipText;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SourceChip)
};
} // namespace varrin::widgets
