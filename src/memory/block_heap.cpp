/*
 * Sends each allocation and release to its hook when one is set, else to malloc or free, decided
 * at every call.
 */
#include "memory/block_heap.h"

#include <stdlib.h>

BlockHeapHooks gBlockHeapHooks = {nullptr, nullptr};

void* AllocateBlock(size_t bytes) {
    return gBlockHeapHooks.allocate ? gBlockHeapHooks.allocate(bytes) : malloc(bytes);
}

void ReleaseBlock(void* block) {
    if (!block) return;
    if (gBlockHeapHooks.release) {
        gBlockHeapHooks.release(block);
    } else {
        free(block);
    }
}
