// Showing a length-prefixed string in a dialog control.
#include <windows.h>

#include "ui/pstring.h"

intptr_t SetItemPString(void* dialog, int16_t id, PString* s) {
    const char* text = PrepareItemPString(s);
    return SetDlgItemTextA(static_cast<HWND>(dialog), id, text);
}
