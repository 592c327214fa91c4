// Native builds cannot show the dialog: as on Windows when the dialog cannot be made,
// an error already in the result stays, otherwise the run stops as cancelled.
#include "ui/tone_dialog.h"

Boolean RunToneDialog(FilterGlobals* globals) {
    if (*globals->result == noErr) *globals->result = userCanceledErr;
    return false;
}

void ForgetToneDialogPlacement(void) {}
