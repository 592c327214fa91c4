// Native builds have no message queue: nothing can ask a render to stop.
#include "render/render_tone.h"

int PollPreviewCancel(void) {
    return 0;
}
