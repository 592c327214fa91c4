// The global heap through the Windows API: moveable, zero-initialised (GHND)
// memory, locked at once and found again from its locked address when freed.
#include "host/global_heap.h"

#include <windows.h>
#include <string.h>

void* GlobalBlockAllocLocked(uint32_t size) {
    HGLOBAL block = GlobalAlloc(GHND, size);
    if (!block) return nullptr;
    void* address = GlobalLock(block);
    if (!address) GlobalFree(block);
    return address;
}

bool ReadMoveableBlock(const void* handle, void* bytes, uint32_t size) {
    // GlobalSize answers 0 for a value that is no block of the heap.
    HGLOBAL block = const_cast<HGLOBAL>(handle);
    if (GlobalSize(block) != size) return false;
    const void* data = GlobalLock(block);
    if (!data) return false;
    memcpy(bytes, data, size);
    GlobalUnlock(block);
    return true;
}

void GlobalBlockFreeLocked(void* address) {
    if (!address) return;
    HGLOBAL block = GlobalHandle(address);
    if (!block) return;
    GlobalUnlock(block);
    GlobalFree(block);
}
