// The inner loops of the level transfer, one file per instruction set, picked at run
// time as the noise kernels are (NoiseKernel, SelectedNoiseKernel). Every kernel gives
// exactly the levels and samples of the scalar loops in level_transfer.cpp: each
// sample is converted to its plane value by the same operations, compared with the
// same thresholds by the same predicate (a NaN threshold never lies above a sample),
// and an empty or full sample keeps its level whatever the thresholds.
#ifndef KESTRANE_LEVEL_KERNEL_H
#define KESTRANE_LEVEL_KERNEL_H

#include <stddef.h>
#include <stdint.h>

// One row of pixels to threshold: pixel c's planes samples start at
// first + c * pixelBytes, and its levels go to levels[c * planes .. + planes - 1].
// upper and lower as ThresholdRow takes them (lower null without antialiasing).
struct ThresholdRun {
    const uint8_t* first;
    ptrdiff_t pixelBytes;
    int bytesPerSample;
    int planes;
    const float* upper;
    const float* lower;
    uint8_t* levels;
};

// Pixels of the row whose groups of four samples (groupsPerPixel of them, the last
// reaching past the pixel's planes) can each be loaded and their four levels stored
// whole within the row: 0 to the returned count - 1.
int32_t WholeGroupPixels(const ThresholdRun& run, int32_t width, int groupsPerPixel);

// Pixels 0 to the returned count - 1 are done; the caller finishes the row's others
// (the last few, whose vector loads or stores would reach past the row) with the
// scalar loop. The kernels read and write nothing outside the row.
int32_t ThresholdRunSse2(const ThresholdRun& run, int32_t width);
int32_t ThresholdRunAvx2(const ThresholdRun& run, int32_t width);

// What each level 0 to 4 becomes in the output, as a byte (8-bit) or as a 16-bit sample.
struct LevelSampleTable {
    uint8_t byte[5];
    uint16_t word[5];
};

// out[k] = the sample of level levels[k], for k = 0 to count - 1, in samples of
// bytesPerSample (1 or 2, unaligned); returns how many were done, the rest being
// the caller's.
size_t LevelSamplesSse2(const uint8_t* levels, size_t count, const LevelSampleTable& table,
                        int bytesPerSample, uint8_t* out);
size_t LevelSamplesAvx2(const uint8_t* levels, size_t count, const LevelSampleTable& table,
                        int bytesPerSample, uint8_t* out);

#endif
