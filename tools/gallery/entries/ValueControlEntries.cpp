// Gallery entries of the value controls: knobs in their four sizes and every modulation state,
// scrub fields in their size kinds with badges, and source chips.

#include "ControlStage.h"
#include "Gallery.h"

#include "varrin/theme/Surfaces.h"
#include "varrin/widgets/Knob.h"
#include "varrin/widgets/ScrubField.h"
#include "varrin/widgets/SourceChip.h"

namespace
{
using namespace varrin;
using namespace varrin::widgets;
using gallery::Entry;

// Builds knobs, scrub fields and source chips and drives them into their states through their own
// setters and through hand-made mouse and drag events. makeKnob and makeField do the shared setup
// and pick the state by name; the builders below them place one widget, or a row or column of
// sizes, on a Stage. The registration at the end ties each builder to its states, and a name
// without a branch leaves the widget at rest. These colours stand in for the modulation sources
// wherever one is needed.
const juce::Colour lfoColour (85, 185, 255), envColour (255, 122, 25), velocityColour (110, 232, 158),
    macroColour (200, 245, 0), wheelColour (255, 60, 118);

// Paints once so the value row is laid out (inline entry opens over it).
void layOut (juce::Component& c)
{
    c.createComponentSnapshot (c.getLocalBounds());
}

void routeSome (Knob& knob, std::vector<Knob::ModulationOverlay> overlays)
{
    knob.setModulated (true);
    knob.setModulationPosition (0.7);
    // The provider keeps its own copy of the list, because it can be called after this function
    // has returned.
    knob.setModulationOverlayProvider ([overlays] { return overlays; });
}

std::unique_ptr<Knob> makeKnob (int kind, const juce::String& stateName)
{
    const auto bipolar = stateName == "bipolar";
    auto knob = std::make_unique<Knob> (kind, bipolar, false);
    knob->setLabel ("Cutoff");
    if (bipolar)
    {
        // The range comes before the value so that -0.4 lies inside it when it is set. The
        // formatter multiplies by 100, which turns -0.4 into -40 ct.
        knob->setRange (-1.0, 1.0);
        knob->setValue (-0.4);
        knob->setLabel ("Detune");
        knob->setValueFormatter ([] (double v) { return juce::String (v * 100.0, 0) + " ct"; });
    }
    else
    {
        knob->setValue (0.62);
        // Exponential mapping: 0 gives 20 Hz, 1 gives 20000 Hz, and the 0.62 set above gives about
        // 1449 Hz.
        knob->setValueFormatter ([] (double v) { return juce::String (20.0 * std::pow (1000.0, v), 0) + " Hz"; });
    }

    // The branches run after the value, label and formatter are in place, so each state adds to a
    // finished knob. At most one of them applies.
    if (stateName == gallery::state::modulated)
        routeSome (*knob, { { lfoColour, 0.35f, 0, 0 } });
    else if (stateName == "bands")
        routeSome (*knob, { { lfoColour, 0.35f, 1, 0 },
                            { envColour, -0.5f, 0, 0 },
                            { velocityColour, 0.8f, 2, 0 },
                            { wheelColour, 0.2f, 0, 0 },
                            { lfoColour, -0.1f, 0, 0 },
                            { macroColour, 0.6f, 0, 1 },
                            { macroColour.darker (0.3f), -0.25f, 0, 1 } });
    else if (stateName == "depth-drag")
    {
        routeSome (*knob, { { lfoColour, 0.35f, 0, 0 }, { envColour, -0.5f, 0, 0 } });
        // The getter returns the same 0.35 as the first overlay, so both describe one depth. The
        // handlers are installed before the ctrl press that uses them, and the setter discards its
        // value.
        knob->setDepthHandlers ([] { return 0.35f; }, {}, [] (float) {}, {});
        knob->mouseDown (gallery::mouseEvent (*knob, knob->getFaceCentre(), juce::ModifierKeys::ctrlModifier));
    }
    else if (stateName == gallery::state::routing)
        knob->enterRoutingMode (5, lfoColour, [] { return 0.0f; }, {}, [] (float) {}, {});
    else if (stateName == gallery::state::midiLearn)
        knob->setMidiLearnArmed (true);
    else if (stateName == "pulse")
        knob->pulse();
    else if (stateName == "drop-target")
    {
        knob->setModulatable (true);
        knob->setDropHighlight (true, lfoColour);
    }
    else if (stateName == "drag-over")
    {
        knob->setModulatable (true);
        // The drag has an id but no source component, so the knob's drag handling has to cope with
        // a null source here.
        knob->itemDragEnter ({ juce::var ("lfo1"), nullptr, {} });
    }
    else if (stateName == "editing")
    {
        // The paint must come before the editor opens, because the editor is placed over the value
        // row.
        layOut (*knob);
        knob->beginInlineEdit();
    }
    return knob;
}

// Lays the four kinds out from left to right, each placed by the real width of the one before it
// plus a gap of 12.
std::unique_ptr<juce::Component> knobSizes (const juce::String& stateName)
{
    auto host = std::make_unique<gallery::Stage>();
    int x = 12;
    for (int kind = 0; kind < 4; ++kind)
    {
        auto knob = makeKnob (kind, stateName);
        // Replaces the label given by makeKnob, so each picture names its kind.
        knob->setLabel ("Size " + juce::String (kind));
        // Read before the move below, after which the pointer is null.
        const auto width = knob->getWidth();
        host->add (std::move (knob), x, 12);
        x += width + 12;
    }
    return host;
}

std::unique_ptr<juce::Component> knobInState (const juce::String& stateName)
{
    auto host = std::make_unique<gallery::Stage>();
    host->add (makeKnob (1, stateName), 12, 12);
    return host;
}

//==============================================================================
std::unique_ptr<ScrubField> makeField (int kind, const juce::String& stateName, const juce::String& modulation = {})
{
    const auto bipolar = stateName == "bipolar";
    auto field = std::make_unique<ScrubField> (kind, bipolar);
    // Set before the value, so that 3 and 7 fall inside the range.
    field->setRange (-24.0, 24.0);
    field->setValue (bipolar ? 3.0 : 7.0);
    field->setLabel (kind == 3 ? "Semi" : "Coarse");
    field->setUnitSuffix ("st");
    // The modulated look depends on this text, not on the state name: the chain below has no
    // branch for modulated. A caller that wants it must pass a non-empty string.
    if (modulation.isNotEmpty())
    {
        field->setModulationTooltipProvider ([modulation] { return modulation; }, {});
        field->setModulationColourProvider ([] { return lfoColour; });
    }

    if (stateName == gallery::state::disabled)
        field->setEnabled (false);
    else if (stateName == gallery::state::midiLearn)
        field->setMidiLearnArmed (true);
    else if (stateName == "drop-target")
    {
        field->setModulatable (true);
        field->setDropHighlight (true, envColour);
    }
    else if (stateName == "drag-over")
    {
        field->setModulatable (true);
        field->itemDragEnter ({ juce::var ("velocity"), nullptr, {} });
    }
    else if (stateName == gallery::state::pressed)
        field->mouseDown (gallery::mouseEvent (*field, field->getLocalBounds().getCentre().toFloat()));
    else if (stateName == "editing")
        field->enterEditMode();
    return field;
}

std::unique_ptr<juce::Component> fieldSizes (const juce::String& stateName)
{
    auto host = std::make_unique<gallery::Stage>();
    // The middle dot is two bytes in UTF-8, hence fromUTF8 and not the plain constructor, which
    // expects ASCII.
    const auto text = stateName == gallery::state::modulated ? juce::String::fromUTF8 ("Modulating: LFO 1 \xc2\xb7 +35 %")
                                                             : juce::String();
    int y = 12;
    // The kinds are not contiguous: 9 follows 3. Each field reports its own height, and that moves
    // the next one down.
    for (const auto kind : { 0, 1, 2, 3, 9 })
    {
        auto field = makeField (kind, stateName, text);
        const auto height = field->getHeight();
        host->add (std::move (field), 12, y);
        y += height + 10;
    }
    return host;
}

// Serves two entries. "scrub-field-badges" asks for modulated and gets three fields of falling
// width; the states of "scrub-field" get a single field of kind 1.
std::unique_ptr<juce::Component> fieldInState (const juce::String& stateName)
{
    auto host = std::make_unique<gallery::Stage>();
    const auto velocity = juce::String::fromUTF8 ("Modulating: Velocity \xc2\xb7 +35 %");
    if (stateName == gallery::state::modulated)
    {
        // the badge gives way as the free span shrinks: full text, first word, dot
        int y = 12;
        for (const auto& [width, caption] : { std::pair { 236, "Coarse" }, std::pair { 196, "Coarse" }, std::pair { 148, "Fine" } })
        {
            auto field = makeField (1, stateName, velocity);
            field->setLabel (caption);
            // Only the width changes. The widest field, 236, plus 12 on each side fills the
            // entry's 260.
            field->setSize (width, field->getHeight());
            host->add (std::move (field), 12, y);
            y += 32;
        }
        return host;
    }
    host->add (makeField (1, stateName), 12, 12);
    return host;
}

//==============================================================================
std::unique_ptr<juce::Component> chipInState (const juce::String& stateName)
{
    auto host = std::make_unique<gallery::Stage>();
    auto chip = std::make_unique<SourceChip> ("lfo1", "LFO 1");
    // The last argument is the dimmed flag, so it is true for that one state. "no-colour" then
    // replaces the whole source with one whose colour is fully transparent.
    chip->setSource ("lfo1", "LFO 1", "Low-frequency oscillator", lfoColour, stateName == "dimmed");
    if (stateName == "no-colour")
        chip->setSource ("key", "Key", {}, juce::Colours::transparentBlack, false);
    else if (stateName == "fixed")
        chip->setDraggable (false);
    else if (stateName == "compact")
    {
        chip->setCompact (true);
        chip->setSize (96, 22);
    }
    else if (stateName == gallery::state::hover)
        chip->mouseEnter (gallery::mouseEvent (*chip, { 20.0f, 20.0f }));
    else if (stateName == gallery::state::pressed)
        chip->mouseDown (gallery::mouseEvent (*chip, { 20.0f, 20.0f }));
    // The mouse events above have already been delivered by now; their positions are relative to
    // the chip, so its place on the stage does not matter to them.
    host->add (std::move (chip), 12, 12);
    return host;
}

const gallery::GalleryRegistration valueControlEntries { {
    Entry { "knob-sizes", 400, 156, { gallery::state::idle, gallery::state::modulated, "bands" }, knobSizes },
    Entry { "knob", 120, 124,
            { gallery::state::idle, "bipolar", gallery::state::modulated, "bands", "depth-drag",
              gallery::state::routing, gallery::state::midiLearn, "pulse", "drop-target", "drag-over", "editing" },
            knobInState },
    Entry { "scrub-field-sizes", 172, 214, { gallery::state::idle, gallery::state::modulated }, fieldSizes },
    Entry { "scrub-field", 172, 46,
            { gallery::state::idle, "bipolar", gallery::state::disabled, gallery::state::pressed, gallery::state::midiLearn,
              "drop-target", "drag-over", "editing" },
            fieldInState },
    Entry { "scrub-field-badges", 260, 110, { gallery::state::modulated }, fieldInState },
    Entry { "source-chip", 180, 68,
            { gallery::state::idle, gallery::state::hover, gallery::state::pressed, "dimmed", "no-colour", "fixed", "compact" },
            chipInState },
} };
} // namespace
