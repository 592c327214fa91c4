// Length-prefixed strings of 256 bytes: a length byte, up to 255 characters, and a
// NUL kept after the last character.
#ifndef KESTRANE_PSTRING_H
#define KESTRANE_PSTRING_H

#include <stdint.h>

struct PString {
    uint8_t bytes[256];
};

void ClearPString(PString* s);
void AppendPString(PString* dst, const uint8_t* src, int16_t start, int16_t count);
void AppendCString(PString* dst, const char* text);
void IntToPString(int32_t value, PString* dst);
// The exact value rounded half away from zero to the decimals, trailing zeros dropped
// but one kept: 3.0 with 1 gives "3.0", -1.25 with 2 "-1.25" (see real_digits.h).
void RealToPString(PString* dst, double value, uint16_t decimals);
// Replaces ^0, ^1 and ^2 with the values; a null value counts as empty. Scanning
// goes on after each inserted value, which is not itself searched.
void SubstitutePlaceholders(PString* text, const PString* value0, const PString* value1,
                            const PString* value2);
// dialog: HWND. Cuts a 255-character string to 254 and sets the control's text
// (Windows only).
intptr_t SetItemPString(void* dialog, int16_t id, PString* s);
// The part of SetItemPString that needs no window: cuts a 255-character string to 254,
// stores the NUL after the last character and yields the characters as a C string.
const char* PrepareItemPString(PString* s);

#endif
