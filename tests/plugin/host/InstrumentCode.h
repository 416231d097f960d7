#pragma once

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

// Where the instrument's own functions lie inside the loaded plug-in module, read from the module's
// symbol table. A call stack through one of them is the instrument at work, as opposed to the host
// or JUCE's plug-in wrapper around it, which lock and allocate by their own design. JUCE's logger
// of failed assertions is set apart: it exists only in builds that log assertions (the test
// build), where a host's out-of-range values make JUCE's parameter classes report themselves.
namespace veskand::test
{
class InstrumentCode
{
public:
    // The processor's and the engine's functions in the loaded module whose file name ends with
    // moduleFileName; empty when that module is not loaded or carries no symbol table.
    static InstrumentCode inLoadedModule (const char* moduleFileName);

    bool isEmpty() const { return ranges.empty(); }
    size_t numFunctions() const { return ranges.size(); }

    // True when the call stack (its return addresses) passes through one of the instrument's
    // functions and not through the assertion logger.
    bool isInstrumentAtWork (void* const* returnAddresses, int count) const;

private:
    using Ranges = std::vector<std::pair<uintptr_t, uintptr_t>>; // sorted [start, end)
    static bool contains (const Ranges& ranges, const void* returnAddress);

    Ranges ranges, assertionLogger;
};
} // namespace veskand::test
