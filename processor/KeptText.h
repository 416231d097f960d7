#pragma once

// Names the instrument keeps travel into every state it saves for the host. A name pasted, typed or
// read from a file of any length would make the host's project carry it, and could make that state
// too costly for the state reader to take back; so every name is kept to a length no musician needs.

#include <juce_core/juce_core.h>

namespace veskand
{
constexpr int maxKeptNameLength = 256;
// a preset's source: "user:" or "factory:" and a full path
constexpr int maxKeptSourceLength = 8192;

inline juce::String keptText (const juce::String& text, int maxLength)
{
    return text.length() > maxLength ? text.substring (0, maxLength) : text;
}
} // namespace veskand
