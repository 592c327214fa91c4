// displayPixels: draws a plug-in's pixel map into a device context.
#ifndef FILTERHOST_DISPLAY_PIXELS_H
#define FILTERHOST_DISPLAY_PIXELS_H

#include <stdint.h>
#include <vector>

#include "host_interface.h"

OSErr HOSTCALL HostDisplayPixels(const PSPixelMap* source, const VRect* srcRect, int32_t dstRow,
                                 int32_t dstCol, void* platformContext);

// The picture displayPixels draws for srcRect: 32-bit BGRX pixels, top row first; a
// masked map is composited over a grey checkerboard. Returns false for a map it cannot
// draw (not version 1 or 2, a mode other than Grayscale, RGB, CMYK, Multichannel or
// Duotone, an empty rectangle) or has no
// memory for.
bool ComposePixelMap(const PSPixelMap* source, const VRect& srcRect,
                     std::vector<uint32_t>* pixels, int* width, int* height);

// One pixel's screen colour from the map's samples of a mode with planes planes (1, 3
// or 4 for CMYK), planeBytes apart.
void ScreenColour(const uint8_t* pixel, int32_t planeBytes, int planes, uint32_t rgb[3]);

#endif
