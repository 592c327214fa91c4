// Blocks of the C heap for the module's working storage: the render pass's planes and
// map, the preview's buffers, and in the native build the global heap's stand-in. All
// of them come from here, so that a test can watch every one and make any chosen
// allocation fail.
#ifndef KESTRANE_BLOCK_HEAP_H
#define KESTRANE_BLOCK_HEAP_H

#include <stddef.h>

struct BlockHeapHooks {
    void* (*allocate)(size_t bytes);  // null: malloc
    void (*release)(void* block);     // null: free
};

// A test seam: plain data, zero (the C heap) unless a test has it for the life of a
// ScopedSeam (tests/support/scoped_seam.h), so that no start-up code is needed.
extern BlockHeapHooks gBlockHeapHooks;

void* AllocateBlock(size_t bytes);  // null when the block cannot be had
void ReleaseBlock(void* block);     // null is ignored

#endif
