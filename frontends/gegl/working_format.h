// The pixel format a Kestrane front-end filters a GEGL buffer in. The plug-in takes
// perceptual grey and RGB, with or without alpha, in 8 or 16 bits: a buffer in one of
// those is filtered as it is; any other (linear light, float, half, u32, other colour
// models, palettes) in the perceptual 16-bit format of the same components, which
// GEGL converts to and back.
#ifndef KESTRANE_GEGL_WORKING_FORMAT_H
#define KESTRANE_GEGL_WORKING_FORMAT_H

#include <babl/babl.h>

#ifdef __cplusplus
extern "C" {
#endif

// In the source's colour space; a missing source counts as RGB with alpha.
const Babl* KestraneWorkingFormat(const Babl* source);

// What the filter needs to know of a working format.
typedef struct WorkingLayout {
    int colourPlanes;  // 1 grey, 3 RGB
    int hasAlpha;
    int bytesPerSample;  // 1 or 2
} WorkingLayout;
WorkingLayout KestraneWorkingLayout(const Babl* working);

#ifdef __cplusplus
}
#endif

#endif
