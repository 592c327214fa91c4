// The text utilities under any sequence of appends, numbers and substitutions.
// Beyond the sanitizers: a string never holds more than 254 characters and keeps its
// NUL after the last one, and a number's decimal text reads back as the number
// rounded to its decimals.
#include <math.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <string>

#include "fuzz_input.h"
#include "ui/pstring.h"
#include "ui/real_digits.h"

namespace {

void Fail() { abort(); }

void FailReal(double x, uint16_t decimals, const std::string& text) {
    fprintf(stderr, "%.17g with %u decimals gave \"%s\"\n", x, unsigned(decimals), text.c_str());
    abort();
}

void CheckString(const PString& s) {
    if (s.bytes[0] > 254 || s.bytes[s.bytes[0] + 1] != 0) Fail();
}

// The text, read as a number, lies within half a unit of the last decimal of x.
void CheckReal(double x, uint16_t decimals, const PString& s) {
    const std::string text(reinterpret_cast<const char*>(s.bytes + 1), s.bytes[0]);
    if (isnan(x)) {
        if (text != "nan") FailReal(x, decimals, text);
        return;
    }
    if (isinf(x)) {
        if (text != (x > 0 ? "inf" : "-inf")) FailReal(x, decimals, text);
        return;
    }
    // A text cut at the string's 254 characters may end before its point.
    if (text.size() < 254 && text.find('.') == std::string::npos) FailReal(x, decimals, text);
    // Only numbers whose whole text fits the string can be read back.
    if (fabs(x) >= 1e15 || decimals > 15) return;
    const double back = strtod(text.c_str(), nullptr);
    const double unit = pow(10.0, -double(decimals));
    if (fabs(back - x) > 0.5 * unit * (1 + 1e-9) + fabs(x) * 1e-15 + 1e-300)
        FailReal(x, decimals, text);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzInput in{data, size};
    PString strings[3];
    for (PString& s : strings) {
        for (uint8_t& b : s.bytes) b = 0xEE;
        ClearPString(&s);
        CheckString(s);
    }
    const int steps = in.Byte() % 16;
    for (int i = 0; i < steps; ++i) {
        const uint8_t op = in.Byte();
        PString& target = strings[op % 3];
        switch ((op >> 2) % 6) {
        case 0: {
            const std::vector<uint8_t> text = in.Bytes(in.Byte());
            std::string c(text.begin(), text.end());
            c = c.substr(0, c.find('\0'));
            AppendCString(&target, c.c_str());
            break;
        }
        case 1: {
            const PString& source = strings[in.Byte() % 3];
            PString copy = source;  // the routine may not read what it writes
            // Callers name characters of the source: from 0 (the length byte) on,
            // no further than its 256 bytes; a negative count appends nothing.
            const int start = in.Range(0, 255);
            const int count = in.Range(-300, 256 - start);
            AppendPString(&target, copy.bytes, int16_t(start), int16_t(count));
            break;
        }
        case 2:
            IntToPString(in.I32(), &target);
            break;
        case 3: {
            const double x = in.Real();
            const uint16_t decimals = in.U16() % 400;
            RealToPString(&target, x, decimals);
            CheckReal(x, decimals, target);
            break;
        }
        case 4: {
            const PString values[3] = {strings[0], strings[1], strings[2]};
            const uint8_t absent = in.Byte();
            SubstitutePlaceholders(&target, (absent & 1) ? nullptr : &values[0],
                                   (absent & 2) ? nullptr : &values[1],
                                   (absent & 4) ? nullptr : &values[2]);
            break;
        }
        default: {
            PString full = target;
            full.bytes[0] = 255;  // as a resource's string may be
            const char* c = PrepareItemPString(&full);
            if (full.bytes[0] != 254 || strlen(c) > 254) Fail();
            break;
        }
        }
        for (const PString& s : strings) CheckString(s);
    }
    return 0;
}
