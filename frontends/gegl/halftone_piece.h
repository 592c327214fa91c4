// One piece of the area the GEGL operation filters, rendered by the engine: a C
// interface, since GEGL's operation machinery is C.
#ifndef KESTRANE_GEGL_HALFTONE_PIECE_H
#define KESTRANE_GEGL_HALFTONE_PIECE_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

// The five values as the operation's properties hold them.
typedef struct HalftoneSettings {
    int coarseness;
    int scale;
    int xOffset;
    int yOffset;
    int antialias;
} HalftoneSettings;

// Packed rows of interleaved pixels, colour samples then the alpha sample when there
// is one; 8-bit samples as bytes, 16-bit ones as native uint16 in 0..65535. input and
// output are the same memory or apart, never partly overlapping. The piece starts
// columnsIn and rowsIn pixels into the area the pattern is anchored at.
typedef struct HalftonePiece {
    const void* input;
    void* output;
    int32_t width;
    int32_t height;
    int32_t columnsIn;
    int32_t rowsIn;
    int32_t colourPlanes;  // 1 grey, 3 RGB
    int32_t hasAlpha;
    int32_t bytesPerSample;  // 1 or 2
    // The engine's threads for the piece, the calling one included: 0 one per
    // processor as the piece's work pays for it, else at most this many.
    int32_t maxMembers;
} HalftonePiece;

// Colour planes thresholded, alpha carried unchanged. 0 when the piece is written;
// else the engine could not have its working storage and the output holds no result.
int RenderHalftonePiece(const HalftonePiece* piece, const HalftoneSettings* settings);

#ifdef __cplusplus
}
#endif

#endif
