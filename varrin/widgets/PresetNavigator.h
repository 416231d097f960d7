#pragma once

// The header strip that shows the current preset: previous and next buttons, the name (click to
// rename in place, right-click for the preset menu), the position as "03 / 12" and a BROWSE
// button. It knows nothing of presets; it shows what it is told and reports clicks. Message
// thread only.

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace varrin::widgets
{
class PresetNavigator : public juce::Component,
                        public juce::SettableTooltipClient
{
public:
    // juce::Button already carries a settable tooltip.
    class ArrowButton : public juce::Button
    {
    public:
        ArrowButton (const juce::String& name, bool next) : juce::Button (name), isNext (next) {}
        void paintButton (juce::Graphics& g, bool highlighted, bool down) override;

    private:
        bool isNext;
    };

    class BrowseButton : public juce::Button
    {
    public:
        explicit BrowseButton (const juce::String& name) : juce::Button (name) {}
        void paintButton (juce::Graphics& g, bool highlighted, bool down) override;
    };

    PresetNavigator();
    ~PresetNavigator() override;

    std::function<void()> onPrevious;
    std::function<void()> onNext;
    std::function<void()> onBrowse;
    std::function<void (const juce::String&)> onNameCommitted;
    // What the rename field opens with, when the name shown carries marks that are not the name
    // (the edited mark); empty: the name shown.
    std::function<juce::String()> editableName;

    // Both are shown as at least 1.
    void setPosition (int index, int count);
    void setPresetName (const juce::String& name);
    void setPresetMenuHandler (std::function<void (juce::Component&)> handler);

    void beginPresetNameEdit();
    void commitPresetNameEdit();

    int getPresetIndex() const noexcept { return presetIndex; }
    int getPresetCount() const noexcept { return presetCount; }
    const juce::String& getPresetName() const noexcept { return presetName; }
    juce::String positionText() const;
    juce::Rectangle<int> nameArea() const;
    juce::TextEditor* getNameEditor() const noexcept { return nameEditor.get(); }
    ArrowButton& getPreviousButton() noexcept { return *previousButton; }
    ArrowButton& getNextButton() noexcept { return *nextButton; }
    BrowseButton& getBrowseButton() noexcept { return *browseButton; }

    void mouseMove (const juce::MouseEvent& e) override;
    void mouseExit (const juce::MouseEvent& e) override;
    void mouseDown (const juce::MouseEvent& e) override;
    void paint (juce::Graphics& g) override;
    void resized() override;

private:
    static std::unique_ptr<ArrowButton> createArrowButton (bool isNext, const juce::String& name);
    void discardPresetNameEdit();

    int32_t presetIndex = 1;
    int32_t presetCount = 1;
    juce::String presetName;
    bool nameHovered = false;
    std::unique_ptr<ArrowButton> previousButton;
    std::unique_ptr<ArrowButton> nextButton;
    std::unique_ptr<BrowseButton> browseButton;
    std::unique_ptr<juce::TextEditor> nameEditor;
    std::function<void (juce::Component&)> presetMenuHandler;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PresetNavigator)
};
} // namespace varrin::widgets
