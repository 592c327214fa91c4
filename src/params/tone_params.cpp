/*
 * Fills a block with the defaults and makes in-range copies of one. ClampedParams leaves its
 * argument alone, so a stored block can keep values outside the ranges and code that needs valid
 * ones must use the copy.
 */
#include "params/tone_params.h"

void SetDefaultParams(ToneParams* params) {
    params->scale = kScaleDefault;
    params->coarseness = kCoarsenessDefault;
    params->xOffset = kOffsetDefault;
    params->yOffset = kOffsetDefault;
    params->antialias = kAntialiasDefault;
}

// Both bounds are inclusive: for scale, 0 becomes 1, 10 stays 10 and 25 becomes 10.
static int16_t ClampField(int16_t value, int16_t lowest, int16_t highest) {
    if (value < lowest) return lowest;
    if (value > highest) return highest;
    return value;
}

ToneParams ClampedParams(const ToneParams& params) {
    ToneParams clamped;
    clamped.coarseness = ClampField(params.coarseness, kCoarsenessMin, kCoarsenessMax);
    clamped.scale = ClampField(params.scale, kScaleMin, kScaleMax);
    clamped.xOffset = ClampField(params.xOffset, kOffsetMin, kOffsetMax);
    clamped.yOffset = ClampField(params.yOffset, kOffsetMin, kOffsetMax);
    // Any non-zero value switches antialiasing on, negative ones included.
    clamped.antialias = params.antialias != 0 ? kAntialiasMax : kAntialiasMin;
    return clamped;
}
