// What the host may still allocate, so that a picture too large to hold is refused
// before its pixels are read.
#ifndef FILTERHOST_MEMORY_BUDGET_H
#define FILTERHOST_MEMORY_BUDGET_H

#include <stdint.h>

// Bytes left to the process, or kNoMemoryLimit when the system does not say.
uint64_t HostMemoryBudget();

#endif
