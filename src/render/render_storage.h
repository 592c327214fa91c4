// Working storage of one render pass: the planes and the threshold map, sized without
// overflow and taken from the module's block heap.
#ifndef KESTRANE_RENDER_STORAGE_H
#define KESTRANE_RENDER_STORAGE_H

#include <stddef.h>
#include <stdint.h>

// The pass works on the first eight planes of an image at the most.
enum : int32_t { kMaxRenderPlanes = 8 };

struct RenderStorage {
    float* planes[kMaxRenderPlanes];  // planeCount planes of width x height, one block
    float* map;        // the threshold map
};

// Byte counts of the planes and of the map for a rectangle of width x height
// (both positive). False when either does not fit in size_t (32-bit builds with big
// rectangles), in which case nothing is to be allocated.
bool RenderStorageBytes(int32_t width, int32_t height, int planeCount, bool antialias,
                        size_t* planeBytes, size_t* mapBytes);

// Takes both blocks; on failure takes nothing and returns false.
bool AcquireRenderStorage(int32_t width, int32_t height, int planeCount, bool antialias,
                          RenderStorage* storage);
void ReleaseRenderStorage(RenderStorage* storage);

#endif
