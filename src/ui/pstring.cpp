// Length-prefixed strings: building, number formatting and placeholder filling.
#include "ui/pstring.h"

#include <string.h>

#include "ui/decimal_text.h"
#include "ui/real_digits.h"

namespace {

constexpr int kMaxLength = 255;
// A full string gives up its last character so that the NUL still fits at 255.
constexpr int kLongestKept = 254;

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
    RealDigits digits;
    WriteRealDigits(x, decimals, &digits);
    AppendCString(dst, digits.text);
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
            // Scanning goes on after the inserted value, whatever its length: an
            // empty value must not hide the character that follows it, and a value
            // is never itself searched for placeholders.
            const int resume = rebuilt.bytes[0] + 1;
            AppendPString(&rebuilt, text->bytes, int16_t(i + 1), int16_t(length - i));
            *text = rebuilt;
            i = resume;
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
