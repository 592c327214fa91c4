#include "ui/decimal_text.h"

void WriteDecimalText(int32_t value, char text[kDecimalTextSize]) {
    // Work on the magnitude in 64 bits so that INT32_MIN needs no special case.
    int64_t magnitude = value;
    int length = 0;
    if (magnitude < 0) {
        text[length++] = '-';
        magnitude = -magnitude;
    }
    char reversed[10];
    int digits = 0;
    do {
        reversed[digits++] = char('0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude > 0);
    while (digits > 0) text[length++] = reversed[--digits];
    text[length] = '\0';
}
