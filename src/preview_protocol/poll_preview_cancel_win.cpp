// The message poll of a running preview render. Dispatching here runs the dialog's
// and the pane's procedures nested inside the pass.
#include <windows.h>

#include "preview_protocol/poll_preview_cancel.h"
#include "preview_protocol/preview_busy.h"
#include "preview_protocol/message_drain.h"
#include "preview_protocol/post_retry.h"
#include "preview_protocol/preview_messages.h"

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
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
        if (msg.message == WM_PREVIEW_CANCEL) {
            DrainQueuedMessages(WM_PREVIEW_CANCEL);
            return 1;
        }
    }
    return 0;
}
