// Handle suite: version 1 with 8 routines.
#include "handle_suite.h"

#include <stdlib.h>
#include <string.h>

#include <set>

#include "no_throw.h"

namespace {

constexpr uint32_t kHandleTag = 0x484C4448;  // "HLDH"

struct HostHandle {
    uint32_t tag;
    int32_t size;
    int32_t lockCount;
    uint8_t* data;
};

std::set<HostHandle*>& LiveSet() {
    static std::set<HostHandle*> live;
    return live;
}

HostHandle* AsHostHandle(Handle h) {
    HostHandle* handle = reinterpret_cast<HostHandle*>(h);
    if (!handle || LiveSet().count(handle) == 0 || handle->tag != kHandleTag) return nullptr;
    return handle;
}

Handle HOSTCALL NewProc(int32_t size) { return NewHostHandle(size); }
void HOSTCALL DisposeProc(Handle h) { DisposeHostHandle(h); }
int32_t HOSTCALL GetSizeProc(Handle h) { return HostHandleSize(h); }

OSErr HOSTCALL SetSizeProc(Handle h, int32_t newSize) {
    HostHandle* handle = AsHostHandle(h);
    if (!handle || newSize < 0) return filterBadParameters;
    if (handle->lockCount > 0 && newSize > handle->size) return memFullErr;
    uint8_t* data = static_cast<uint8_t*>(realloc(handle->data, size_t(newSize) + 1));
    if (!data) return memFullErr;
    if (newSize > handle->size) memset(data + handle->size, 0, size_t(newSize - handle->size));
    handle->data = data;
    handle->size = newSize;
    return noErr;
}

Ptr HOSTCALL LockProc(Handle h, Boolean /*moveHigh*/) {
    HostHandle* handle = AsHostHandle(h);
    if (!handle) return nullptr;
    ++handle->lockCount;
    return handle->data;
}

void HOSTCALL UnlockProc(Handle h) {
    HostHandle* handle = AsHostHandle(h);
    if (handle && handle->lockCount > 0) --handle->lockCount;
}

void HOSTCALL RecoverSpace(int32_t /*size*/) {}

// Regular handles are the operating system's; this host hands out none, so only its
// own kind can arrive here.
void HOSTCALL DisposeRegularProc(Handle h) { DisposeHostHandle(h); }

}  // namespace

Handle NewHostHandle(int32_t size) {
    if (size < 0) return nullptr;
    HostHandle* handle = static_cast<HostHandle*>(malloc(sizeof(HostHandle)));
    uint8_t* data = static_cast<uint8_t*>(calloc(size_t(size) + 1, 1));
    if (!handle || !data) {
        free(handle);
        free(data);
        return nullptr;
    }
    handle->tag = kHandleTag;
    handle->size = size;
    handle->lockCount = 0;
    handle->data = data;
    const bool listed = CatchingMemoryFull(false,
                                           [&] { return LiveSet().insert(handle).second; });
    if (!listed) {
        free(data);
        free(handle);
        return nullptr;
    }
    return reinterpret_cast<Handle>(handle);
}

void DisposeHostHandle(Handle h) {
    HostHandle* handle = AsHostHandle(h);
    if (!handle) return;
    LiveSet().erase(handle);
    handle->tag = 0;
    free(handle->data);
    free(handle);
}

bool IsHostHandle(Handle h) { return AsHostHandle(h) != nullptr; }

int32_t HostHandleSize(Handle h) {
    HostHandle* handle = AsHostHandle(h);
    return handle ? handle->size : 0;
}

uint8_t* HostHandleData(Handle h) {
    HostHandle* handle = AsHostHandle(h);
    return handle ? handle->data : nullptr;
}

int LiveHostHandles() { return int(LiveSet().size()); }

HandleProcs* HostHandleProcs(int16_t version) {
    static HandleProcs procs;
    procs.handleProcsVersion = version;
    procs.numHandleProcs = 8;
    procs.newProc = NewProc;
    procs.disposeProc = DisposeProc;
    procs.getSizeProc = GetSizeProc;
    procs.setSizeProc = SetSizeProc;
    procs.lockProc = LockProc;
    procs.unlockProc = UnlockProc;
    procs.recoverSpaceProc = RecoverSpace;
    procs.disposeRegularHandleProc = DisposeRegularProc;
    return &procs;
}
