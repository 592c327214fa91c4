/*
 * Posts a message once or until it is taken, and builds the cancel-then-work pair from those two
 * ways.
 */
#include "preview_protocol/post_retry.h"

#include <windows.h>

#include "preview_protocol/preview_messages.h"

void PostMessageWithRetry(void* window, unsigned message, uintptr_t wparam, intptr_t lparam) {
    HWND target = static_cast<HWND>(window);
    while (!PostMessageA(target, message, WPARAM(wparam), LPARAM(lparam))) {
        // A thread message (no window) can always be retried; a window can vanish.
        if (target && !IsWindow(target)) return;
        // Lets other threads run between attempts instead of spinning.
        Sleep(0);
    }
}

static void PostOnceOrUntilTaken(void* window, unsigned message, uintptr_t wparam,
                                 intptr_t lparam, PostRetry retry) {
    if (retry == kPostUntilTaken) {
        PostMessageWithRetry(window, message, wparam, lparam);
    } else {
        // The result is dropped, so a failed post is not noticed here.
        PostMessageA(static_cast<HWND>(window), message, WPARAM(wparam), LPARAM(lparam));
    }
}

void PostBehindCancel(void* window, PostRetry cancelRetry, unsigned message, uintptr_t wparam,
                      intptr_t lparam, PostRetry workRetry) {
    // The order matters: PollPreviewCancel returns as soon as it has handled the cancel, which
    // leaves the work message queued until the render has unwound.
    PostOnceOrUntilTaken(window, WM_PREVIEW_CANCEL, 0, 0, cancelRetry);
    PostOnceOrUntilTaken(window, message, wparam, lparam, workRetry);
}
