#include "render/render_storage.h"

#include "host/block_heap.h"

// The largest block we ask for; keeping it at half the address space also keeps
// pointer differences within the block representable.
static const uint64_t kLargestBlock = static_cast<uint64_t>(PTRDIFF_MAX);

bool RenderStorageBytes(int32_t width, int32_t height, int planeCount, bool antialias,
                        size_t* planeBytes, size_t* mapBytes) {
    // int16 rectangles keep width and height below 2^16, so these products stay far
    // below 2^64; only the size_t of a 32-bit build can be too small.
    const uint64_t pixels = static_cast<uint64_t>(width) * static_cast<uint64_t>(height);
    const uint64_t planes = pixels * static_cast<uint64_t>(planeCount) * sizeof(float);
    const uint64_t map = pixels * (antialias ? 4u : 1u) * sizeof(float);
    if (width <= 0 || height <= 0 || width > 0x10000 || height > 0x10000) return false;
    if (planes > kLargestBlock || map > kLargestBlock) return false;
    *planeBytes = static_cast<size_t>(planes);
    *mapBytes = static_cast<size_t>(map);
    return true;
}

bool AcquireRenderStorage(int32_t width, int32_t height, int planeCount, bool antialias,
                          RenderStorage* storage) {
    for (int p = 0; p < 8; p++) storage->planes[p] = nullptr;
    storage->map = nullptr;
    size_t planeBytes = 0;
    size_t mapBytes = 0;
    if (!RenderStorageBytes(width, height, planeCount, antialias, &planeBytes, &mapBytes))
        return false;
    // A block for the planes even when there are none, so success means two blocks.
    float* planeBlock = static_cast<float*>(AllocateBlock(planeBytes ? planeBytes : 1));
    if (!planeBlock) return false;
    float* map = static_cast<float*>(AllocateBlock(mapBytes));
    if (!map) {
        ReleaseBlock(planeBlock);
        return false;
    }
    const size_t planeSamples = static_cast<size_t>(width) * static_cast<size_t>(height);
    storage->planes[0] = planeBlock;
    for (int p = 1; p < planeCount; p++) storage->planes[p] = planeBlock + p * planeSamples;
    storage->map = map;
    return true;
}

void ReleaseRenderStorage(RenderStorage* storage) {
    ReleaseBlock(storage->planes[0]);
    ReleaseBlock(storage->map);
    for (int p = 0; p < 8; p++) storage->planes[p] = nullptr;
    storage->map = nullptr;
}
