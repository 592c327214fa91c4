// Working storage of one render pass, as its band plan lays it out: the threshold map
// rows of one image row, and the level bands. All of it from the module's block heap.
#ifndef KESTRANE_RENDER_STORAGE_H
#define KESTRANE_RENDER_STORAGE_H

#include "render/band_plan.h"
#include "render/level_bands.h"

// The pass works on the first eight planes of an image at the most.
enum : int32_t { kMaxRenderPlanes = 8 };

struct RenderStorage {
    float* mapRows;  // mapRowsPerRow rows of mapColumns thresholds
    LevelBands levels;
};

// Takes every block; on failure takes nothing and returns false.
bool AcquireRenderStorage(const BandPlan& plan, RenderStorage* storage);
void ReleaseRenderStorage(RenderStorage* storage);

#endif
