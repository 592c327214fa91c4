// The global heap through the Windows API: moveable, zero-initialised (GHND)
// memory, locked at once and found again from its locked address when freed.
#include "host/global_heap.h"

#include <windows.h>

void* GlobalBlockAllocLocked(uint32_t size) {
    HGLOBAL block = GlobalAlloc(GHND, size);
    if (!block) return nullptr;
    void* address = GlobalLock(block);
    if (!address) GlobalFree(block);
    return address;
}

void GlobalBlockFreeLocked(void* address) {
    if (!address) return;
    HGLOBAL block = GlobalHandle(address);
    if (!block) return;
    GlobalUnlock(block);
    GlobalFree(block);
}
