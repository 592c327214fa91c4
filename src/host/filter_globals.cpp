// The module-wide values of filter_globals.h, apart from the entry point so that the
// render pass can read the host kind without pulling in the selector handlers.
#include "host/filter_globals.h"

void* gModuleInstance = nullptr;
int32_t gHostKind = hostOther;
