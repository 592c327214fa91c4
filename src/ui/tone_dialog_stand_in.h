// The native build's seam for the parameter dialog: a test puts a stand-in here
// that plays the dialog's part (the preview's set-up, redraws, OK or Cancel) with
// the same portable routines the real dialog calls. Null: no dialog can be shown.
#ifndef KESTRANE_TONE_DIALOG_STAND_IN_H
#define KESTRANE_TONE_DIALOG_STAND_IN_H

#include "host/filter_globals.h"

typedef Boolean (*ToneDialogStandIn)(FilterGlobals* globals);
extern ToneDialogStandIn gToneDialogStandIn;

#endif
