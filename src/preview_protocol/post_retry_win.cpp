#include "preview_protocol/post_retry.h"

#include <windows.h>

void PostMessageWithRetry(void* window, unsigned message, uintptr_t wparam, intptr_t lparam) {
    HWND target = static_cast<HWND>(window);
    while (!PostMessageA(target, message, WPARAM(wparam), LPARAM(lparam))) {
        // A thread message (no window) can always be retried; a window can vanish.
        if (target && !IsWindow(target)) return;
        Sleep(0);
    }
}
