/*
 * Keeps the one entry list, built on first call so static registrations can run in any order.
 */
#include "Gallery.h"

namespace gallery
{
std::vector<Entry>& entries()
{
    static std::vector<Entry> list;
    return list;
}
} // namespace gallery
