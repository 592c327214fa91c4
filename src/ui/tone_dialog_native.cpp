// The native build has no windows: the dialog cannot be shown, and nothing has
// been confirmed. An error already in the result stays; otherwise the run stops as
// cancelled. Tests may put a stand-in in its place.
#include "ui/tone_dialog.h"
#include "ui/tone_dialog_stand_in.h"

ToneDialogStandIn gToneDialogStandIn = nullptr;

Boolean RunToneDialog(FilterGlobals* globals) {
    if (gToneDialogStandIn) return gToneDialogStandIn(globals);
    if (*globals->result == noErr) *globals->result = userCanceledErr;
    return false;
}
