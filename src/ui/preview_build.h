// Filling the preview buffers from the host's image buffers: unfiltered from the
// input, or after a render pass from the output, at the current zoom and pan.
#ifndef KESTRANE_PREVIEW_BUILD_H
#define KESTRANE_PREVIEW_BUILD_H

#include "host/filter_globals.h"

// render: false shows the input; true first renders the part of filterRect that the
// pane shows and then shows the output; when that render does not finish, the buffers
// keep their picture. Below 100 % each pane pixel is the box average of the image
// pixels it covers; at 100 % and above it is one image pixel. Does nothing when a preview buffer is missing. Without the
// host's image (its request failed) nothing is rendered or sampled: the pane is black.
void BuildPreview(FilterGlobals* globals, Boolean render);

// Whether the host answered the preview's whole-image request without an error and
// delivered its input and output buffers (an image without pixels needs none).
bool PreviewImageDelivered(const FilterGlobals* globals);

// The mean of count bytes that sum to sum, rounded half up (0 for no bytes).
uint8_t BoxMean(uint32_t sum, uint32_t count);

#endif
