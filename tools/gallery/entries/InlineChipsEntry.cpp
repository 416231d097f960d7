// Gallery entries of the inline chips: the slider chip, the toggle chip and the readout.

#include "ControlStage.h"
#include "Gallery.h"

#include "varrin/widgets/InlineChips.h"

namespace
{
using namespace varrin;
using namespace varrin::widgets;
using gallery::Entry;

// Shows the three inline chips on rail surfaces: sliders and a toggle bound to the stage's
// parameter tree, and readouts given fixed texts. Each builder first sets up the resting picture,
// then changes it for the requested state, so a name without a branch shows the controls at rest.
// Slider states are reached through the chip's own handlers and calls, while the toggle's pointer
// states are set on the button.
std::unique_ptr<juce::Component> sliderChip (const juce::String& stateName)
{
    auto stage = std::make_unique<gallery::Stage> (SurfaceRole::railHeader);
    auto& glide = stage->add (std::make_unique<InlineChipSlider> ("glide"), { 8, 8, 132, 28 });
    glide.attach (stage->tree.state, "glide");
    glide.setValueFormatter ([] (double v) { return juce::String (juce::roundToInt (v)) + " ms"; });
    auto& octave = stage->add (std::make_unique<InlineChipSlider> ("oct"), { 148, 8, 84, 28 });
    octave.attach (stage->tree.state, "octave");
    // The plus flag prints the sign for positive numbers and for zero too, so 3 reads "+3" and the
    // parameter's starting value of 0 reads "+0".
    octave.setValueFormatter ([] (double v) { return juce::String::formatted ("%+d", juce::roundToInt (v)); });

    // Hover, press and editing act on the glide chip alone; the octave chip stays at rest beside
    // it. Only the disabled state changes both.
    if (stateName == gallery::state::hover)
        glide.mouseEnter (gallery::mouseEvent (glide, { 60.0f, 14.0f }));
    else if (stateName == gallery::state::pressed)
    {
        glide.mouseEnter (gallery::mouseEvent (glide, { 60.0f, 14.0f }));
        // The enter event comes first, as it would with a real pointer, and no release is sent, so
        // the chip stays pressed.
        glide.mouseDown (gallery::mouseEvent (glide, { 60.0f, 14.0f }));
    }
    else if (stateName == gallery::state::disabled)
    {
        glide.setEnabled (false);
        octave.setEnabled (false);
    }
    else if (stateName == "editing")
    {
        glide.beginValueEntry();
    }
    return stage;
}

std::unique_ptr<juce::Component> toggleChip (const juce::String& stateName)
{
    auto stage = std::make_unique<gallery::Stage> (SurfaceRole::railHeader);
    auto& legato = stage->add (std::make_unique<InlineChipToggle> ("legato"), { 8, 8, 124, 28 });
    legato.attach (stage->tree.state, "legato");
    // The parameter starts true, so the on state needs no branch. For "off" it is written after
    // the chip is attached, which means the chip has to follow a change in the tree.
    if (stateName == "off")
        stage->tree.set ("legato", 0.0f);
    else if (stateName == gallery::state::hover)
        legato.setState (juce::Button::buttonOver);
    else if (stateName == gallery::state::pressed)
        legato.setState (juce::Button::buttonDown);
    else if (stateName == gallery::state::disabled)
        legato.setEnabled (false);
    return stage;
}

std::unique_ptr<juce::Component> readout (const juce::String& stateName)
{
    auto stage = std::make_unique<gallery::Stage> (SurfaceRole::railFooter);
    auto& cpu = stage->add (std::make_unique<InlineChipReadout> ("cpu"), { 8, 6, 96, 24 });
    cpu.setValueText ("4.2 %");
    auto& note = stage->add (std::make_unique<InlineChipReadout> ("note"), { 112, 6, 96, 24 });
    note.setValueText ("C#3");
    // Only the note's colour is changed, so the cpu readout next to it still shows the default for
    // comparison.
    if (stateName == "coloured")
        note.setValueColour (currentTheme().colour (ColourRole::accentLive));
    return stage;
}

const gallery::GalleryRegistration inlineChipsEntry { {
    Entry { "inline-chip-slider", 240, 44,
            { gallery::state::idle, gallery::state::hover, gallery::state::pressed, gallery::state::disabled, "editing" },
            sliderChip },
    Entry { "inline-chip-toggle", 140, 44,
            { gallery::state::on, "off", gallery::state::hover, gallery::state::pressed, gallery::state::disabled },
            toggleChip },
    Entry { "inline-chip-readout", 216, 36, { gallery::state::idle, "coloured" }, readout },
} };
} // namespace
