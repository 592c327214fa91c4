// Moves samples between the host's interleaved buffers and the pass's levels: a row of
// input samples is compared with its thresholds into levels (0 to 4 quarters of full
// scale), kept packed, and after the pass every level goes into the output buffer.
#ifndef KESTRANE_LEVEL_TRANSFER_H
#define KESTRANE_LEVEL_TRANSFER_H

#include <stddef.h>
#include <stdint.h>

#include "engine/level_bands.h"
#include "engine/level_kernel.h"
#include "engine/noise_row_kernel.h"
#include "engine/pixel_view.h"

// How a pass reads host samples as plane values and writes levels back: the 8-bit
// conversions are looked up, and the inner loops run on the instruction set of kernel
// (the noise kernels' choice; kNoiseKernelScalar runs the plain loops, every other gives
// the same bytes).
struct SampleScale {
    int bytesPerSample;
    NoiseKernel kernel;
    float plane8[256];         // SampleToPlane8 of every byte value
    uint8_t carried8[256];     // what an 8-bit plane the pass leaves alone goes out as
    LevelSampleTable samples;  // what each level goes out as
};
void InitSampleScale(int bytesPerSample, NoiseKernel kernel, SampleScale* scale);

// Image row i of the view's rectangle in the input buffer: its leftmost pixel and the
// step to the next.
struct HostRow {
    const uint8_t* firstPixel;
    ptrdiff_t pixelBytes;
};
HostRow InputRow(const PixelView& view, int32_t i);

// The levels of planes 0 to planes - 1 of every pixel of one row, side by side per
// pixel. upper holds the row's thresholds; with antialiasing (lower not null) upper
// and lower are the two map rows of the image row, two thresholds per pixel each.
void ThresholdRow(const HostRow& row, const SampleScale& scale, int planes, const float* upper,
                  const float* lower, int32_t width, uint8_t* levels);

// ThresholdRow into the level store: the levels of the row packed in levelCode
// (PackLevels) into packed, a part of the row at a time.
void ThresholdRowPacked(const HostRow& row, const SampleScale& scale, int planes,
                        const float* upper, const float* lower, int32_t width, int levelCode,
                        uint8_t* packed);
// Writes every pixel of image rows first to first + count - 1 of the view's rectangle:
// planes 0 to thresholdedPlanes - 1 from the (packed) levels, the following planes up to
// planeCount - 1 as read from the input (converted there and back as every transferred
// sample is), further planes not at all.
void WriteLevelRows(const PixelView& view, const SampleScale& scale, int planeCount,
                    int thresholdedPlanes, const LevelBands& levels, int32_t first,
                    int32_t count);

#endif
