#pragma once

#include <array>
#include <cstring>

// What a group of a chunk's frame arrays was last filled with from its second sample on, while
// their values held: a later chunk that holds the same values over no more samples finds them in
// place and skips the fill. Whoever writes those arrays another way forgets the fill.
namespace veskand::dsp
{
template <typename Value, size_t N>
class HeldFill
{
public:
    // Whether the arrays hold these values up to end already; if not, the caller fills them and
    // this remembers that it did.
    bool inPlace (const std::array<Value, N>& values, int end) noexcept
    {
        // byte for byte: a float's sign of zero and a settings' every field count
        if (end <= filledTo && std::memcmp (values.data(), held.data(), sizeof (held)) == 0)
            return true;
        held = values;
        filledTo = end;
        return false;
    }

    void forget() noexcept { filledTo = 0; }

private:
    std::array<Value, N> held {};
    int filledTo = 0;
};
} // namespace veskand::dsp
