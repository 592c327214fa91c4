// The native twin reads the kernel's figure for the process (VmHWM, the peak resident
// set), which the sanitizers inflate but a report still shows as a trend.
#include "process_memory.h"

#include <stdio.h>
#include <string.h>

static uint64_t StatusKilobytes(const char* format) {
    FILE* status = fopen("/proc/self/status", "r");
    if (!status) return 0;
    char line[256];
    unsigned long long kilobytes = 0;
    while (fgets(line, sizeof line, status))
        if (sscanf(line, format, &kilobytes) == 1) break;
    fclose(status);
    return uint64_t(kilobytes) * 1024;
}

uint64_t PeakProcessMemory() { return StatusKilobytes("VmHWM: %llu kB"); }

uint64_t ProcessMemoryNow() { return StatusKilobytes("VmRSS: %llu kB"); }
