// The native build's global heap: zero-filled blocks of the C heap, which never
// move, so a block's address serves as its lock.
#include "entry/global_heap.h"

#include <stdlib.h>

void* GlobalBlockAllocLocked(uint32_t size) {
    // A zero-byte request still yields a distinct block, as GlobalAlloc does.
    return calloc(1, size ? size : 1);
}

void GlobalBlockFreeLocked(void* address) { free(address); }
