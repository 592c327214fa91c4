// Exact decimal expansion of a double. A finite double is m × 2^e with m < 2^53; its
// integer part and its fraction both have finite decimal expansions, found here with
// small multi-word integers so that no digit is lost to rounding on the way.
#include "ui/real_digits.h"

#include <string.h>

namespace {

// Every fraction of a double has at most 1074 decimals; one more is the rounding digit.
constexpr int kFractionDigitsMax = 1075;
// Words of 32 bits for a fraction numerator of up to 1074 bits, times ten.
constexpr int kFractionWords = 36;
// Base-10^9 words of an integer up to 2^1024.
constexpr int kIntegerWords = 36;
constexpr uint32_t kBillion = 1000000000u;

struct Decomposed {
    bool negative;
    uint64_t mantissa;  // m
    int exponent;       // e
};

Decomposed Decompose(double x) {
    uint64_t bits;
    memcpy(&bits, &x, sizeof bits);
    Decomposed d;
    d.negative = (bits >> 63) != 0;
    const int field = int((bits >> 52) & 0x7FF);
    const uint64_t fraction = bits & ((uint64_t(1) << 52) - 1);
    if (field == 0) {
        d.mantissa = fraction;
        d.exponent = -1074;
    } else {
        d.mantissa = fraction | (uint64_t(1) << 52);
        d.exponent = field - 1075;
    }
    return d;
}

// Decimal digits of mantissa × 2^shift (shift >= 0), most significant first; returns
// the digit count.
int IntegerDigits(uint64_t mantissa, int shift, char* digits) {
    uint32_t words[kIntegerWords] = {};  // base 10^9, least significant first
    int used = 0;
    do {
        words[used++] = uint32_t(mantissa % kBillion);
        mantissa /= kBillion;
    } while (mantissa > 0);
    while (shift > 0) {
        const int step = shift > 29 ? 29 : shift;
        uint64_t carry = 0;
        for (int w = 0; w < used; ++w) {
            const uint64_t v = (uint64_t(words[w]) << step) + carry;
            words[w] = uint32_t(v % kBillion);
            carry = v / kBillion;
        }
        while (carry > 0) {
            words[used++] = uint32_t(carry % kBillion);
            carry /= kBillion;
        }
        shift -= step;
    }
    int count = 0;
    for (int w = used - 1; w >= 0; --w) {
        uint32_t v = words[w];
        char group[9];
        for (int k = 8; k >= 0; --k) {
            group[k] = char('0' + v % 10);
            v /= 10;
        }
        int k = 0;
        if (count == 0) {
            while (k < 8 && group[k] == '0') ++k;  // no leading zeros
        }
        for (; k < 9; ++k) digits[count++] = group[k];
    }
    return count;
}

// The first wanted decimals of numerator / 2^bits (numerator < 2^bits, bits <= 1074);
// past the expansion's end the digits are zeros.
void FractionDigits(uint64_t numerator, int bits, int wanted, char* digits) {
    uint32_t words[kFractionWords] = {};
    words[0] = uint32_t(numerator);
    words[1] = uint32_t(numerator >> 32);
    const int top = bits / 32;
    const int offset = bits % 32;
    bool remaining = numerator != 0;
    for (int n = 0; n < wanted; ++n) {
        if (!remaining) {
            digits[n] = '0';
            continue;
        }
        uint64_t carry = 0;
        for (int w = 0; w <= top + 1; ++w) {
            const uint64_t v = uint64_t(words[w]) * 10u + carry;
            words[w] = uint32_t(v);
            carry = v >> 32;
        }
        // The digit is the value of the bits from bit "bits" upwards (below 10).
        const uint64_t high = (uint64_t(words[top + 1]) << 32) | words[top];
        digits[n] = char('0' + (high >> offset));
        words[top] &= offset == 0 ? 0u : uint32_t((uint64_t(1) << offset) - 1);
        words[top + 1] = 0;
        remaining = false;
        for (int w = 0; w <= top; ++w) remaining = remaining || words[w] != 0;
    }
}

// Adds one to the last of count decimal digits; true when it carries out of them all.
bool IncrementDigits(char* digits, int count) {
    for (int i = count - 1; i >= 0; --i) {
        if (digits[i] != '9') {
            ++digits[i];
            return false;
        }
        digits[i] = '0';
    }
    return true;
}

void WriteSpecial(const Decomposed& d, RealDigits* out) {
    const bool isNan = d.mantissa != (uint64_t(1) << 52);
    const char* text = isNan ? "nan" : (d.negative ? "-inf" : "inf");
    memcpy(out->text, text, strlen(text) + 1);
}

bool AllZero(const char* digits, int count) {
    for (int i = 0; i < count; ++i)
        if (digits[i] != '0') return false;
    return true;
}

}  // namespace

void WriteRealDigits(double x, uint16_t decimals, RealDigits* out) {
    uint64_t bits;
    memcpy(&bits, &x, sizeof bits);
    const Decomposed d = Decompose(x);
    if (((bits >> 52) & 0x7FF) == 0x7FF) {
        WriteSpecial(d, out);
        return;
    }

    // One more integer digit than needed, for a carry of the rounding.
    char integer[kRealIntegerDigitsMax + 1];
    char fraction[kFractionDigitsMax + 1];
    int integerCount;
    uint64_t fractionNumerator = 0;
    int fractionBits = 0;
    if (d.exponent >= 0) {
        integerCount = IntegerDigits(d.mantissa, d.exponent, integer + 1);
    } else {
        fractionBits = -d.exponent;
        const uint64_t whole = fractionBits >= 64 ? 0 : d.mantissa >> fractionBits;
        fractionNumerator = fractionBits >= 64
                                ? d.mantissa
                                : d.mantissa & ((uint64_t(1) << fractionBits) - 1);
        integerCount = IntegerDigits(whole, 0, integer + 1);
    }

    // Digits past the expansion's last one are zero: more decimals change nothing.
    const int rounded = decimals < kFractionDigitsMax ? int(decimals) : kFractionDigitsMax - 1;
    FractionDigits(fractionNumerator, fractionBits, rounded + 1, fraction);
    char* integerStart = integer + 1;
    if (fraction[rounded] >= '5') {
        if (IncrementDigits(fraction, rounded) && IncrementDigits(integerStart, integerCount)) {
            --integerStart;
            *integerStart = '1';
            ++integerCount;
        }
    }

    int kept = rounded;
    while (kept > 1 && fraction[kept - 1] == '0') --kept;
    if (kept == 0) {
        fraction[0] = '0';
        kept = 1;
    }
    // The decimals past what a string can show are cut, after the zeros were dropped.
    if (kept > kRealDecimalsShown) kept = kRealDecimalsShown;

    const bool zero = AllZero(integerStart, integerCount) && AllZero(fraction, rounded);
    char* at = out->text;
    if (d.negative && !zero) *at++ = '-';
    memcpy(at, integerStart, size_t(integerCount));
    at += integerCount;
    *at++ = '.';
    memcpy(at, fraction, size_t(kept));
    at += kept;
    *at = '\0';
}
