/*
 * Finds the address ranges that the instrument's own functions occupy in memory and tests call
 * stacks against them. The dynamic loader says which file is loaded and where, and the symbol
 * table read from that file gives each function's offset and size. Each early return hands back an
 * object without ranges, for which every stack counts as not the instrument's.
 */
#include "InstrumentCode.h"

#include <algorithm>
#include <cstring>
#include <elf.h>
#include <fstream>
#include <iterator>
#include <link.h>
#include <string>

namespace veskand::test
{
namespace
{
struct LoadedModule
{
    const char* suffix;
    std::string path;
    uintptr_t base = 0;
};

// Called by dl_iterate_phdr once per loaded module; returning 1 ends the walk, so the first name
// with the suffix wins.
int findModule (dl_phdr_info* info, size_t, void* context)
{
    auto& module = *static_cast<LoadedModule*> (context);
    const std::string name = info->dlpi_name != nullptr ? info->dlpi_name : "";
    const std::string suffix = module.suffix;
    if (name.size() >= suffix.size() && name.compare (name.size() - suffix.size(), suffix.size(), suffix) == 0)
    {
        module.path = name;
        module.base = info->dlpi_addr;
        return 1;
    }
    return 0;
}

// Mangled names of the processor class and of everything in the instrument's namespace, lambdas
// and nested classes included.
bool isInstrumentFunction (const char* mangled)
{
    // Mangled names put an identifier's length before it, so a longer class name such as
    // VeskandAudioProcessorEditor (27) does not match the first pattern.
    return std::strstr (mangled, "21VeskandAudioProcessor") != nullptr || std::strstr (mangled, "7veskand") != nullptr;
}
} // namespace

InstrumentCode InstrumentCode::inLoadedModule (const char* moduleFileName)
{
    InstrumentCode code;
    LoadedModule module { moduleFileName, {}, 0 };
    dl_iterate_phdr (findModule, &module);
    if (module.path.empty())
        return code;

    std::ifstream file (module.path, std::ios::binary);
    const std::string image ((std::istreambuf_iterator<char> (file)), std::istreambuf_iterator<char>());
    if (image.size() < sizeof (Elf64_Ehdr))
        return code;

    Elf64_Ehdr header;
    std::memcpy (&header, image.data(), sizeof (header));
    if (std::memcmp (header.e_ident, ELFMAG, SELFMAG) != 0 || header.e_ident[EI_CLASS] != ELFCLASS64
        || header.e_shoff + (size_t) header.e_shnum * sizeof (Elf64_Shdr) > image.size())
        return code;

    std::vector<Elf64_Shdr> sections (header.e_shnum);
    std::memcpy (sections.data(), image.data() + header.e_shoff, sections.size() * sizeof (Elf64_Shdr));

    for (const auto& symbols : sections)
    {
        // A SHT_SYMTAB section's sh_link is the index of its string table. A stripped module has
        // no such section and so yields no ranges.
        if (symbols.sh_type != SHT_SYMTAB || symbols.sh_link >= sections.size())
            continue;
        const auto& names = sections[symbols.sh_link];
        if (symbols.sh_offset + symbols.sh_size > image.size() || names.sh_offset + names.sh_size > image.size())
            continue;

        const auto count = symbols.sh_size / sizeof (Elf64_Sym);
        for (size_t i = 0; i < count; ++i)
        {
            Elf64_Sym symbol;
            // Copied out because an offset into the file's bytes promises no alignment for
            // Elf64_Sym.
            std::memcpy (&symbol, image.data() + symbols.sh_offset + i * sizeof (Elf64_Sym), sizeof (symbol));
            if (ELF64_ST_TYPE (symbol.st_info) != STT_FUNC || symbol.st_size == 0 || symbol.st_name >= names.sh_size)
                continue;
            const auto* name = image.data() + names.sh_offset + symbol.st_name;
            const auto range = std::make_pair (module.base + symbol.st_value, module.base + symbol.st_value + symbol.st_size);
            if (isInstrumentFunction (name))
                code.ranges.push_back (range);
            else if (std::strcmp (name, "_ZN4juce12logAssertionEPKci") == 0)
                code.assertionLogger.push_back (range);
        }
    }
    std::sort (code.ranges.begin(), code.ranges.end());
    return code;
}

bool InstrumentCode::contains (const Ranges& sorted, const void* returnAddress)
{
    // a return address points after its call, which may be the last byte of the caller
    const auto address = reinterpret_cast<uintptr_t> (returnAddress) - 1;
    // UINTPTR_MAX makes a range starting exactly at the address sort before the key, so the range
    // before next is the only candidate. With [100, 140) and [200, 260), return address 140
    // becomes 139 and is inside; 200 becomes 199 and is outside.
    auto next = std::upper_bound (sorted.begin(), sorted.end(), std::make_pair (address, UINTPTR_MAX));
    return next != sorted.begin() && address < std::prev (next)->second;
}

bool InstrumentCode::isInstrumentAtWork (void* const* returnAddresses, int count) const
{
    auto instrument = false;
    for (int i = 0; i < count; ++i)
    {
        // The logger overrules instrument frames found before or after it, so the loop cannot stop
        // at the first instrument frame.
        if (contains (assertionLogger, returnAddresses[i]))
            return false;
        instrument = instrument || contains (ranges, returnAddresses[i]);
    }
    return instrument;
}
} // namespace veskand::test
