#pragma once

// Makes the JUCE widgets the editor uses without drawing them itself (text buttons, combo boxes,
// labels, alert windows, popup menus, slider pop-ups) match its own controls: canonical
// surfaces, role fonts and palette colours read at paint time. The editor owns one and sets it
// on itself, so every child inherits it. Message thread only.

#include <juce_gui_basics/juce_gui_basics.h>

namespace veskand::ui
{
class LookAndFeel : public juce::LookAndFeel_V4
{
public:
    LookAndFeel();
    ~LookAndFeel() override;

    // A combo box is compact when either of these properties is true.
    static inline const juce::Identifier compactChoiceProperty { "veskand.compactChoice" };
    static inline const juce::Identifier libraryCompactChoiceProperty { "varrin.compactChoice" };
    static bool isCompactChoice (const juce::ComboBox& box);

    void drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour& backgroundColour,
                               bool highlighted, bool down) override;
    juce::Font getTextButtonFont (juce::TextButton& button, int buttonHeight) override;
    void drawButtonText (juce::Graphics& g, juce::TextButton& button, bool highlighted, bool down) override;

    juce::Font getAlertWindowTitleFont() override;
    juce::Font getAlertWindowMessageFont() override;
    juce::Font getAlertWindowFont() override;

    juce::Font getPopupMenuFont() override;

    void drawComboBox (juce::Graphics& g, int width, int height, bool down, int arrowX, int arrowY, int arrowW,
                       int arrowH, juce::ComboBox& box) override;
    juce::Font getComboBoxFont (juce::ComboBox& box) override;
    void positionComboBoxText (juce::ComboBox& box, juce::Label& label) override;
    juce::Label* createComboBoxTextBox (juce::ComboBox& box) override;

    void drawLabel (juce::Graphics& g, juce::Label& label) override;
    juce::Font getLabelFont (juce::Label& label) override;

    juce::Font getSliderPopupFont (juce::Slider& slider) override;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LookAndFeel)
};
} // namespace veskand::ui
