// The parameter dialog of the native tests. Natively no dialog can be shown, so the
// tests link this RunToneDialog in its place: a test puts a stand-in here that plays
// the dialog's part (the preview's set-up, redraws, OK or Cancel) with the same
// portable routines the real dialog calls. Null: the dialog cannot be shown, and
// nothing has been confirmed.
#ifndef KESTRANE_TESTS_TONE_DIALOG_STAND_IN_H
#define KESTRANE_TESTS_TONE_DIALOG_STAND_IN_H

#include "host/filter_globals.h"

typedef Boolean (*ToneDialogStandIn)(FilterGlobals* globals);
extern ToneDialogStandIn gToneDialogStandIn;

#endif
