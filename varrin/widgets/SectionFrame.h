#pragma once

// The framed panel every page and card is built on: a rounded fill with an optional outline and
// a padding inside which subclasses place their children. Its two colours are copies taken at
// construction; the owner restyles it after a theme change. Message thread only.

#include "varrin/theme/Theme.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace varrin::widgets
{
// The frame's drawing for any bounds, for components that are not frames themselves.
void paintFrame (juce::Graphics& g, juce::Rectangle<int> bounds, juce::Colour fill, juce::Colour border, float radius,
                 float borderWidth);

class SectionFrame : public juce::Component
{
public:
    SectionFrame();
    ~SectionFrame() override;

    // The local bounds less the padding on every side, never negative.
    juce::Rectangle<int> getContentBounds() const;

    void setFillColour (juce::Colour colour);
    void setBorderColour (juce::Colour colour);
    // The current theme's colour of the role, read now and kept.
    void setFillRole (ColourRole role);
    void setBorderRole (ColourRole role);
    void setCornerRadius (float radius);
    void setBorderWidth (float width);
    void setPadding (int newPadding);

    int getPadding() const { return padding; }
    juce::Colour getFillColour() const { return fillColour; }
    juce::Colour getBorderColour() const { return borderColour; }
    float getCornerRadius() const { return cornerRadius; }
    float getBorderWidth() const { return borderWidth; }

    void paint (juce::Graphics& g) override;
    void resized() override;

private:
    int32_t padding = 12;
    juce::Colour fillColour;
    juce::Colour borderColour;
    float cornerRadius = 8.0f;
    float borderWidth = 0.0f;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SectionFrame)
};
} // namespace varrin::widgets
