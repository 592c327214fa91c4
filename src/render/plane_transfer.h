// Moves samples between the host's interleaved buffers and the render pass's working
// planes (single precision, 0.0 = host 0, 1.0 = 255 or 32768), over renderRect.
#ifndef KESTRANE_PLANE_TRANSFER_H
#define KESTRANE_PLANE_TRANSFER_H

#include "host/filter_globals.h"

// Working planes are row after row over renderRect; element (r - top) * width + (c - left).
// planeCount is at most 8 and at most the record's planes.
void ReadPlanes(FilterGlobals* globals, int bytesPerSample, int planeCount,
                float* const* planes);
void WritePlanes(FilterGlobals* globals, int bytesPerSample, int planeCount,
                 float* const* planes);

// One sample, exposed for the tests and the pass's neighbours.
float SampleToPlane8(uint8_t v);
float SampleToPlane16(uint16_t v);
uint8_t PlaneToSample8(float x);
uint16_t PlaneToSample16(float x);

#endif
