#pragma once

// Routing mode: one source's depth set on many destinations in a row. Every knob registered with
// the editor drags that source's depth to its destination, creating the route on the first change.
// It lasts across page switches, so a source picked on any page reaches the knobs of every page;
// only Escape, closing the editor or entering it with no source leaves it. Message thread only.

#include <functional>

class VeskandAudioProcessor;

namespace juce
{
class Component;
}

namespace veskand::ui::matrix
{
class TargetRegistry;

// The depth hooks of one knob in routing mode, bound to (processor, source, destination). The
// depth keeps its sign. Writes lie inside the gesture the knob brackets its drag with; a route made
// by the first change is written first, each of its parameters in a gesture of its own.
struct RoutingModeHooks
{
    std::function<float()> getDepth;
    std::function<void()> beginDepthGesture;
    std::function<void (float)> setDepth;
    std::function<void()> endDepthGesture;
};

// anchor: the knob, which says why when the matrix has no room for the route.
RoutingModeHooks makeRoutingModeHooks (VeskandAudioProcessor& processor, int sourceId, int destinationId,
                                       juce::Component* anchor = nullptr);

// Enters routing mode for the source on the registry's knobs, or leaves it for a source of 0 or less.
void enterRoutingMode (VeskandAudioProcessor& processor, int sourceId, TargetRegistry& registry);
void enterRoutingMode (VeskandAudioProcessor& processor, int sourceId); // on TargetRegistry::current()
void cancelRoutingMode (TargetRegistry& registry);
void cancelRoutingMode(); // on TargetRegistry::current()
} // namespace veskand::ui::matrix
