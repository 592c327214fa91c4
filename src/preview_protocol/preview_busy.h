// Whether a preview render is running: the dialog's handlers look at it before they
// start another render or end the dialog, and the cancel poll only reads the message
// queue while it is set.
#ifndef KESTRANE_PREVIEW_BUSY_H
#define KESTRANE_PREVIEW_BUSY_H

// 1 while at least one preview build is on the call stack.
extern int gPreviewBusy;

#endif
