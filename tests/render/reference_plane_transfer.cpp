#include "reference_plane_transfer.h"

#include <string.h>

#include "engine/sample_values.h"

// Where the rectangle's rows and the pixel stride live in one of the view's buffers.
struct BufferWalk {
    ptrdiff_t leftBytes;  // from a row's start to the rectangle's left edge
    ptrdiff_t rowBytes;
    ptrdiff_t pixelBytes;
    int32_t top, bottom, width;
};

static BufferWalk WalkOf(const PixelView& view, ptrdiff_t rowBytes, ptrdiff_t columnBytes) {
    BufferWalk walk;
    walk.rowBytes = rowBytes;
    walk.pixelBytes = columnBytes;
    walk.leftBytes = static_cast<ptrdiff_t>(view.rect.left) * columnBytes;
    walk.top = view.rect.top;
    walk.bottom = view.rect.bottom;
    walk.width = PixelRectWidth(view.rect);
    return walk;
}

void ReadPlanes(const PixelView& view, int planeCount, float* const* planes) {
    const BufferWalk walk = WalkOf(view, view.inputRowBytes, view.inputColumnBytes);
    if (walk.width <= 0 || planeCount <= 0) return;
    ptrdiff_t element = 0;
    for (int32_t r = walk.top; r < walk.bottom; r++) {
        const uint8_t* pixel = view.input + r * walk.rowBytes + walk.leftBytes;
        for (int32_t c = 0; c < walk.width; c++, element++, pixel += walk.pixelBytes) {
            if (view.bytesPerSample == 2) {
                for (int p = 0; p < planeCount; p++) {
                    uint16_t v;
                    memcpy(&v, pixel + 2 * p, sizeof v);
                    planes[p][element] = SampleToPlane16(v);
                }
            } else {
                for (int p = 0; p < planeCount; p++)
                    planes[p][element] = SampleToPlane8(pixel[p]);
            }
        }
    }
}

void WritePlanes(const PixelView& view, int planeCount, float* const* planes) {
    const BufferWalk walk = WalkOf(view, view.outputRowBytes, view.outputColumnBytes);
    if (walk.width <= 0 || planeCount <= 0) return;
    ptrdiff_t element = 0;
    for (int32_t r = walk.top; r < walk.bottom; r++) {
        uint8_t* pixel = view.output + r * walk.rowBytes + walk.leftBytes;
        for (int32_t c = 0; c < walk.width; c++, element++, pixel += walk.pixelBytes) {
            if (view.bytesPerSample == 2) {
                for (int p = 0; p < planeCount; p++) {
                    const uint16_t v = PlaneToSample16(planes[p][element]);
                    memcpy(pixel + 2 * p, &v, sizeof v);
                }
            } else {
                for (int p = 0; p < planeCount; p++)
                    pixel[p] = PlaneToSample8(planes[p][element]);
            }
        }
    }
}
