// Working storage of one render pass, as its band plan lays it out: the threshold map
// rows of one image row, and the level bands. All of it from the module's block heap.
#ifndef KESTRANE_RENDER_STORAGE_H
#define KESTRANE_RENDER_STORAGE_H

#include "engine/band_plan.h"
#include "engine/level_bands.h"
#include "engine/noise_row_kernel.h"

// The pass works on the first eight planes of an image at the most.
enum : int32_t { kMaxRenderPlanes = 8 };

// What one worker of the pass computes with: the terms of its map row's cells and the
// map rows of its image row, in one block.
struct MemberScratch {
    NoiseRowCells* cells;
    float* mapRows;  // mapRowsPerRow rows of mapColumns thresholds
};

// Workers of one pass at the most, the host's thread among them.
enum : int32_t { kMaxPassMembers = 32 };

struct RenderStorage {
    LevelBands levels;
    NoiseColumns columns;  // the x axis of every map row; in the first member's block
    int32_t memberCount;   // members whose blocks are held
    MemberScratch members[kMaxPassMembers];
    size_t memberBytes[kMaxPassMembers];  // the size of each member's block
};

// Takes every block, with scratch for memberCount workers (1 to kMaxPassMembers); on
// failure takes nothing and returns false. The first member's block comes first,
// then the level bands, then the other members' blocks.
bool AcquireRenderStorage(const BandPlan& plan, int32_t memberCount, RenderStorage* storage);
void ReleaseRenderStorage(RenderStorage* storage);

// For a caller that runs pass after pass (the dialog's previews): keeps the blocks
// storage holds when they are enough for the plan and memberCount workers, else
// releases them and takes new ones. On failure storage holds nothing.
bool RefitRenderStorage(const BandPlan& plan, int32_t memberCount, RenderStorage* storage);

#endif
