// Free memory of the machine, for the About box.
#pragma once

#include <cstdint>

namespace platform {

// Bytes of memory available to programs (MemAvailable of /proc/meminfo, else
// the free physical pages); 0 when it cannot be told.
std::uint64_t free_memory_bytes();

}  // namespace platform
