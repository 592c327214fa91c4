// What the render pass and the preview share about the host's buffers: the request,
// the sample size, and one sample's conversion to and from a plane value (single
// precision, 0.0 = host 0, 1.0 = 255 or 32768).
#ifndef KESTRANE_PLANE_TRANSFER_H
#define KESTRANE_PLANE_TRANSFER_H

#include "host/filter_globals.h"

// The buffers the transfer expects: every plane of the image, interleaved, at full
// rate, padded with 255. The rectangles are the caller's to set.
void RequestAllPlanes(FilterRecord* record);

// 2 for the 16-bit modes, else 1.
int BytesPerSample(int16_t imageMode);

// The double nearest to 1/255: an 8-bit sample (or mask byte) times this, rounded to
// single precision, is the correctly rounded quotient, and it costs no division.
constexpr double kInverse255 = 1.0 / 255.0;

// Rounds half away from zero; x must lie within the range of int32_t.
inline int32_t RoundHalfAway(double x) {
    return x >= 0.0 ? static_cast<int32_t>(x + 0.5) : static_cast<int32_t>(x - 0.5);
}

// One sample, exposed for the tests and the pass's neighbours.
float SampleToPlane8(uint8_t v);
float SampleToPlane16(uint16_t v);
uint8_t PlaneToSample8(float x);
uint16_t PlaneToSample16(float x);

#endif
