// The shape of one render pass's working storage over a rectangle: the map rows that
// one image row needs, and the packed levels of the thresholded samples, which are
// kept in bands of whole rows rather than one block the size of the image.
#ifndef KESTRANE_BAND_PLAN_H
#define KESTRANE_BAND_PLAN_H

#include <stddef.h>
#include <stdint.h>

struct BandPlan {
    int32_t width;
    int32_t height;
    int thresholdedPlanes;  // levels per pixel
    int levelCode;          // how levels are stored (LevelCodeFor, or kLevelsInBytes)
    int32_t mapRowsPerRow;  // map rows per image row: 1, or 2 with antialiasing
    size_t mapColumns;      // width, or 2 x width with antialiasing
    size_t mapRowBytes;     // the map rows of one image row
    size_t levelRowBytes;   // width x thresholdedPlanes levels, packed
    int32_t rowsPerBand;    // image rows per band of levels
    int32_t bandCount;      // 0 when no plane is thresholded
};

// Bands hold about this many level bytes: small enough for a fragmented 32-bit
// address space to supply, large enough to keep their number low.
enum : size_t { kLevelBandBytes = size_t(1) << 22 };

// The longest side a pass takes: the largest document a host's large document format
// holds, which the property list announces.
enum : int32_t { kMaxPassSide = 300000 };

// False when the rectangle (width and height positive, each at most kMaxPassSide) has
// more thresholded samples than size_t can count; nothing is then to be allocated. The
// limit is the one of a byte per level, as before the levels were packed, so that the
// rectangles refused stay the same.
bool PlanBands(int32_t width, int32_t height, int thresholdedPlanes, bool antialias,
               BandPlan* plan);
// The same plan with levels stored in code: its level rows and bands again.
void PlanLevelCode(int code, BandPlan* plan);

#endif
