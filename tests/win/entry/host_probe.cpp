// A minimal host that loads the module (Kestrane.8bf or Kestrane64.8bf), calls
// PluginMain a few times and prints what it observed as key=value lines. Copied under
// the names of real hosts, it shows how the module adapts to each.
//
// usage: host_probe MODULE [--unusable-suite]
#include <windows.h>

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "host_interface.h"

namespace {

struct ProbeHandle {
    void* data;  // first field: the data address, as every host keeps it
    int32_t size;
    int32_t lockCount;
};

int gNewCalls, gDisposeCalls, gLockCalls, gUnlockCalls;

Handle HOSTCALL ProbeNew(int32_t size) {
    ++gNewCalls;
    ProbeHandle* h = static_cast<ProbeHandle*>(calloc(1, sizeof(ProbeHandle)));
    h->data = calloc(1, size_t(size));
    h->size = size;
    return reinterpret_cast<Handle>(h);
}
void HOSTCALL ProbeDispose(Handle handle) {
    ++gDisposeCalls;
    ProbeHandle* h = reinterpret_cast<ProbeHandle*>(handle);
    free(h->data);
    free(h);
}
int32_t HOSTCALL ProbeGetSize(Handle handle) {
    return reinterpret_cast<ProbeHandle*>(handle)->size;
}
OSErr HOSTCALL ProbeSetSize(Handle, int32_t) { return -1; }
Ptr HOSTCALL ProbeLock(Handle handle, Boolean) {
    ++gLockCalls;
    ProbeHandle* h = reinterpret_cast<ProbeHandle*>(handle);
    ++h->lockCount;
    return static_cast<Ptr>(h->data);
}
void HOSTCALL ProbeUnlock(Handle handle) {
    ++gUnlockCalls;
    --reinterpret_cast<ProbeHandle*>(handle)->lockCount;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        fprintf(stderr, "usage: host_probe MODULE [--unusable-suite]\n");
        return 2;
    }
    bool unusableSuite = argc > 2 && strcmp(argv[2], "--unusable-suite") == 0;
    HMODULE module = LoadLibraryA(argv[1]);
    if (!module) {
        fprintf(stderr, "cannot load %s\n", argv[1]);
        return 3;
    }
    PluginMainProc pluginMain = reinterpret_cast<PluginMainProc>(
        reinterpret_cast<void*>(GetProcAddress(module, "PluginMain")));
    if (!pluginMain) {
        fprintf(stderr, "no PluginMain\n");
        return 4;
    }

    HandleProcs suite = {};
    suite.handleProcsVersion = int16_t(unusableSuite ? 2 : 1);
    suite.numHandleProcs = 8;
    suite.newProc = ProbeNew;
    suite.disposeProc = ProbeDispose;
    suite.getSizeProc = ProbeGetSize;
    suite.setSizeProc = ProbeSetSize;
    suite.lockProc = ProbeLock;
    suite.unlockProc = ProbeUnlock;

    static FilterRecord record;
    record.imageSize = {50, 70};
    record.wholeSize = {11, 22};
    record.planes = 3;
    record.filterRect = {0, 0, 50, 70};
    record.handleProcs = &suite;

    intptr_t slot = 0;
    int16_t result = -1;
    pluginMain(filterSelectorPrepare, &record, &slot, &result);
    printf("first_result=%d\n", result);
    intptr_t firstSlot = slot;
    record.wholeSize = {11, 22};
    pluginMain(filterSelectorPrepare, &record, &slot, &result);
    printf("second_result=%d\n", result);
    printf("slot_kept=%d\n", slot == firstSlot && slot != 0 ? 1 : 0);
    printf("whole_size=%d,%d\n", record.wholeSize.v, record.wholeSize.h);
    printf("suite_new=%d suite_lock=%d suite_unlock=%d suite_dispose=%d\n", gNewCalls,
           gLockCalls, gUnlockCalls, gDisposeCalls);
    bool slotIsSuiteHandle = gNewCalls == 1 && slot != 0;
    if (slotIsSuiteHandle) {
        ProbeHandle* h = reinterpret_cast<ProbeHandle*>(slot);
        printf("suite_handle_locks_open=%d\n", h->lockCount);
    }
    // An own handle: a master block with the tag "OTOF" right behind the address (at
    // offset 4 in the 32-bit module, 8 in the 64-bit one).
    const uint8_t* master = reinterpret_cast<const uint8_t*>(slot);
    bool ownHandle = !slotIsSuiteHandle && slot != 0 &&
                     memcmp(master + sizeof(void*), "OTOF", 4) == 0;
    printf("slot_own_handle=%d\n", ownHandle ? 1 : 0);
    // A plain locked block of the global heap otherwise.
    printf("slot_global_block=%d\n",
           !slotIsSuiteHandle && !ownHandle && GlobalHandle(reinterpret_cast<void*>(slot)) ? 1
                                                                                           : 0);
    printf("parameters_made=%d\n", record.parameters ? 1 : 0);
    pluginMain(6, &record, &slot, &result);
    printf("selector6_result=%d\n", result);
    pluginMain(-1, &record, &slot, &result);
    printf("selector_minus1_result=%d\n", result);
    printf("final_suite_lock=%d final_suite_unlock=%d\n", gLockCalls, gUnlockCalls);
    return 0;
}
