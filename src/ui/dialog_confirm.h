// What OK in the parameter dialog leaves in the host result.
#ifndef KESTRANE_DIALOG_CONFIRM_H
#define KESTRANE_DIALOG_CONFIRM_H

#include "host/filter_globals.h"

// noErr when the host delivered the image that the preview asked for as the dialog
// opened, so that Start can go on to render through it. Otherwise the error of that
// request stays in the result (memFullErr when none is there): the image could not
// be had, and confirming must not lead to a render without buffers.
int16_t ConfirmedResult(const FilterGlobals* globals);

#endif
