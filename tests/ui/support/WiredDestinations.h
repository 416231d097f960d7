#pragma once

// Which modulation destination a control was wired to, as its editor's registry of destinations
// knows it: 0 for a control that takes no modulation.

#include "ui/matrix/TargetRegistry.h"

namespace veskand::test
{
inline int wiredDestination (const juce::Component& control)
{
    auto& registry = ui::matrix::TargetRegistry::forComponent (control);
    for (const auto* list : { &registry.knobs, &registry.scrubFields })
        for (const auto& entry : *list)
            if (entry.control.get() == &control)
                return entry.destination;
    return 0;
}
} // namespace veskand::test
