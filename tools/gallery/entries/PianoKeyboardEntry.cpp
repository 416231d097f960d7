// Gallery entry of the piano keyboard: at rest, hovered, a key pressed by the mouse (with its
// flash), notes held and marked for the processor, a fading flash, and a scale.

#include "Gallery.h"
#include "ControlStage.h"

#include "varrin/widgets/PianoKeyboard.h"

namespace
{
using gallery::Entry;
using varrin::widgets::PianoKeyboard;

std::unique_ptr<juce::Component> keyboard (const juce::String& stateName)
{
    auto k = std::make_unique<PianoKeyboard>();
    if (stateName == gallery::state::hover)
        k->mouseMove (gallery::mouseEvent (*k, { 150.0f, 70.0f }));
    else if (stateName == gallery::state::pressed)
        k->mouseDown (gallery::mouseEvent (*k, { 176.0f, 20.0f }, juce::ModifierKeys::leftButtonModifier)); // F#, a black key
    else if (stateName == "held")
    {
        for (const auto note : { 36, 43, 46 })
            k->setNoteHeld (note, true);
        k->setNoteMarked (48, true);
        k->setNoteMarked (51, true);
    }
    else if (stateName == "flash")
    {
        k->setNoteHeld (40, true);
        k->setNoteHeld (40, false);
        k->setNoteHeld (42, true);
        k->setNoteHeld (42, false);
        for (int i = 0; i < 3; ++i)
            k->tick();
    }
    else if (stateName == "scale")
    {
        k->setScale (2, 0x0AB5); // D major
        k->setNoteHeld (38, true);
        k->setNoteMarked (45, true);
    }
    return k;
}

const gallery::GalleryRegistration pianoKeyboardEntry { {
    Entry { "piano-keyboard", 616, 96,
            { gallery::state::idle, gallery::state::hover, gallery::state::pressed, "held", "flash", "scale" }, keyboard },
} };
} // namespace
