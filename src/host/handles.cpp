// Handle services: the host's suite when it is usable, the module's own handles
// otherwise.
#include "host/handles.h"

#include <string.h>

#include "host/global_heap.h"
#include "host/own_globals.h"

namespace {

const uint8_t kOwnHandleTag[4] = {'O', 'T', 'O', 'F'};

// The master block of an own handle: the data address, then the tag.
struct OwnMasterBlock {
    void* data;
    uint8_t tag[4];
};
static_assert(offsetof(OwnMasterBlock, tag) == sizeof(void*), "tag after the address");

OwnMasterBlock* MasterOf(Handle handle) { return reinterpret_cast<OwnMasterBlock*>(handle); }

}  // namespace

Boolean HandleSuiteUsable(const HandleProcs* suite) {
    if (!suite) return false;
    if (suite->handleProcsVersion != kHandleProcsVersion) return false;
    if (uint16_t(suite->numHandleProcs) < kHandleProcsNeeded) return false;
    return suite->newProc && suite->disposeProc && suite->getSizeProc && suite->setSizeProc;
}

Handle NewHandle(const HandleProcs* suite, int32_t size) {
    if (HandleSuiteUsable(suite)) return suite->newProc(size);
    return NewOwnHandle(size);
}

void DisposeHandle(const HandleProcs* suite, Handle handle) {
    if (HandleSuiteUsable(suite)) {
        suite->disposeProc(handle);
        return;
    }
    DisposeOwnHandle(handle);
}

Ptr LockHandle(const HandleProcs* suite, Handle handle, Boolean moveHigh) {
    if (HandleSuiteUsable(suite)) return suite->lockProc(handle, moveHigh);
    return handle ? static_cast<Ptr>(MasterOf(handle)->data) : nullptr;
}

void UnlockHandle(const HandleProcs* suite, Handle handle) {
    // Own handles stay locked for their whole life.
    if (HandleSuiteUsable(suite)) suite->unlockProc(handle);
}

Handle NewOwnHandle(int32_t size) {
    if (size < 0) return nullptr;
    OwnMasterBlock* master = static_cast<OwnMasterBlock*>(
        GlobalBlockAllocLocked(sizeof(OwnMasterBlock)));
    if (!master) return nullptr;
    master->data = GlobalBlockAllocLocked(uint32_t(size));
    if (!master->data) {
        GlobalBlockFreeLocked(master);
        return nullptr;
    }
    memcpy(master->tag, kOwnHandleTag, sizeof kOwnHandleTag);
    return reinterpret_cast<Handle>(master);
}

void DisposeOwnHandle(Handle handle) {
    if (!handle) return;
    OwnMasterBlock* master = MasterOf(handle);
    // Without a usable suite a host's own handle (its descriptors) can reach here;
    // only a block with our tag is ours to free.
    if (!IsOwnHandle(handle)) return;
    if (master->data) GlobalBlockFreeLocked(master->data);
    GlobalBlockFreeLocked(master);
}

bool IsOwnHandle(Handle handle) {
    return handle && memcmp(MasterOf(handle)->tag, kOwnHandleTag, sizeof kOwnHandleTag) == 0;
}

namespace {

bool ReadThroughSuite(const HandleProcs* suite, Handle handle, void* bytes, int32_t size) {
    if (!HandleSuiteUsable(suite) || !suite->lockProc || !suite->unlockProc) return false;
    if (suite->getSizeProc(handle) != size) return false;
    const Ptr data = suite->lockProc(handle, false);
    if (data) memcpy(bytes, data, size_t(size));
    suite->unlockProc(handle);
    return data != nullptr;
}

}  // namespace

bool ReadForeignHandle(const HandleProcs* suite, Handle handle, void* bytes, int32_t size) {
    if (!handle || size < 0) return false;
    // The global heap first: it tells any value from one of its blocks without
    // trusting it, which a host's suite, asked about a handle it did not make, may not.
    if (ReadMoveableBlock(handle, bytes, uint32_t(size))) return true;
    return ReadThroughSuite(suite, handle, bytes, size);
}

void* NewLockedBlock(int32_t size) {
    if (size < 0) return nullptr;
    return GlobalBlockAllocLocked(uint32_t(size));
}

void MakeGlobalsCurrent(FilterGlobals* globals, int16_t* result, FilterRecord* record) {
    globals->result = result;
    *result = noErr;
    globals->filterRecord = record;
}

FilterGlobals* FindOrCreateGlobals(int16_t* result, FilterRecord* record,
                                   const HandleProcs* suite, int32_t size, intptr_t* slot,
                                   GlobalsInitialiser init) {
    if (IsOwnSlotValue(*slot)) {
        Handle existing = reinterpret_cast<Handle>(*slot);
        FilterGlobals* globals = reinterpret_cast<FilterGlobals*>(
            LockHandle(suite, existing, true));
        if (globals) MakeGlobalsCurrent(globals, result, record);
        return globals;
    }
    Handle handle = NewHandle(suite, size);
    if (!handle) return nullptr;
    FilterGlobals* globals = reinterpret_cast<FilterGlobals*>(LockHandle(suite, handle, true));
    if (!globals) {
        DisposeHandle(suite, handle);
        return nullptr;
    }
    MakeGlobalsCurrent(globals, result, record);
    init(globals);
    // Stored only now, so that a failed creation leaves the slot as it was.
    RememberOwnSlotValue(reinterpret_cast<intptr_t>(handle));
    *slot = reinterpret_cast<intptr_t>(handle);
    return globals;
}
