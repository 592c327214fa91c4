#include "memory_budget.h"

#include <windows.h>

#include "png_image.h"

// The address space left to the process, and no more than the system can commit.
uint64_t HostMemoryBudget() {
    MEMORYSTATUSEX status;
    status.dwLength = sizeof status;
    if (!GlobalMemoryStatusEx(&status)) return kNoMemoryLimit;
    return status.ullAvailVirtual < status.ullAvailPageFile ? status.ullAvailVirtual
                                                            : status.ullAvailPageFile;
}
