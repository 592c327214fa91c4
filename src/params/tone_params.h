// The filter's five user parameters: a 10-byte block of little-endian int16 behind
// the filter record's parameters handle.
#ifndef KESTRANE_TONE_PARAMS_H
#define KESTRANE_TONE_PARAMS_H

#include "host/host_interface.h"

struct ToneParams {
    int16_t coarseness;  // -100 to 100
    int16_t scale;       // 1 to 10
    int16_t xOffset;     // -1000 to 1000
    int16_t yOffset;     // -1000 to 1000
    int16_t antialias;   // 0 or 1; any non-zero value means on
};
static_assert(sizeof(ToneParams) == 10, "ToneParams is a 10-byte block");

enum : int16_t {
    kCoarsenessMin = -100,
    kCoarsenessMax = 100,
    kCoarsenessDefault = 0,
    kScaleMin = 1,
    kScaleMax = 10,
    kScaleDefault = 1,
    kOffsetMin = -1000,
    kOffsetMax = 1000,
    kOffsetDefault = 0,
    kAntialiasMin = 0,
    kAntialiasMax = 1,
    kAntialiasDefault = 0,
};

// The block behind a parameters handle, whoever made it: every handle format the
// module meets keeps the data address in its first pointer-sized field.
inline ToneParams* ParamsOfHandle(Handle parameters) {
    return parameters ? *reinterpret_cast<ToneParams**>(parameters) : nullptr;
}

void SetDefaultParams(ToneParams* params);
// A copy with every field clamped into its valid range.
ToneParams ClampedParams(const ToneParams& params);

#endif
