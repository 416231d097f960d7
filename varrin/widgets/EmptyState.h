#pragma once

// A transparent placeholder where a list or panel has nothing to show: an optional icon, a title
// and a message of up to three wrapped lines, centred in a column at most 312 px wide. Clicks go
// through to its children. Message thread only.

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace varrin::widgets
{
class EmptyState : public juce::Component
{
public:
    using IconPainter = std::function<void (juce::Graphics&, const juce::Rectangle<float>&, juce::Colour)>;

    // Where paint puts the parts for the current bounds; an area the content has no room for is
    // empty.
    struct Layout
    {
        juce::Rectangle<int> column;   // x, y, width and the content height
        juce::Rectangle<int> icon;
        juce::Rectangle<int> title;
        juce::Rectangle<int> message;
    };

    static constexpr int columnWidth = 312;
    static constexpr int lineHeight = 22;
    static constexpr int maxMessageLines = 3;

    EmptyState();
    ~EmptyState() override;

    void setTitle (juce::String newTitle);
    void setMessage (juce::String newMessage);
    void setIcon (IconPainter painter);

    const juce::String& getTitle() const { return title; }
    const juce::String& getMessage() const { return message; }

    // Whole lines the message needs at that width, one to three, in px; 0 without a message.
    int messageHeight (int width) const;
    Layout layout() const;

    void paint (juce::Graphics& g) override;

private:
    juce::String title;
    juce::String message;
    IconPainter iconPainter;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (EmptyState)
};
} // namespace varrin::widgets
