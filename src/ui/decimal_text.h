// Decimal text of a 32-bit integer, as the C runtime's _ltoa writes it with radix 10:
// a minus sign for negative values and no leading zeros.
#ifndef KESTRANE_DECIMAL_TEXT_H
#define KESTRANE_DECIMAL_TEXT_H

#include <stdint.h>

// Large enough for any radix the runtime routine accepts, as it asks.
constexpr int kDecimalTextSize = 36;

void WriteDecimalText(int32_t value, char text[kDecimalTextSize]);

#endif
