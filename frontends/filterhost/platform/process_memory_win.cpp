#include "process_memory.h"

#include <windows.h>
#include <psapi.h>

// The committed bytes, which count what the process asked for whether or not it was
// ever touched; or the pages it touched, when the system counts no commitment (Wine
// counts only a few megabytes of it).
static bool Counters(PROCESS_MEMORY_COUNTERS* counters) {
    counters->cb = sizeof *counters;
    return GetProcessMemoryInfo(GetCurrentProcess(), counters, sizeof *counters);
}

uint64_t PeakProcessMemory() {
    PROCESS_MEMORY_COUNTERS counters;
    if (!Counters(&counters)) return 0;
    return counters.PeakPagefileUsage > counters.PeakWorkingSetSize
               ? uint64_t(counters.PeakPagefileUsage)
               : uint64_t(counters.PeakWorkingSetSize);
}

uint64_t ProcessMemoryNow() {
    PROCESS_MEMORY_COUNTERS counters;
    if (!Counters(&counters)) return 0;
    return counters.PagefileUsage > counters.WorkingSetSize ? uint64_t(counters.PagefileUsage)
                                                            : uint64_t(counters.WorkingSetSize);
}
