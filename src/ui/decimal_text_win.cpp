// The module itself uses the C runtime's own conversion.
#include "ui/decimal_text.h"

#include <stdlib.h>

void WriteDecimalText(int32_t value, char text[kDecimalTextSize]) {
    _ltoa(long(value), text, 10);
}
