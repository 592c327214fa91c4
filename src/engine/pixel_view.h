// The pixels a render pass reads and writes, as plain memory: two interleaved buffers
// and the rectangle of them to render.
#ifndef KESTRANE_PIXEL_VIEW_H
#define KESTRANE_PIXEL_VIEW_H

#include <stddef.h>
#include <stdint.h>

// Rows top to bottom - 1 and columns left to right - 1, in the buffers' coordinates.
struct PixelRect {
    int32_t top;
    int32_t left;
    int32_t bottom;
    int32_t right;
};

// Sample p of the pixel at row r and column c of a buffer lies at
// base + r * rowBytes + c * columnBytes + p * bytesPerSample.
struct PixelView {
    const uint8_t* input;
    ptrdiff_t inputRowBytes;
    ptrdiff_t inputColumnBytes;
    uint8_t* output;
    ptrdiff_t outputRowBytes;
    ptrdiff_t outputColumnBytes;
    PixelRect rect;
    int32_t planes;             // samples of a pixel; the pass works on the first eight
    int32_t thresholdedPlanes;  // planes 0 to this - 1 become levels, the rest are carried
    int32_t bytesPerSample;     // 1, or 2 with full scale 32768
};

inline int32_t PixelRectWidth(const PixelRect& rect) { return rect.right - rect.left; }
inline int32_t PixelRectHeight(const PixelRect& rect) { return rect.bottom - rect.top; }

#endif
