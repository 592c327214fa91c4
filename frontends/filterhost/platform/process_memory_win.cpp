#include "process_memory.h"

#include <windows.h>
#include <psapi.h>

uint64_t PeakProcessMemory() {
    PROCESS_MEMORY_COUNTERS counters;
    counters.cb = sizeof counters;
    if (!GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof counters)) return 0;
    // The committed bytes, which count what the process asked for whether or not it
    // was ever touched.
    return uint64_t(counters.PeakPagefileUsage);
}
