#pragma once

// A 96 x 44 toggle button in the library's look, normal or danger (error-coloured accents), for
// page switches, mode tabs and on/off switches. Owners set its tooltip and toggle state.
// Message thread only.

#include <juce_gui_basics/juce_gui_basics.h>

namespace varrin::widgets
{
class Tab : public juce::Button
{
public:
    enum Variant : int32_t
    {
        normal = 0,
        danger = 1
    };

    explicit Tab (juce::String name);
    ~Tab() override;

    void setVariant (int newVariant);
    int getVariant() const { return variant; }

    void paintButton (juce::Graphics& g, bool highlighted, bool down) override;

private:
    int32_t variant = normal;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Tab)
};
} // namespace varrin::widgets
