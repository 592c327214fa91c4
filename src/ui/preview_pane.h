// The preview pane: a static control whose window procedure the module replaces
// to paint the preview, show the four-arrow cursor and pan by dragging.
#ifndef KESTRANE_PREVIEW_PANE_H
#define KESTRANE_PREVIEW_PANE_H

#include "host/filter_globals.h"

// dialog: HWND. Replaces the control's procedure and hands it the globals
// (WM_PREVIEW_ATTACH with wparam and lparam).
void SubclassPreviewPane(void* dialog, int controlId, uintptr_t wparam, intptr_t lparam);

#endif
