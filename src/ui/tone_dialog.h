// The modal parameter dialog with its live preview.
#ifndef KESTRANE_TONE_DIALOG_H
#define KESTRANE_TONE_DIALOG_H

#include "host/filter_globals.h"

// Runs the dialog; true only when the user confirmed (the host result is then 0).
Boolean RunToneDialog(FilterGlobals* globals);

#endif
