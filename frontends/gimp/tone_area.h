// The filter over a packed area of pixels in one of the formats the plug-in filters
// in: 8-bit samples as they are, 16-bit samples in GEGL's range 0..65535, which the
// engine sees in its own range 0..32768 through the PNG reader's conversion, so that a
// picture gives the bytes it gives when the plug-in filters its PNG.
#ifndef KESTRANE_GIMP_TONE_AREA_H
#define KESTRANE_GIMP_TONE_AREA_H

#include <stddef.h>
#include <stdint.h>

#include "engine/tone_pass.h"

// Rows of width pixels, each of planes samples: colourPlanes colour samples, then an
// alpha sample when planes is one more.
struct ToneArea {
    uint8_t* pixels;
    int32_t width;
    int32_t height;
    int32_t planes;
    int32_t colourPlanes;
    int32_t bytesPerSample;  // 1 or 2
};

inline size_t ToneAreaPixelBytes(const ToneArea& area) {
    return static_cast<size_t>(area.planes) * static_cast<size_t>(area.bytesPerSample);
}
inline size_t ToneAreaBytes(const ToneArea& area) {
    return ToneAreaPixelBytes(area) * static_cast<size_t>(area.width) *
           static_cast<size_t>(area.height);
}

// Thresholds the colour planes of source into target (an area of the same shape);
// alpha comes back exactly as it was. field is anchored at the area's top-left pixel.
// The source's colour samples are left converted to the engine's range.
TonePassResult FilterToneArea(const ToneArea& source, const ToneArea& target,
                              const ToneField& field, const ToneCheckPoint& checkPoint);

#endif
