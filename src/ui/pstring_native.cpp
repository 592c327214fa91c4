// Native builds have no windows: the string is prepared as for display, nothing shown.
#include "ui/pstring.h"

intptr_t SetItemPString(void*, int16_t, PString* s) {
    PrepareItemPString(s);
    return 0;
}
