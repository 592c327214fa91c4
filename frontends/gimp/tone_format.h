// The format the plug-in reads and writes a drawable in: its own where it is perceptual
// grey or RGB in 8 or 16 bits, with or without alpha; for every other precision (32-bit
// float, half, 32-bit integers, linear light) the perceptual 16-bit format of the same
// components and colour space, GEGL converting on the way in and back.
#ifndef KESTRANE_GIMP_TONE_FORMAT_H
#define KESTRANE_GIMP_TONE_FORMAT_H

#include <libgimp/gimp.h>
#include <stdint.h>

struct ToneFormat {
    const Babl* format;
    int32_t planes;
    int32_t colourPlanes;    // 1 grey, 3 RGB
    int32_t bytesPerSample;  // 1 or 2
};

ToneFormat ToneFormatOf(gint32 drawableId);

// The babl encoding of these components, "R'G'B'A u16" and the like.
const char* ToneEncodingName(bool grey, bool alpha, bool eightBit);

#endif
