// The native build's seam for the preview poll: there is no message queue, so a test
// may put a stand-in here that answers in the queue's place (and sees every call).
// Null: the poll answers 0.
#ifndef KESTRANE_PREVIEW_POLL_STAND_IN_H
#define KESTRANE_PREVIEW_POLL_STAND_IN_H

typedef int (*PreviewPollStandIn)(void);
extern PreviewPollStandIn gPreviewPollStandIn;

#endif
