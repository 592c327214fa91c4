// The parameter dialog of the native tests, linked in place of the native twin
// (ui/tone_dialog_native.cpp). A test that wants a dialog sets a stand-in here through
// a ScopedSeam; the stand-in plays the dialog's part (the preview's set-up, redraws,
// OK or Cancel) with the same portable routines the real dialog calls. Null: as the
// twin, the dialog cannot be shown and nothing has been confirmed.
#ifndef KESTRANE_TESTS_TONE_DIALOG_STAND_IN_H
#define KESTRANE_TESTS_TONE_DIALOG_STAND_IN_H

#include "host/filter_globals.h"
#include "scoped_seam.h"

typedef Boolean (*ToneDialogStandIn)(FilterGlobals* globals);
extern ToneDialogStandIn gToneDialogStandIn;

#endif
