// The modal parameter dialog with its live preview.
#ifndef KESTRANE_TONE_DIALOG_H
#define KESTRANE_TONE_DIALOG_H

#include "host/filter_globals.h"

// Runs the dialog; true only when the user confirmed (the host result is then 0).
Boolean RunToneDialog(FilterGlobals* globals);

// The dialog opens at the size and zoom it was last left at while the module stays
// loaded; this forgets them, as a fresh load of the module has none (its tests).
void ForgetToneDialogPlacement(void);

#endif
