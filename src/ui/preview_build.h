// Filling the preview buffers from the host's image buffers: unfiltered from the
// input, or after a render pass from the output, at the current zoom and pan.
#ifndef KESTRANE_PREVIEW_BUILD_H
#define KESTRANE_PREVIEW_BUILD_H

#include "host/filter_globals.h"

// render: false shows the input; true runs RenderTone over filterRect first and
// shows the output. Does nothing when a preview buffer is missing. Without the
// host's image (its request failed) nothing is rendered or sampled: the pane is black.
void BuildPreview(FilterGlobals* globals, Boolean render);

// Whether the host answered the preview's whole-image request without an error and
// delivered its input and output buffers (an image without pixels needs none).
bool PreviewImageDelivered(const FilterGlobals* globals);

#endif
