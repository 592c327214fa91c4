// Native builds have no string table and no message box.
#include "ui/alert_box.h"

int LoadModuleString(void*, int16_t, char* buffer, int size) {
    if (size > 0) buffer[0] = '\0';
    return 0;
}

// 0, as MessageBox answers when it cannot show its box.
intptr_t ShowWarningBox(void*, const char*) { return 0; }
