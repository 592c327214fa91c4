// The native build has no windows: the dialog cannot be shown, and nothing has
// been confirmed. An error already in the result stays; otherwise the run stops as
// cancelled.
#include "ui/tone_dialog.h"

Boolean RunToneDialog(FilterGlobals* globals) {
    if (*globals->result == noErr) *globals->result = userCanceledErr;
    return false;
}
