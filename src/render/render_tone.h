// The tone render pass over renderRect of the delivered buffers, and the two small
// routines it relies on.
#ifndef KESTRANE_RENDER_TONE_H
#define KESTRANE_RENDER_TONE_H

#include "host/filter_globals.h"

// Width of wholeSize last taken as the full resolution (After Effects only).
extern int32_t gFullWholeWidth;
// 1 while at least one preview build is on the call stack.
extern int gPreviewBusy;

void RenderTone(FilterGlobals* globals);
double HostResolutionFactor(FilterGlobals* globals);
// 1 when a running preview render is to stop, else 0. Only looks at the thread's
// message queue while gPreviewBusy is set.
int PollPreviewCancel(void);

#endif
