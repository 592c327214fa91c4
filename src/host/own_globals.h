// The data slot values this module stored in this process: the only ones it may take
// as its globals. A host may hand back a slot it kept from another process (GIMP's
// bridge keeps it from run to run, each run a process of its own); such an address
// means nothing here and is treated as an empty slot.
#ifndef KESTRANE_OWN_GLOBALS_H
#define KESTRANE_OWN_GLOBALS_H

#include <stdint.h>

// Records a value the module is about to store in a data slot (never 0).
void RememberOwnSlotValue(intptr_t value);
// True when the module stored this value in a slot in this process.
bool IsOwnSlotValue(intptr_t value);

#endif
