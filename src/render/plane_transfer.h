// What the render pass and the preview ask of the host's buffers: the request and the
// sample size of the image mode. The sample conversions themselves are the engine's.
#ifndef KESTRANE_PLANE_TRANSFER_H
#define KESTRANE_PLANE_TRANSFER_H

#include "engine/sample_values.h"
#include "host/filter_globals.h"

// The buffers the transfer expects: every plane of the image, interleaved, at full
// rate, padded with 255. The rectangles are the caller's to set.
void RequestAllPlanes(FilterRecord* record);

// 2 for the 16-bit modes the plug-in takes (grey, RGB, CMYK, Multichannel, Duotone),
// else 1.
int BytesPerSample(int16_t imageMode);

#endif
