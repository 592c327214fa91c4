// The preview pane's picture on screen: rebuilding it with the busy flag set,
// painting it through the host, and the posted redraw request.
#ifndef KESTRANE_PREVIEW_DISPLAY_H
#define KESTRANE_PREVIEW_DISPLAY_H

#include "host/filter_globals.h"

// pane and window are HWNDs.
void UpdatePreview(void* pane, FilterGlobals* globals, Boolean render);
void PaintPreview(void* pane, FilterGlobals* globals);
// Posts WM_PREVIEW_REDRAW(wparam, 0), retrying until the queue takes it.
void PostPreviewRedraw(void* window, uintptr_t wparam);

#endif
