/*
 * Answers each preview poll from the slot, or with 0.
 */
#include "preview_poll_stand_in.h"

#include "preview_protocol/poll_preview_cancel.h"

PreviewPollStandIn gPreviewPollStandIn = nullptr;

int PollPreviewCancel(void) { return gPreviewPollStandIn ? gPreviewPollStandIn() : 0; }
