#pragma once

// The one processor and factory catalogue that the editor and browser benchmarks build on: made at
// first use and kept for the whole run, so no case pays for building them.

#include "processor/VeskandAudioProcessor.h"
#include "processor/presets/Catalogue.h"

namespace veskand::bench
{
inline VeskandAudioProcessor& instrument()
{
    static VeskandAudioProcessor processor;
    return processor;
}

inline const presets::Catalogue& catalogue()
{
    static const auto c = presets::Catalogue::loadEmbedded();
    return c;
}
} // namespace veskand::bench
