#pragma once

// Turns a knob or value field bound to a sound parameter into a modulation destination: it is
// registered with its editor's destinations, takes dropped sources, offers "Modulate from",
// "Remove modulation", a depth slider, MIDI learn and "Reveal in matrix", and shows its routes as
// ring segments. Every hook reads the matrix parameters when it runs. Message thread only.

#include "varrin/widgets/Knob.h"
#include "varrin/widgets/ScrubField.h"

#include <memory>

class VeskandAudioProcessor;

namespace veskand::ui::matrix
{
// What a wired control does, bound to the processor and one destination. The depth hooks share
// one DepthEdit, so whatever opens a gesture (a ring drag, the menu's slider) closes the same one.
struct ModulationHooks
{
    std::function<bool (int source)> acceptSource;   // a dropped source: true once the route exists
    std::function<void (int n)> assignSource;        // "Modulate from", n-th menu source
    std::function<juce::String()> tooltip;
    std::function<void()> clearModulation;           // "Remove modulation"
    std::function<float()> getDepth;                 // magnitude of the first route's depth
    std::function<void()> beginDepthGesture;
    std::function<void (float)> setDepth;
    std::function<void()> endDepthGesture;
    std::function<std::vector<varrin::widgets::Knob::ModulationOverlay>()> overlays;
    std::function<juce::Colour()> modulationColour;
    std::function<void()> revealInMatrix;
};

// The hooks for a destination. A route the matrix has no room for is not made and the anchor
// (the control) shows why; a control that is gone by then shows nothing.
ModulationHooks makeModulationHooks (VeskandAudioProcessor& processor, int destinationId,
                                     juce::Component* anchor = nullptr);

void wireKnob (varrin::widgets::Knob& knob, VeskandAudioProcessor& processor, const juce::String& paramId, int destinationId);
void wireScrubField (varrin::widgets::ScrubField& field, VeskandAudioProcessor& processor, const juce::String& paramId,
                     int destinationId);

// "Modulating: LFO 1 · +35 %" for the first of the seven menu sources routed to the destination;
// empty when none is.
juce::String modulationTooltip (VeskandAudioProcessor& processor, int destinationId);
// Matrix routes first (slot order, magnitude, inner band), then macro targets (signed, scaled by
// the macro's value, outer band).
std::vector<varrin::widgets::Knob::ModulationOverlay> modulationOverlaysFor (VeskandAudioProcessor& processor,
                                                                            int destinationId);
// The colour of the first slot's source routed to the destination; transparent when none.
juce::Colour modulationColourForDestination (VeskandAudioProcessor& processor, int destinationId);
// True when a slot with a source, or any macro target, points at the destination.
bool isDestinationModulated (VeskandAudioProcessor& processor, int destinationId);
} // namespace veskand::ui::matrix
