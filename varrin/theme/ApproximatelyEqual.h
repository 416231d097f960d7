#pragma once

// Float comparison with an absolute floor and a tolerance relative to the larger magnitude.
// JUCE 7's juce::approximatelyEqual scales by the signed maximum, so two close negative values
// never compare equal there; widgets that skip redundant updates use this instead.

#include <algorithm>
#include <cmath>
#include <limits>
#include <type_traits>

namespace varrin
{
template <typename Type, std::enable_if_t<std::is_floating_point_v<Type>, int> = 0>
constexpr bool approximatelyEqual (Type a, Type b, Type absoluteTolerance = std::numeric_limits<Type>::min(),
                                   Type relativeTolerance = std::numeric_limits<Type>::epsilon())
{
    if (! (std::isfinite (a) && std::isfinite (b)))
        return a == b;
    const auto diff = std::abs (a - b);
    return diff <= absoluteTolerance || diff <= relativeTolerance * std::max (std::abs (a), std::abs (b));
}
} // namespace varrin
