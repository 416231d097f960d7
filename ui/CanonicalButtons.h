#pragma once

// The editor's two self-drawn buttons on the shared control surface: an icon-only button and a
// chip with text and an optional icon (or, as a toggle, a small switch). Both take their
// colours from the palette at every paint. Message thread only.

#include "ui/ControlSurfaces.h"
#include "ui/Typography.h"
#include "varrin/icons/IconCache.h"

namespace veskand::ui::primitives::canonical
{
// Paints an icon into a rectangle in a colour; may be empty.
using IconPainter = varrin::IconPainter;

// juce::Button already carries a settable tooltip.
class IconButton : public juce::Button
{
public:
    IconButton (const juce::String& name, IconPainter painter, SurfaceVariant variant = SurfaceVariant::iconButton);
    ~IconButton() override;

    void setIconPainter (IconPainter painter);
    SurfaceVariant getVariant() const { return variant; }

    // The icon's colour for the button's state (disabled, on, hovered, idle).
    juce::Colour iconColour (bool over) const;

    void paintButton (juce::Graphics& g, bool over, bool down) override;

private:
    IconPainter iconPainter;
    SurfaceVariant variant;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (IconButton)
};

class LabeledChipButton : public juce::Button
{
public:
    static constexpr int defaultIconSize = 16;

    LabeledChipButton (const juce::String& buttonText, FontRole role = FontRole::button,
                       SurfaceVariant variant = SurfaceVariant::plainButton);
    ~LabeledChipButton() override;

    // Replaces the icon and its size in px (a negative size draws no icon square).
    void setIcon (const IconPainter& painter, int sizePx = defaultIconSize);

    FontRole getRole() const { return role; }
    SurfaceVariant getVariant() const { return variant; }
    const juce::Font& getFont() const { return font; }
    int getIconSize() const { return iconSize; }

    // Where the icon and the text go for the current text and bounds; the icon square is empty
    // without a painter. Painting uses it; it is public so the layout can be checked.
    struct ContentLayout
    {
        juce::Rectangle<float> icon;
        juce::Rectangle<float> text;
    };
    ContentLayout contentLayout() const;

    juce::Colour textColour (bool over) const;

    void paintButton (juce::Graphics& g, bool over, bool down) override;

private:
    void paintSwitch (juce::Graphics& g, juce::Rectangle<float> bounds, bool over) const;
    juce::Rectangle<int> textArea() const;

    FontRole role;
    SurfaceVariant variant;
    juce::Font font;
    IconPainter iconPainter;
    int iconSize = defaultIconSize;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LabeledChipButton)
};
} // namespace veskand::ui::primitives::canonical
