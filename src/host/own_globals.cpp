#include "host/own_globals.h"

namespace {

// One per instance that a host keeps; hosts keep one or a few. Past this many the
// oldest is forgotten: its slot, should it come back, gets new globals, which costs
// that instance its dialog state but never reads a block that is not the module's.
constexpr int kOwnSlotValueCount = 64;

// Plain zero-initialised data: the DLL runs no start-up code.
intptr_t gOwnSlotValues[kOwnSlotValueCount];
int gNextOwnSlotValue;

}  // namespace

void RememberOwnSlotValue(intptr_t value) {
    if (value == 0 || IsOwnSlotValue(value)) return;
    gOwnSlotValues[gNextOwnSlotValue] = value;
    gNextOwnSlotValue = (gNextOwnSlotValue + 1) % kOwnSlotValueCount;
}

bool IsOwnSlotValue(intptr_t value) {
    if (value == 0) return false;
    for (intptr_t own : gOwnSlotValues) {
        if (own == value) return true;
    }
    return false;
}
