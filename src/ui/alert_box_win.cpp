// The warning alert's string table and message box, through the Windows API.
#include "ui/alert_box.h"

#include <windows.h>

int LoadModuleString(void* module, int16_t id, char* buffer, int size) {
    return LoadStringA(static_cast<HINSTANCE>(module), UINT(id), buffer, size);
}

intptr_t ShowWarningBox(void* owner, const char* text) {
    // No caption of our own: the system's default title.
    return MessageBoxA(static_cast<HWND>(owner), text, nullptr, MB_OK | MB_ICONWARNING);
}
