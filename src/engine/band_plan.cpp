/*
 * Turns a rectangle's size into a storage plan without allocating: PlanBands refuses a bad
 * rectangle before it writes to the plan, and PlanLevelCode derives the level rows and bands from
 * the fields already filled in, so it can be run again alone with another code.
 */
#include "engine/band_plan.h"

#include "engine/level_packing.h"

bool PlanBands(int32_t width, int32_t height, int thresholdedPlanes, bool antialias,
               BandPlan* plan) {
    if (width <= 0 || height <= 0 || width > kMaxPassSide || height > kMaxPassSide) return false;
    if (thresholdedPlanes < 0 || thresholdedPlanes > 8) return false;
    // At most 300,000^2 x 8, below 2^40: exact in 64 bits, and only a 32-bit size_t can
    // be too small for it.
    const uint64_t levelBytes = static_cast<uint64_t>(width) * static_cast<uint64_t>(height) *
                                static_cast<uint64_t>(thresholdedPlanes);
    if (levelBytes > SIZE_MAX) return false;

    plan->width = width;
    plan->height = height;
    plan->thresholdedPlanes = thresholdedPlanes;
    plan->mapRowsPerRow = antialias ? 2 : 1;
    plan->mapColumns = static_cast<size_t>(width) * (antialias ? 2u : 1u);
    plan->mapRowBytes = plan->mapColumns * static_cast<size_t>(plan->mapRowsPerRow) *
                        sizeof(float);
    PlanLevelCode(LevelCodeFor(antialias), plan);
    return true;
}

void PlanLevelCode(int code, BandPlan* plan) {
    plan->levelCode = code;
    plan->levelRowBytes = PackedLevelBytes(
        static_cast<size_t>(plan->width) * static_cast<size_t>(plan->thresholdedPlanes), code);
    // No level bytes per row means no bands; returning here also keeps the division below from
    // dividing by zero.
    if (plan->levelRowBytes == 0) {
        plan->rowsPerBand = plan->height;
        plan->bandCount = 0;
        return;
    }
    size_t rows = kLevelBandBytes / plan->levelRowBytes;
    if (rows < 1) rows = 1;
    if (rows > static_cast<size_t>(plan->height)) rows = static_cast<size_t>(plan->height);
    plan->rowsPerBand = static_cast<int32_t>(rows);
    // Rounded up, so a shorter last band takes the rest: 1000 rows of 10000 bytes give 419 rows
    // per band and 3 bands, the last of 162 rows.
    plan->bandCount = (plan->height + plan->rowsPerBand - 1) / plan->rowsPerBand;
}
