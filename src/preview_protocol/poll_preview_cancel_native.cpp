// Native builds have no message queue: nothing can ask a render to stop, unless a
// test stands in for the queue.
#include "preview_protocol/poll_preview_cancel.h"
#include "preview_protocol/preview_busy.h"
#include "preview_protocol/preview_poll_stand_in.h"

PreviewPollStandIn gPreviewPollStandIn = nullptr;

int PollPreviewCancel(void) { return gPreviewPollStandIn ? gPreviewPollStandIn() : 0; }
