/*
 * Holds a pass's packed levels in a table of separately allocated bands. bandCount, bandBytes and
 * lastBandBytes describe the blocks held, while rowsPerBand, levelCode and rowBytes describe the
 * rows laid over them. Acquiring sets both, fitting changes only the rows so that another plan can
 * reuse the blocks, and releasing frees the bands before their table.
 */
#include "engine/level_bands.h"

#include "memory/block_heap.h"

static size_t BandBytes(const BandPlan& plan, int32_t band) {
    const int32_t first = band * plan.rowsPerBand;
    const int32_t rest = plan.height - first;
    const int32_t rows = rest < plan.rowsPerBand ? rest : plan.rowsPerBand;
    return static_cast<size_t>(rows) * plan.levelRowBytes;
}

bool AcquireLevelBands(const BandPlan& plan, LevelBands* levels) {
    levels->bands = nullptr;
    levels->bandCount = 0;
    levels->rowsPerBand = plan.rowsPerBand;
    levels->levelCode = plan.levelCode;
    levels->rowBytes = plan.levelRowBytes;
    levels->bandBytes = 0;
    levels->lastBandBytes = 0;
    if (plan.bandCount == 0) return true;  // nothing is thresholded
    levels->bandBytes = BandBytes(plan, 0);
    levels->lastBandBytes = BandBytes(plan, plan.bandCount - 1);
    levels->bands = static_cast<uint8_t**>(
        AllocateBlock(static_cast<size_t>(plan.bandCount) * sizeof(uint8_t*)));
    if (!levels->bands) return false;
    for (int32_t b = 0; b < plan.bandCount; b++) {
        levels->bands[b] = static_cast<uint8_t*>(AllocateBlock(BandBytes(plan, b)));
        if (!levels->bands[b]) {
            ReleaseLevelBands(levels);
            return false;
        }
        // Counted only once its block is held, so that the release after a failure frees just the
        // entries already filled.
        levels->bandCount = b + 1;
    }
    return true;
}

void ReleaseLevelBands(LevelBands* levels) {
    for (int32_t b = 0; b < levels->bandCount; b++) ReleaseBlock(levels->bands[b]);
    ReleaseBlock(levels->bands);
    levels->bands = nullptr;
    levels->bandCount = 0;
}

bool FitLevelBands(const BandPlan& plan, LevelBands* levels) {
    if (plan.bandCount > levels->bandCount) return false;
    for (int32_t b = 0; b < plan.bandCount; b++) {
        // The last block held may be shorter than the others, so a band that lands on it is
        // measured against that smaller size.
        const size_t held = b + 1 < levels->bandCount ? levels->bandBytes
                                                      : levels->lastBandBytes;
        if (BandBytes(plan, b) > held) return false;
    }
    // Reached only when every band fits, so a refusal leaves the old layout intact.
    levels->rowsPerBand = plan.rowsPerBand;
    levels->levelCode = plan.levelCode;
    levels->rowBytes = plan.levelRowBytes;
    return true;
}
