#include "process_memory.h"

#include <windows.h>
#include <psapi.h>

// The committed bytes, which count what the process asked for whether or not it was
// ever touched.
static bool Counters(PROCESS_MEMORY_COUNTERS* counters) {
    counters->cb = sizeof *counters;
    return GetProcessMemoryInfo(GetCurrentProcess(), counters, sizeof *counters);
}

uint64_t PeakProcessMemory() {
    PROCESS_MEMORY_COUNTERS counters;
    return Counters(&counters) ? uint64_t(counters.PeakPagefileUsage) : 0;
}

uint64_t ProcessMemoryNow() {
    PROCESS_MEMORY_COUNTERS counters;
    return Counters(&counters) ? uint64_t(counters.PagefileUsage) : 0;
}
