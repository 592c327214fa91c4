#include "engine/sample_values.h"

float SampleToPlane8(uint8_t v) { return static_cast<float>(v * kInverse255); }

float SampleToPlane16(uint16_t v) { return static_cast<float>(v) * (1.0f / 32768.0f); }

// Rounds half away from zero and clamps to 0..maximum. The value is first bounded in
// double so the conversion to an integer is always defined (a NaN becomes 0).
static int32_t RoundAndClamp(double y, int32_t maximum) {
    if (!(y > -1.0)) return 0;
    if (y > maximum + 1.0) return maximum;
    const int32_t n = RoundHalfAway(y);
    if (n > maximum) return maximum;
    if (n < 0) return 0;
    return n;
}

uint8_t PlaneToSample8(float x) {
    return static_cast<uint8_t>(RoundAndClamp(static_cast<double>(x) * 255.0, 255));
}

uint16_t PlaneToSample16(float x) {
    return static_cast<uint16_t>(RoundAndClamp(static_cast<double>(x) * 32768.0, 32768));
}
