/*
 * Reads the resident page count, the second number in Linux's /proc/self/statm, and multiplies it
 * by the page size to get bytes.
 */
#include "app/ProcessInfo.h"

#include <unistd.h>

#include <cstdio>

namespace app {

std::size_t ResidentMemoryBytes() {
    std::FILE* f = std::fopen("/proc/self/statm", "r");
    if (!f) return 0;
    unsigned long size = 0, resident = 0;
    const int read = std::fscanf(f, "%lu %lu", &size, &resident);
    std::fclose(f);
    if (read != 2) return 0;
    return static_cast<std::size_t>(resident) * static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
}

}  // namespace app
