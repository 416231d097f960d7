// Gallery entries of the performance controls: the slider, the wheel and the pressure pad, at rest,
// hovered, held at a value and while the mouse drags them.

#include "Gallery.h"
#include "ControlStage.h"

#include "varrin/widgets/PerformanceControls.h"

namespace
{
using gallery::Entry;
using varrin::widgets::PerformanceSlider;
using varrin::widgets::PerformanceWheel;
using varrin::widgets::PressurePad;

// The same states for each control: a value to hold, and a press point for "pressed".
template <typename Control>
std::unique_ptr<juce::Component> control (const juce::String& stateName, float heldValue, float pressY,
                                          const juce::String& caption = {})
{
    auto c = std::make_unique<Control>();
    if (caption.isNotEmpty())
        c->setCaption (caption);
    if (stateName == "value")
        c->setValue (heldValue, false);
    else if (stateName == gallery::state::hover)
        c->mouseEnter (gallery::mouseEvent (*c, { 10.0f, 40.0f }));
    else if (stateName == gallery::state::pressed)
    {
        c->mouseEnter (gallery::mouseEvent (*c, { 10.0f, pressY }));
        c->mouseDown (gallery::mouseEvent (*c, { 10.0f, pressY }, juce::ModifierKeys::leftButtonModifier));
    }
    return c;
}

const juce::StringArray states { gallery::state::idle, "value", gallery::state::hover, gallery::state::pressed };

const gallery::GalleryRegistration performanceControlsEntries { {
    Entry { "performance-slider", 44, 96, states,
            [] (const juce::String& s) { return control<PerformanceSlider> (s, 0.72f, 30.0f, "VEL"); } },
    Entry { "performance-wheel", 44, 96, states,
            [] (const juce::String& s) { return control<PerformanceWheel> (s, -0.45f, 20.0f, "BEND"); } },
    Entry { "pressure-pad", 96, 96, states,
            [] (const juce::String& s) { return control<PressurePad> (s, 0.4f, 30.0f); } },
} };
} // namespace
