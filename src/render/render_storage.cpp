/*
 * Takes the map rows and then the level bands, and gives both back together.
 */
#include "render/render_storage.h"

#include "host/block_heap.h"

bool AcquireRenderStorage(const BandPlan& plan, RenderStorage* storage) {
    storage->mapRows = static_cast<float*>(AllocateBlock(plan.mapRowBytes));
    if (!storage->mapRows) return false;
    // The rows are already held here, so a failure must return them first.
    if (!AcquireLevelBands(plan, &storage->levels)) {
        ReleaseBlock(storage->mapRows);
        storage->mapRows = nullptr;
        return false;
    }
    return true;
}

void ReleaseRenderStorage(RenderStorage* storage) {
    ReleaseLevelBands(&storage->levels);
    ReleaseBlock(storage->mapRows);
    storage->mapRows = nullptr;
}
