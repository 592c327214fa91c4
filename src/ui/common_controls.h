// The common controls (the sliders are their trackbars). The module imports comctl32,
// so the library is loaded, and its window classes registered, when the module is:
// loading it only when a dialog opens ran its start-up, which registers those classes
// while holding the loader lock, at a moment when other threads of the host may be
// using the window manager. Under Wine a thread that holds the window manager's lock
// and waits for the loader lock (a thread that starts, or makes its first window, under
// a Japanese locale bringing up its input-method window) then waits for ever on the
// dialog's thread, which waits for it.
#ifndef KESTRANE_COMMON_CONTROLS_H
#define KESTRANE_COMMON_CONTROLS_H

// Makes sure the bar classes exist, before the dialog is made.
void InitialiseCommonControls(void);

#endif
