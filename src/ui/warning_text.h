// The text of the warning alert, built the same way on every platform.
#ifndef KESTRANE_WARNING_TEXT_H
#define KESTRANE_WARNING_TEXT_H

#include "ui/pstring.h"

// Buffer size the module hands LoadStringA for a message.
constexpr int kMessageBufferSize = 255;

// text: started empty; message: the loaded C string (may be empty). ^0 stays empty,
// ^1 and ^2 take value1 and value2 (null: empty).
void BuildWarningText(PString* text, const char* message, const PString* value1,
                      const PString* value2);

#endif
