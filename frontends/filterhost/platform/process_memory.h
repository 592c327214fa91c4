// The most memory the process has held, for the report: what a run on a big picture
// costs.
#ifndef FILTERHOST_PROCESS_MEMORY_H
#define FILTERHOST_PROCESS_MEMORY_H

#include <stdint.h>

// Bytes at the peak of the process's committed memory, 0 when the system does not say.
uint64_t PeakProcessMemory();
// The same figure as it is now.
uint64_t ProcessMemoryNow();

#endif
