/*
 * Loads comctl32.dll at run time and looks its initialiser up by name; each handle returned holds
 * one library reference, which UnloadCommonControls gives back.
 */
#include "ui/common_controls.h"

#include <windows.h>
#include <commctrl.h>

typedef BOOL(WINAPI* InitControlsFn)(const INITCOMMONCONTROLSEX*);

void* LoadCommonControls(void) {
    HMODULE library = LoadLibraryA("comctl32.dll");
    if (!library) return nullptr;
    // The cast through a generic function pointer is how GetProcAddress is used.
    const InitControlsFn init = reinterpret_cast<InitControlsFn>(
        reinterpret_cast<void (*)(void)>(GetProcAddress(library, "InitCommonControlsEx")));
    // Without this export the handle is still returned, and the caller must still unload it.
    if (init) {
        INITCOMMONCONTROLSEX controls;
        controls.dwSize = sizeof controls;
        controls.dwICC = ICC_BAR_CLASSES;
        init(&controls);
    }
    return library;
}

void UnloadCommonControls(void* library) {
    if (library) FreeLibrary(static_cast<HMODULE>(library));
}
