#include "window_library_win.h"

namespace {

INIT_ONCE gBound = INIT_ONCE_STATIC_INIT;
WindowFunctions gFunctions;
bool gComplete = false;

// From System32 only: a user32.dll beside the program or in the current folder is not
// the system's.
HMODULE LoadSystemLibrary(const char* name) {
    return LoadLibraryExA(name, nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
}

template <typename Function>
bool Bind(HMODULE library, const char* name, Function* function) {
    *function = reinterpret_cast<Function>(
        reinterpret_cast<void*>(GetProcAddress(library, name)));
    return *function != nullptr;
}

bool BindUser(HMODULE user, WindowFunctions* f) {
    return Bind(user, "CreateWindowExA", &f->createWindowEx) &&
           Bind(user, "DefWindowProcA", &f->defWindowProc) &&
           Bind(user, "DestroyWindow", &f->destroyWindow) &&
           Bind(user, "EnumChildWindows", &f->enumChildWindows) &&
           Bind(user, "EnumWindows", &f->enumWindows) &&
           Bind(user, "GetClassNameA", &f->getClassName) &&
           Bind(user, "GetDlgItem", &f->getDlgItem) &&
           Bind(user, "GetWindowLongA", &f->getWindowLong) &&
           Bind(user, "GetWindowTextA", &f->getWindowText) &&
           Bind(user, "GetWindowThreadProcessId", &f->getWindowThreadProcessId) &&
           Bind(user, "IsWindowVisible", &f->isWindowVisible) &&
           Bind(user, "LoadCursorA", &f->loadCursor) &&
           Bind(user, "PostMessageA", &f->postMessage) &&
           Bind(user, "RegisterClassA", &f->registerClass) &&
           Bind(user, "ShowWindow", &f->showWindow) &&
           Bind(user, "UpdateWindow", &f->updateWindow);
}

// The libraries stay loaded until the process ends, as imported ones would.
BOOL CALLBACK BindAll(PINIT_ONCE, PVOID, PVOID*) {
    HMODULE user = LoadSystemLibrary("user32.dll");
    HMODULE gdi = LoadSystemLibrary("gdi32.dll");
    gComplete = user && gdi && BindUser(user, &gFunctions) &&
                Bind(gdi, "SetDIBitsToDevice", &gFunctions.setDIBitsToDevice);
    return TRUE;
}

}  // namespace

const WindowFunctions* WindowLibrary() {
    InitOnceExecuteOnce(&gBound, BindAll, nullptr, nullptr);
    return gComplete ? &gFunctions : nullptr;
}
