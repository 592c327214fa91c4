// The check point through which a running render learns that the dialog wants its
// preview render to stop.
#ifndef KESTRANE_POLL_PREVIEW_CANCEL_H
#define KESTRANE_POLL_PREVIEW_CANCEL_H

// 1 when a running preview render is to stop, else 0. Only looks at the thread's
// message queue while gPreviewBusy is set.
int PollPreviewCancel(void);

#endif
