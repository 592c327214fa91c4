// One sample's conversion to and from a plane value (single precision, 0.0 = 0,
// 1.0 = full scale: 255, or 32768 in 16-bit images), shared by the pass and the preview.
#ifndef KESTRANE_SAMPLE_VALUES_H
#define KESTRANE_SAMPLE_VALUES_H

#include <stdint.h>

// The double nearest to 1/255: an 8-bit sample (or mask byte) times this, rounded to
// single precision, is the correctly rounded quotient, and it costs no division.
constexpr double kInverse255 = 1.0 / 255.0;

// Rounds half away from zero; x must lie within the range of int32_t.
inline int32_t RoundHalfAway(double x) {
    return x >= 0.0 ? static_cast<int32_t>(x + 0.5) : static_cast<int32_t>(x - 0.5);
}

float SampleToPlane8(uint8_t v);
float SampleToPlane16(uint16_t v);
uint8_t PlaneToSample8(float x);
uint16_t PlaneToSample16(float x);

#endif
