// The whole-rectangle plane transfer of the reference pass: samples between a pixel
// view's interleaved buffers and float planes (0.0 = 0, 1.0 = 255 or 32768) over the
// view's rectangle, through the engine's per-sample conversions.
#ifndef KESTRANE_TESTS_REFERENCE_PLANE_TRANSFER_H
#define KESTRANE_TESTS_REFERENCE_PLANE_TRANSFER_H

#include "engine/pixel_view.h"

// Working planes are row after row over the rectangle; element (r - top) * width +
// (c - left). planeCount is at most 8 and at most the view's planes.
void ReadPlanes(const PixelView& view, int planeCount, float* const* planes);
void WritePlanes(const PixelView& view, int planeCount, float* const* planes);

#endif
