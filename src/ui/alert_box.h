// What the warning alert needs of Windows: the module's string table and the system's
// message box. The text between the two is built portably (alert.cpp).
#ifndef KESTRANE_ALERT_BOX_H
#define KESTRANE_ALERT_BOX_H

#include <stdint.h>

// module: HINSTANCE. Copies the string id of its string table into buffer as Shift_JIS
// bytes, whatever the system's code page (size bytes, cut to fit between characters,
// NUL-terminated) and yields its length; 0 when there is no such string.
int LoadModuleString(void* module, int16_t id, char* buffer, int size);

// owner: HWND or null. The text (Shift_JIS) with the warning icon and an OK button,
// under the system's default title; yields the box's answer.
intptr_t ShowWarningBox(void* owner, const char* text);

#endif
