// The module writes decimal text itself, in portable code that the native tests also
// check; under Windows it must be exactly what msvcrt's _ltoa writes with radix 10.
#include <gtest/gtest.h>

#include <stdint.h>
#include <stdlib.h>

#include "ui/decimal_text.h"

namespace {

void ExpectRuntimeText(int32_t value) {
    char ours[kDecimalTextSize];
    char runtime[36];
    WriteDecimalText(value, ours);
    _ltoa(long(value), runtime, 10);
    EXPECT_STREQ(ours, runtime) << value;
}

TEST(DecimalText, IsTheRuntimeTextAtTheEdgesOfEveryLength) {
    ExpectRuntimeText(INT32_MIN);
    ExpectRuntimeText(INT32_MAX);
    for (int64_t power = 1; power <= INT64_C(1000000000); power *= 10) {
        for (int64_t value = power - 1; value <= power + 1; ++value) {
            ExpectRuntimeText(int32_t(value));
            ExpectRuntimeText(int32_t(-value));
        }
    }
}

TEST(DecimalText, IsTheRuntimeTextForSmallAndScatteredValues) {
    for (int32_t value = -2000; value <= 2000; ++value) ExpectRuntimeText(value);
    uint32_t state = 1;
    for (int i = 0; i < 20000; ++i) {
        state = state * 1664525u + 1013904223u;
        ExpectRuntimeText(int32_t(state));
    }
}

}  // namespace
