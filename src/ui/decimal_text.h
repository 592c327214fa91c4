// Decimal text of a 32-bit integer, the text the C runtime's _ltoa writes with radix
// 10: a minus sign for negative values and no leading zeros. Written here rather than
// taken from the runtime, so that the native tests check the code the module ships.
#ifndef KESTRANE_DECIMAL_TEXT_H
#define KESTRANE_DECIMAL_TEXT_H

#include <stdint.h>

// A sign, ten digits and the NUL.
constexpr int kDecimalTextSize = 12;

void WriteDecimalText(int32_t value, char text[kDecimalTextSize]);

#endif
