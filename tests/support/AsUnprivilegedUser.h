#pragma once

// Root ignores file permissions: a test that needs a file or folder nobody may read or write runs
// that part as the unprivileged user while this lasts (the whole process: every thread).

#include <unistd.h>

namespace veskand::test
{
struct AsUnprivilegedUser
{
    AsUnprivilegedUser()
    {
        if (geteuid() == 0)
            dropped = setegid (65534) == 0 && seteuid (65534) == 0;
    }
    ~AsUnprivilegedUser()
    {
        if (dropped)
        {
            [[maybe_unused]] const auto u = seteuid (0);
            [[maybe_unused]] const auto g = setegid (0);
        }
    }
    AsUnprivilegedUser (const AsUnprivilegedUser&) = delete;
    AsUnprivilegedUser& operator= (const AsUnprivilegedUser&) = delete;

    bool dropped = false;
};
} // namespace veskand::test
