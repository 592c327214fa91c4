// Length-prefixed strings: building, number formatting and placeholder filling.
#include "ui/pstring.h"

#include <math.h>
#include <string.h>

#include "ui/decimal_text.h"

namespace {

constexpr int kMaxLength = 255;
// A full string gives up its last character so that the NUL still fits at 255.
constexpr int kLongestKept = 254;

double TruncateTowardZero(double x) { return x < 0.0 ? ceil(x) : floor(x); }

double PowerOfTen(int exponent) {
    double p = 1.0;
    for (int i = 0; i < exponent; ++i) p *= 10.0;
    return p;
}

// The digit after the last kept decimal, scaled by ten, as a real number.
double NextDigitTimesTen(double x, double scale) {
    const double scaled = x * scale;
    return (scaled - TruncateTowardZero(scaled)) * 10.0;
}

// Integer part for the text; values outside the int32 range (never passed by the
// module) are clamped rather than converted with undefined behaviour.
int32_t IntegerPartOf(double whole) {
    if (!(whole > -2147483648.0)) return whole != whole ? 0 : INT32_MIN;
    if (!(whole < 2147483647.0)) return INT32_MAX;
    return int32_t(whole);
}

int DigitOf(double digit) { return (digit >= -9.0 && digit <= 9.0) ? int(digit) : 0; }

void AppendCharacter(PString* dst, char c) {
    const uint8_t byte = uint8_t(c);
    AppendPString(dst, &byte, 0, 1);
}

}  // namespace

void ClearPString(PString* s) { memset(s->bytes, 0, sizeof s->bytes); }

void AppendPString(PString* dst, const uint8_t* src, int16_t start, int16_t count) {
    int length = dst->bytes[0];
    int n = count;
    if (n > kMaxLength - length) n = kMaxLength - length;
    for (int i = 0; i < n; ++i) dst->bytes[length + 1 + i] = src[start + i];
    if (n > 0) length += n;
    if (length == kMaxLength) length = kLongestKept;
    dst->bytes[0] = uint8_t(length);
    dst->bytes[length + 1] = 0;
}

void AppendCString(PString* dst, const char* text) {
    size_t length = strlen(text);
    if (length > size_t(kMaxLength)) length = kMaxLength;
    AppendPString(dst, reinterpret_cast<const uint8_t*>(text), 0, int16_t(length));
}

void IntToPString(int32_t value, PString* dst) {
    ClearPString(dst);
    char text[kDecimalTextSize];
    WriteDecimalText(value, text);
    AppendCString(dst, text);
}

void RealToPString(PString* dst, double x, uint16_t decimals) {
    ClearPString(dst);
    int kept = decimals;
    if (NextDigitTimesTen(x, PowerOfTen(kept)) >= 5.0) x += 5.0 / PowerOfTen(kept + 1);
    // One trailing zero is dropped here; the digit loop below stops at the others.
    if (kept > 1 && NextDigitTimesTen(x, PowerOfTen(kept - 1)) < 1.0) --kept;

    const double whole = TruncateTowardZero(x);
    PString integerText;
    IntToPString(IntegerPartOf(whole), &integerText);
    AppendPString(dst, integerText.bytes, 1, integerText.bytes[0]);
    AppendCharacter(dst, '.');

    double fraction = x - whole;
    int written = 0;
    do {
        fraction *= 10.0;
        const double digit = TruncateTowardZero(fraction);
        AppendCharacter(dst, char('0' + DigitOf(digit)));
        fraction -= digit;
        ++written;
    } while (fraction > 0.0 && written < kept);
}

void SubstitutePlaceholders(PString* text, const PString* value0, const PString* value1,
                            const PString* value2) {
    const PString* values[3] = {value0, value1, value2};
    bool afterCaret = false;
    int i = 1;
    while (i <= text->bytes[0]) {
        const uint8_t c = text->bytes[i];
        if (afterCaret && c >= '0' && c <= '2') {
            const int length = text->bytes[0];
            PString rebuilt;
            ClearPString(&rebuilt);
            AppendPString(&rebuilt, text->bytes, 1, int16_t(i - 2));
            const PString* value = values[c - '0'];
            if (value) AppendPString(&rebuilt, value->bytes, 1, value->bytes[0]);
            AppendPString(&rebuilt, text->bytes, int16_t(i + 1), int16_t(length - i));
            *text = rebuilt;
            // Scanning goes on at the digit's old position in the new text.
            afterCaret = false;
            continue;
        }
        afterCaret = (c == '^');
        ++i;
    }
}

const char* PrepareItemPString(PString* s) {
    if (s->bytes[0] == kMaxLength) s->bytes[0] = kLongestKept;
    s->bytes[s->bytes[0] + 1] = 0;
    return reinterpret_cast<const char*>(s->bytes + 1);
}
