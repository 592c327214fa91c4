// The process's moveable, zero-initialised global heap, as the handle services use
// it: an allocation comes back already locked, and is released by its locked
// address. The Windows build uses GlobalAlloc; the native build the C heap.
#ifndef KESTRANE_GLOBAL_HEAP_H
#define KESTRANE_GLOBAL_HEAP_H

#include <stdint.h>

void* GlobalBlockAllocLocked(uint32_t size);  // null when it cannot be had
void GlobalBlockFreeLocked(void* address);    // unlock and free; null is ignored

// When handle is a block of the global heap of exactly size bytes (whoever made it),
// copies it into bytes and answers true; any other value, valid or not, gives false.
bool ReadMoveableBlock(const void* handle, void* bytes, uint32_t size);

#endif
