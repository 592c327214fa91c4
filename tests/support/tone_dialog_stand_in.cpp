#include "tone_dialog_stand_in.h"

#include "ui/tone_dialog.h"

ToneDialogStandIn gToneDialogStandIn = nullptr;

Boolean RunToneDialog(FilterGlobals* globals) {
    if (gToneDialogStandIn) return gToneDialogStandIn(globals);
    // As when Windows cannot make the dialog: an error already in the result stays;
    // otherwise the run stops as cancelled.
    if (*globals->result == noErr) *globals->result = userCanceledErr;
    return false;
}
