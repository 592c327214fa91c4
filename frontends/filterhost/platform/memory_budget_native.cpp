#include "memory_budget.h"

#include "png_image.h"

// The sanitizers reserve address space of their own, which would make any figure from
// the system wrong; natively no budget is set, and the side limit and the reader's
// checks of the file still apply.
uint64_t HostMemoryBudget() { return kNoMemoryLimit; }
