// GlobalAlloc, GlobalSize and GlobalLock, as GIMP's bridge uses them on the handles it
// did not make.
#include "moveable_block.h"

#include <windows.h>
#include <string.h>

Handle NewMoveableBlock(const std::vector<uint8_t>& bytes) {
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, bytes.size());
    if (!block) return nullptr;
    void* data = GlobalLock(block);
    if (!data) {
        GlobalFree(block);
        return nullptr;
    }
    if (!bytes.empty()) memcpy(data, bytes.data(), bytes.size());
    GlobalUnlock(block);
    return reinterpret_cast<Handle>(block);
}

bool MoveableBlockBytes(Handle handle, std::vector<uint8_t>* bytes) {
    bytes->clear();
    HGLOBAL block = reinterpret_cast<HGLOBAL>(handle);
    const SIZE_T size = GlobalSize(block);
    if (size == 0) return false;
    const void* data = GlobalLock(block);
    if (!data) return false;
    const uint8_t* first = static_cast<const uint8_t*>(data);
    bytes->assign(first, first + size);
    GlobalUnlock(block);
    return true;
}

void FreeMoveableBlock(Handle handle) {
    if (handle) GlobalFree(reinterpret_cast<HGLOBAL>(handle));
}
