// Decimal text of a double with a given number of decimals, from the number's exact
// binary value: rounded half away from zero at the last decimal, trailing zeros of
// the decimals dropped but at least one kept ("3.0", "-1.25", "76.925").
#ifndef KESTRANE_REAL_DIGITS_H
#define KESTRANE_REAL_DIGITS_H

#include <stdint.h>

// Room for a sign, the 309 integer digits of the largest double (one more after a
// carry), the point and as many decimals as a length-prefixed string can show.
constexpr int kRealIntegerDigitsMax = 310;
constexpr int kRealDecimalsShown = 254;
constexpr int kRealDigitsTextSize = 1 + kRealIntegerDigitsMax + 1 + kRealDecimalsShown + 1;

struct RealDigits {
    char text[kRealDigitsTextSize];
};

// decimals 0 rounds to a whole number and still writes ".0". A result that rounds to
// zero has no sign. Infinities and NaN give "inf", "-inf" and "nan". Only the first
// kRealDecimalsShown decimals are written; the rounding still happens at decimals.
void WriteRealDigits(double x, uint16_t decimals, RealDigits* out);

#endif
