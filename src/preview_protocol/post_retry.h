// Posting a message of the preview protocol until the queue takes it.
#ifndef KESTRANE_POST_RETRY_H
#define KESTRANE_POST_RETRY_H

#include <stdint.h>

// window: HWND, or null for the thread's own queue. While PostMessageA fails, yields
// the processor and posts again; stops only when the window no longer exists, which
// no retry can change.
void PostMessageWithRetry(void* window, unsigned message, uintptr_t wparam, intptr_t lparam);

#endif
