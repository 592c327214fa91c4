// The warning alert as a system message box.
#include <windows.h>

#include "ui/alert.h"
#include "ui/warning_text.h"

intptr_t ShowWarningAlert(void* module, void* owner, int16_t alertId, int16_t messageId,
                          const PString* value1, const PString* value2) {
    if (alertId == 0) return 0;
    char message[kMessageBufferSize];
    message[0] = '\0';
    if (messageId > 0 &&
        LoadStringA(static_cast<HINSTANCE>(module), UINT(messageId), message,
                    kMessageBufferSize) <= 0) {
        message[0] = '\0';
    }
    PString text;
    BuildWarningText(&text, message, value1, value2);
    // No caption of our own: the system's default title.
    return MessageBoxA(static_cast<HWND>(owner), reinterpret_cast<const char*>(text.bytes + 1),
                       nullptr, MB_OK | MB_ICONWARNING);
}
