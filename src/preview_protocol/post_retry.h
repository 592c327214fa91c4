// Posting a message of the preview protocol until the queue takes it, and the busy
// dialog's way of handing work back: a cancel first, the work behind it.
#ifndef KESTRANE_POST_RETRY_H
#define KESTRANE_POST_RETRY_H

#include <stdint.h>

// What a post does when PostMessageA fails.
enum PostRetry {
    kPostOnce,        // gives up: the message is lost
    kPostUntilTaken,  // as PostMessageWithRetry
};

// window: HWND, or null for the thread's own queue. While PostMessageA fails, yields
// the processor and posts again; stops only when the window no longer exists, which
// no retry can change.
void PostMessageWithRetry(void* window, unsigned message, uintptr_t wparam, intptr_t lparam);

// window: HWND. For a handler that runs nested in a preview render and must not do
// its work there: posts WM_PREVIEW_CANCEL, then the work's own message, so that the
// render unwinds before the work comes back. Each post retries as it says.
void PostBehindCancel(void* window, PostRetry cancelRetry, unsigned message, uintptr_t wparam,
                      intptr_t lparam, PostRetry workRetry);

#endif
