/*
 * Asks the kernel's memory report first and falls back on sysconf's page counts when the report
 * cannot be opened or lacks the wanted line.
 */
#include "platform/system_memory.h"

#include <cstdio>
#include <cstring>

#include <unistd.h>

namespace platform {

std::uint64_t free_memory_bytes() {
  if (std::FILE* f = std::fopen("/proc/meminfo", "r")) {
    char line[256];
    unsigned long long kb = 0;
    bool found = false;
    while (std::fgets(line, sizeof line, f) != nullptr) {
      if (std::strncmp(line, "MemAvailable:", 13) == 0 && std::sscanf(line + 13, "%llu", &kb) == 1) {
        found = true;
        break;
      }
    }
    std::fclose(f);
    if (found) return static_cast<std::uint64_t>(kb) * 1024u;
  }
  const long pages = sysconf(_SC_AVPHYS_PAGES);
  const long page = sysconf(_SC_PAGESIZE);
  // sysconf gives -1 for a value it cannot tell. Both factors are widened before multiplying so
  // that the product is formed in 64 bits.
  if (pages > 0 && page > 0) return static_cast<std::uint64_t>(pages) * static_cast<std::uint64_t>(page);
  return 0;
}

}  // namespace platform
