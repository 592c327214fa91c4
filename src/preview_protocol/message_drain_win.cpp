/*
 * Discards the queued messages without dispatching them, whichever window they were for.
 */
#include "preview_protocol/message_drain.h"

#include <windows.h>

void DrainQueuedMessages(unsigned message) {
    MSG drained;
    while (PeekMessageA(&drained, nullptr, message, message, PM_REMOVE)) Sleep(0);
}
