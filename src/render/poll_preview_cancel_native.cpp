// Native builds have no message queue: nothing can ask a render to stop, unless a
// test stands in for the queue.
#include "render/preview_poll_stand_in.h"
#include "render/render_tone.h"

PreviewPollStandIn gPreviewPollStandIn = nullptr;

int PollPreviewCancel(void) {
    return gPreviewPollStandIn ? gPreviewPollStandIn() : 0;
}
