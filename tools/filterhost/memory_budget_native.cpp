#include "memory_budget.h"

#include "png_image.h"

// The sanitizers reserve address space of their own; the native tests read only small
// pictures, so the budget is left to the decoder's own checks.
uint64_t HostMemoryBudget() { return kNoMemoryLimit; }
