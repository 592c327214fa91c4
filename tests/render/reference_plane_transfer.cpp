#include "reference_plane_transfer.h"

#include <string.h>

#include "render/plane_transfer.h"

// Where renderRect's rows and the pixel stride live in a host buffer.
struct BufferWalk {
    uint8_t* firstPixel;  // row 0 of the buffer, left edge of the rectangle
    ptrdiff_t rowBytes;
    ptrdiff_t pixelBytes;
    int32_t top, bottom, width;
};

static BufferWalk WalkOf(const FilterGlobals* globals, void* data, int32_t rowBytes,
                         int32_t columnBytes, int bytesPerSample) {
    const Rect& rect = globals->renderRect;
    BufferWalk walk;
    walk.rowBytes = rowBytes;
    walk.pixelBytes = static_cast<ptrdiff_t>(globals->filterRecord->planes) * bytesPerSample;
    walk.firstPixel = static_cast<uint8_t*>(data) +
                      static_cast<ptrdiff_t>(rect.left) * columnBytes;
    walk.top = rect.top;
    walk.bottom = rect.bottom;
    walk.width = static_cast<int32_t>(rect.right) - rect.left;
    return walk;
}

void ReadPlanes(FilterGlobals* globals, int bytesPerSample, int planeCount,
                float* const* planes) {
    const FilterRecord* record = globals->filterRecord;
    const BufferWalk walk = WalkOf(globals, record->inData, record->inRowBytes,
                                   record->inColumnBytes, bytesPerSample);
    if (walk.width <= 0 || planeCount <= 0) return;
    ptrdiff_t element = 0;
    for (int32_t r = walk.top; r < walk.bottom; r++) {
        const uint8_t* pixel = walk.firstPixel + r * walk.rowBytes;
        for (int32_t c = 0; c < walk.width; c++, element++, pixel += walk.pixelBytes) {
            if (bytesPerSample == 2) {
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

void WritePlanes(FilterGlobals* globals, int bytesPerSample, int planeCount,
                 float* const* planes) {
    const FilterRecord* record = globals->filterRecord;
    const BufferWalk walk = WalkOf(globals, record->outData, record->outRowBytes,
                                   record->outColumnBytes, bytesPerSample);
    if (walk.width <= 0 || planeCount <= 0) return;
    ptrdiff_t element = 0;
    for (int32_t r = walk.top; r < walk.bottom; r++) {
        uint8_t* pixel = walk.firstPixel + r * walk.rowBytes;
        for (int32_t c = 0; c < walk.width; c++, element++, pixel += walk.pixelBytes) {
            if (bytesPerSample == 2) {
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
