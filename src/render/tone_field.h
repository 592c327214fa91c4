// The threshold field the five parameters make, as every caller of the engine must
// make it to give the plug-in's bytes: the step from coarseness, scale and
// antialiasing, the offsets in map units.
#ifndef KESTRANE_TONE_FIELD_H
#define KESTRANE_TONE_FIELD_H

#include <stdint.h>

#include "engine/tone_pass.h"
#include "params/tone_params.h"

// The field of params, clamped into their ranges, at a host's resolution factor
// (1, or After Effects' half or quarter).
ToneField ToneFieldOf(const ToneParams& params, double resolutionFactor);

// The field of a part that starts columnsIn and rowsIn pixels into the rectangle the
// field is anchored at: a pass over the part then writes exactly the bytes a pass over
// the whole rectangle writes there (the sums are exact in double).
ToneField ToneFieldForPart(const ToneField& field, int32_t columnsIn, int32_t rowsIn);

#endif
