// The dialog of an interactive run: the live preview, then the five controls in an
// Options frame, as the Windows dialog has them, with OK and Cancel.
#ifndef KESTRANE_GIMP_TONE_DIALOG_GTK_H
#define KESTRANE_GIMP_TONE_DIALOG_GTK_H

#include <libgimp/gimp.h>

#include "params/tone_params.h"

// Shows the dialog with values; true when the user chose OK, values then holding the
// values chosen.
bool RunToneDialog(gint32 drawableId, ToneParams* values);

#endif
