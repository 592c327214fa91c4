// The native build's global heap: zero-filled blocks of the module's block heap,
// which never move, so a block's address serves as its lock.
#include "host/global_heap.h"

#include <string.h>

#include "memory/block_heap.h"

void* GlobalBlockAllocLocked(uint32_t size) {
    // A zero-byte request still yields a distinct block, as GlobalAlloc does.
    const size_t bytes = size ? size : 1;
    void* block = AllocateBlock(bytes);
    if (block) memset(block, 0, bytes);
    return block;
}

void GlobalBlockFreeLocked(void* address) { ReleaseBlock(address); }

// The native build has no process-wide heap that other parties hand blocks of.
bool ReadMoveableBlock(const void*, void*, uint32_t) { return false; }
