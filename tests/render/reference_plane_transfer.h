// The whole-rectangle plane transfer of the reference pass: samples between the
// host's interleaved buffers and float planes (0.0 = host 0, 1.0 = 255 or 32768) over
// renderRect, through the module's per-sample conversions.
#ifndef KESTRANE_TESTS_REFERENCE_PLANE_TRANSFER_H
#define KESTRANE_TESTS_REFERENCE_PLANE_TRANSFER_H

#include "host/filter_globals.h"

// Working planes are row after row over renderRect; element (r - top) * width + (c - left).
// planeCount is at most 8 and at most the record's planes.
void ReadPlanes(FilterGlobals* globals, int bytesPerSample, int planeCount,
                float* const* planes);
void WritePlanes(FilterGlobals* globals, int bytesPerSample, int planeCount,
                 float* const* planes);

#endif
