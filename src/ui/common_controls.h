// The common controls (the sliders are their trackbars), loaded only while a dialog
// needs them: a run that shows no dialog loads no user-interface library of theirs.
#ifndef KESTRANE_COMMON_CONTROLS_H
#define KESTRANE_COMMON_CONTROLS_H

// Loads the library and registers its bar classes; the handle to give back, or null
// when it could not be loaded (the dialog then cannot be made).
void* LoadCommonControls(void);
// After the dialog has ended; null is ignored.
void UnloadCommonControls(void* library);

#endif
