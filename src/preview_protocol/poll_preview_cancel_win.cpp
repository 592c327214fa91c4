// The message poll of a running preview render. Dispatching here runs the dialog's
// and the pane's procedures nested inside the pass.
#include <windows.h>

#include "preview_protocol/message_drain.h"
#include "preview_protocol/poll_preview_cancel.h"
#include "preview_protocol/post_retry.h"
#include "preview_protocol/preview_busy.h"
#include "preview_protocol/preview_messages.h"

namespace {

// The dialog that window belongs to (itself or as one of its controls), or null.
HWND DialogOfWindow(HWND window) {
    if (!window) return nullptr;
    HWND root = GetAncestor(window, GA_ROOT);
    char name[8] = {};
    if (!root || !GetClassNameA(root, name, sizeof name)) return nullptr;
    return lstrcmpA(name, "#32770") == 0 ? root : nullptr;
}

// As a dialog's modal loop does: its keys (Enter, Escape, Tab, arrows) go through the
// dialog manager, so that they act the same whether or not a render is running.
void DeliverMessage(MSG* msg) {
    HWND dialog = DialogOfWindow(msg->hwnd);
    if (dialog && IsDialogMessageA(dialog, msg)) return;
    TranslateMessage(msg);
    DispatchMessageA(msg);
}

}  // namespace

int PollPreviewCancel(void) {
    if (gPreviewBusy == 0) return 0;
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
        if (msg.message == WM_CLOSE) {
            // The dialog is closing: pending redraws would only restart a render.
            DrainQueuedMessages(WM_PREVIEW_REDRAW);
            PostMessageWithRetry(msg.hwnd, msg.message, msg.wParam, msg.lParam);
            return 1;
        }
        DeliverMessage(&msg);
        if (msg.message == WM_PREVIEW_CANCEL) {
            DrainQueuedMessages(WM_PREVIEW_CANCEL);
            return 1;
        }
    }
    return 0;
}
