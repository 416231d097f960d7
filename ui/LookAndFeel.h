#pragma once

// Makes the JUCE widgets the editor uses without drawing them itself (text buttons, combo boxes,
// labels, alert windows, popup menus, slider pop-ups) match its own controls: canonical
// surfaces, role fonts and palette colours read at paint time. The editor owns one and sets it
// on itself, so every child inherits it. Message thread only.

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

namespace veskand::ui
{
// Where an alert's parts sit in its window, in the alert's own units (its window shows them at the
// display scale of the editor that opened it).
struct AlertLayout
{
    juce::Rectangle<int> box;                  // the whole window, at the origin
    juce::Rectangle<int> icon;                 // empty for an alert without one
    juce::Rectangle<int> title, message;       // the message is empty when there is none
    std::vector<juce::Rectangle<int>> buttons; // in the order the alert's buttons were given
};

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

    // ---- alerts: the icon at the top left, the title beside it and the wrapped message under the
    // title, the buttons along the bottom right (the one Return presses rightmost), the box as
    // large as that. A message too long for the box ends its last line with an ellipsis.
    AlertLayout layoutAlert (const juce::MessageBoxOptions& alert);
    // The box, icon, title and message; the buttons are components and paint themselves.
    void paintAlert (juce::Graphics& g, const juce::MessageBoxOptions& alert, const AlertLayout& layout);
    // Puts an alert's buttons, given in the alert's order, where the layout has them, and marks the
    // one Return presses.
    static void placeAlertButtons (const AlertLayout& layout, const std::vector<juce::Button*>& buttons);
    // The layout of an alert window this look-and-feel made; null for any other.
    static const AlertLayout* layoutOf (const juce::AlertWindow& alert);
    // A button that Return presses has its text in the accent colour.
    static inline const juce::Identifier alertDefaultButtonProperty { "veskand.alertDefaultButton" };

    // An alert is a window of its own, outside the editor: it is made to paint with this look.
    juce::AlertWindow* createAlertWindow (const juce::String& title, const juce::String& message, const juce::String& button1,
                                          const juce::String& button2, const juce::String& button3,
                                          juce::MessageBoxIconType iconType, int numButtons,
                                          juce::Component* associatedComponent) override;
    void drawAlertBox (juce::Graphics& g, juce::AlertWindow& alert, const juce::Rectangle<int>& textArea,
                       juce::TextLayout& textLayout) override;
    int getAlertWindowButtonHeight() override;
    juce::Array<int> getWidthsForTextButtons (juce::AlertWindow& alert, const juce::Array<juce::TextButton*>& buttons) override;

    juce::Font getPopupMenuFont() override;

    void drawComboBox (juce::Graphics& g, int width, int height, bool down, int arrowX, int arrowY, int arrowW,
                       int arrowH, juce::ComboBox& box) override;
    juce::Font getComboBoxFont (juce::ComboBox& box) override;
    void positionComboBoxText (juce::ComboBox& box, juce::Label& label) override;
    juce::Label* createComboBoxTextBox (juce::ComboBox& box) override;
    // A list opened by a click on its box hangs from the box, clear of the pointer.
    juce::PopupMenu::Options getOptionsForComboBoxPopupMenu (juce::ComboBox& box, juce::Label& label) override;

    void drawLabel (juce::Graphics& g, juce::Label& label) override;
    // A text field with the keys shows it as every other does, in the theme's focus colour, unless
    // it names a colour of its own for that.
    void drawTextEditorOutline (juce::Graphics& g, int width, int height, juce::TextEditor& field) override;
    juce::Font getLabelFont (juce::Label& label) override;

    juce::Font getSliderPopupFont (juce::Slider& slider) override;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LookAndFeel)
};
} // namespace veskand::ui
