// progressProc and abortProc: a bar on stderr, and a stop answer for --abort-after and
// for the user's interrupt.
#ifndef FILTERHOST_PROGRESS_H
#define FILTERHOST_PROGRESS_H

#include "host_session.h"

void HOSTCALL HostProgress(int32_t done, int32_t total);
Boolean HOSTCALL HostTestAbort(void);

// Ends the bar's line if one was drawn.
void EndProgressBar(HostSession* session);

#endif
