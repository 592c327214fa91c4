#include "tone_dialog_stand_in.h"

#include "ui/tone_dialog.h"

ToneDialogStandIn gToneDialogStandIn = nullptr;

Boolean RunToneDialog(FilterGlobals* globals) {
    if (gToneDialogStandIn) return gToneDialogStandIn(globals);
    // As the native twin answers.
    if (*globals->result == noErr) *globals->result = userCanceledErr;
    return false;
}
