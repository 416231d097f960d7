#pragma once

// A modal card over its parent component: dims the parent, slides or fades in, keeps Tab inside
// itself while open, closes on Escape or a click outside the card and hands the keyboard focus
// back to whatever had it before. Message thread only.

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace varrin::widgets
{
class FloatingPanel : public juce::Component,
                      private juce::FocusChangeListener
{
public:
    FloatingPanel();
    ~FloatingPanel() override;

    // Runs at the end of every hide() that really closes the panel. It may start the deferred
    // destruction of the panel's owner but must not delete the panel synchronously.
    std::function<void()> onDismiss;

    // Not owned: the caller keeps the content alive while it is set.
    void setContent (juce::Component* newContent);
    juce::Component* getContent() const noexcept { return content; }

    void setTitle (const juce::String& newTitle);

    // 0 top, 1 bottom, 2 left, 3 right (slides), 4 fade; any other code appears without movement.
    void setEntryEdge (int edge) { entryEdge = edge; }
    int getEntryEdge() const noexcept { return entryEdge; }

    void show();
    void hide();
    bool isOpen() const noexcept { return open; }

    juce::Rectangle<int> cardBounds() const;
    juce::Rectangle<int> contentBounds() const;

    static constexpr int animationMs = 240;

    void mouseDown (const juce::MouseEvent& e) override;
    void parentHierarchyChanged() override;
    std::unique_ptr<juce::ComponentTraverser> createKeyboardFocusTraverser() override;
    void paint (juce::Graphics& g) override;
    void paintOverChildren (juce::Graphics& g) override;
    bool keyPressed (const juce::KeyPress& key) override;
    void resized() override;
    void parentSizeChanged() override;
    void inputAttemptWhenModal() override;

private:
    void fillParent();
    void globalFocusChanged (juce::Component* focused) override;

    juce::Component* content = nullptr;
    int32_t entryEdge = 4;
    bool dimsBackdrop = true;
    bool closesOnEscape = true;
    bool closesOnClickOutside = true;
    bool open = false;
    int32_t cardMargin = 24;
    juce::String title { "Floating panel" };
    juce::WeakReference<juce::Component> rememberedFocus;
    // Where the keys were last inside the card, to give them back there.
    juce::WeakReference<juce::Component> focusInside;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FloatingPanel)
};
} // namespace varrin::widgets
