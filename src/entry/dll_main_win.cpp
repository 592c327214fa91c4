// DLLMain: the module's entry point. It records the instance handle and recognises
// the host by its executable's file name, for every notification.
#include <windows.h>

#include "entry/host_kind.h"

namespace {

const DWORD kPathCapacity = 256;

int32_t HostKindOfProcess() {
    char path[kPathCapacity];
    DWORD length = GetModuleFileNameA(nullptr, path, kPathCapacity);
    // A path that filled the buffer was cut off; its file name cannot be trusted.
    if (length == 0 || length >= kPathCapacity) return hostOther;
    path[length] = '\0';
    return HostKindFromPath(path);
}

}  // namespace

extern "C" BOOL WINAPI DLLMain(HINSTANCE instance, DWORD reason, LPVOID) {
    if (reason == DLL_PROCESS_ATTACH) gModuleInstance = instance;
    gHostKind = HostKindOfProcess();
    return TRUE;
}
