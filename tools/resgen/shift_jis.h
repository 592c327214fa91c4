// UTF-8 to Shift_JIS (the Windows Japanese code page) for the resource texts.
#ifndef KESTRANE_RESGEN_SHIFT_JIS_H
#define KESTRANE_RESGEN_SHIFT_JIS_H

#include <string>

// False when the text holds a character that the code page lacks.
bool Utf8ToShiftJis(const std::string& utf8, std::string* shiftJis);

#endif
