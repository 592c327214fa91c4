#include "engine/render_storage.h"

#include <string.h>

#include "memory/block_heap.h"

// The cells first: their doubles keep the block's alignment, and the floats and
// integers that follow need less.
static size_t ScratchBytes(const BandPlan& plan, bool withColumns) {
    const size_t columns = withColumns ? NoiseColumnsBytes(static_cast<int32_t>(plan.mapColumns))
                                       : 0;
    return sizeof(NoiseRowCells) + plan.mapRowBytes + columns;
}

static bool AcquireMember(const BandPlan& plan, int32_t m, RenderStorage* storage) {
    const size_t bytes = ScratchBytes(plan, m == 0);
    uint8_t* block = static_cast<uint8_t*>(AllocateBlock(bytes));
    if (!block) return false;
    storage->memberBytes[m] = bytes;
    MemberScratch& member = storage->members[m];
    member.cells = reinterpret_cast<NoiseRowCells*>(block);
    // A row fills only the cells it uses; the AVX-512 kernel loads four neighbours at
    // once and uses only its lanes' own, so that the others are at least defined bytes.
    memset(member.cells, 0, sizeof(NoiseRowCells));
    member.mapRows = reinterpret_cast<float*>(block + sizeof(NoiseRowCells));
    if (m == 0)
        SetUpNoiseColumns(block + sizeof(NoiseRowCells) + plan.mapRowBytes,
                          static_cast<int32_t>(plan.mapColumns), &storage->columns);
    storage->memberCount = m + 1;
    return true;
}

bool AcquireRenderStorage(const BandPlan& plan, int32_t memberCount, RenderStorage* storage) {
    storage->levels.bands = nullptr;
    storage->levels.bandCount = 0;
    storage->memberCount = 0;
    if (memberCount < 1 || memberCount > kMaxPassMembers) return false;
    bool complete = AcquireMember(plan, 0, storage) && AcquireLevelBands(plan, &storage->levels);
    for (int32_t m = 1; complete && m < memberCount; m++)
        complete = AcquireMember(plan, m, storage);
    if (!complete) ReleaseRenderStorage(storage);
    return complete;
}

void ReleaseRenderStorage(RenderStorage* storage) {
    ReleaseLevelBands(&storage->levels);
    for (int32_t m = 0; m < storage->memberCount; m++) ReleaseBlock(storage->members[m].cells);
    storage->memberCount = 0;
}

bool RefitRenderStorage(const BandPlan& plan, int32_t memberCount, RenderStorage* storage) {
    bool fits = memberCount >= 1 && memberCount <= storage->memberCount &&
                FitLevelBands(plan, &storage->levels);
    for (int32_t m = 0; fits && m < memberCount; m++)
        fits = ScratchBytes(plan, m == 0) <= storage->memberBytes[m];
    if (!fits) {
        ReleaseRenderStorage(storage);
        return AcquireRenderStorage(plan, memberCount, storage);
    }
    // The map rows keep their place after the cells; the columns follow them.
    uint8_t* first = reinterpret_cast<uint8_t*>(storage->members[0].cells);
    SetUpNoiseColumns(first + sizeof(NoiseRowCells) + plan.mapRowBytes,
                      static_cast<int32_t>(plan.mapColumns), &storage->columns);
    return true;
}
