// The result level of every thresholded sample of a pass (0 to 4 quarters of full
// scale), kept packed (level_packing.h) until the write-back. One block per band of rows from the block heap,
// so that no block grows with the image.
#ifndef KESTRANE_LEVEL_BANDS_H
#define KESTRANE_LEVEL_BANDS_H

#include <stdint.h>

#include "engine/band_plan.h"

struct LevelBands {
    uint8_t** bands;  // bandCount blocks of rowsPerBand rows (the last may be shorter)
    int32_t bandCount;
    int32_t rowsPerBand;
    int levelCode;         // how levels are stored, as PackLevels takes it
    size_t rowBytes;       // width x thresholded planes levels, the planes of a pixel side
                           // by side, packed
    size_t bandBytes;      // the size of every block but the last
    size_t lastBandBytes;  // the size of the last
};

// Takes the table and every band; on failure takes nothing and returns false.
bool AcquireLevelBands(const BandPlan& plan, LevelBands* levels);
void ReleaseLevelBands(LevelBands* levels);
// Whether the blocks held are enough for the plan's bands; if so the bands take the
// plan's rows and row length (the blocks stay, their bytes are not cleared).
bool FitLevelBands(const BandPlan& plan, LevelBands* levels);

// The packed levels of image row i of the rectangle.
inline uint8_t* LevelRow(const LevelBands& levels, int32_t i) {
    return levels.bands[i / levels.rowsPerBand] +
           static_cast<size_t>(i % levels.rowsPerBand) * levels.rowBytes;
}

#endif
