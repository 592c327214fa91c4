// Native builds have no message queue: nothing can ask a render to stop.
#include "preview_protocol/poll_preview_cancel.h"

int PollPreviewCancel(void) { return 0; }
