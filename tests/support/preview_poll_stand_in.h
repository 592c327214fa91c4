// The native tests' preview poll, linked in place of the native twin
// (preview_protocol/poll_preview_cancel_native.cpp), which has no message queue. A
// test sets a stand-in here through a ScopedSeam to answer in the queue's place (and
// see every call). Null: the poll answers 0, as the twin does.
#ifndef KESTRANE_TESTS_PREVIEW_POLL_STAND_IN_H
#define KESTRANE_TESTS_PREVIEW_POLL_STAND_IN_H

#include "scoped_seam.h"

typedef int (*PreviewPollStandIn)(void);
extern PreviewPollStandIn gPreviewPollStandIn;

#endif
