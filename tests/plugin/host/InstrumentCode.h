#pragma once

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

// Where the instrument's own functions lie inside the loaded plug-in module, read from the module's
// symbol table. A call stack through one of them is the instrument at work, as opposed to the host
// or JUCE's plug-in wrapper around it, which lock and allocate by their own design.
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

    // True when one of the return addresses lies inside one of the functions.
    bool containsAnyOf (void* const* returnAddresses, int count) const;

private:
    std::vector<std::pair<uintptr_t, uintptr_t>> ranges; // sorted [start, end)
};
} // namespace veskand::test
