// The user's interrupt while a dialog of the run is open: the dialog ends as its
// Cancel button ends it, at once, rather than staying up until the user answers it
// only for the answer to be thrown away. Called on the console handler's thread.
#include "interrupt_dialogs_win.h"

#include "interrupt.h"
#include "window_library_win.h"

namespace {

// How long the handler goes on closing dialogs that open after the interrupt (one the
// plug-in was about to show), unless the run has ended before.
const DWORD kWatchMs = 60000;
const DWORD kPollMs = 50;

BOOL CALLBACK CancelIfDialog(HWND window, LPARAM) {
    const WindowFunctions& ui = *WindowLibrary();
    DWORD process = 0;
    ui.getWindowThreadProcessId(window, &process);
    if (process != GetCurrentProcessId() || !ui.isWindowVisible(window)) return TRUE;
    char className[16];
    if (ui.getClassName(window, className, sizeof className) == 0 ||
        lstrcmpA(className, "#32770") != 0)
        return TRUE;
    // As a click on Cancel: the command with the button as its sender. A message box
    // without one ends on it as on Escape.
    ui.postMessage(window, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED),
                   reinterpret_cast<LPARAM>(ui.getDlgItem(window, IDCANCEL)));
    return TRUE;
}

}  // namespace

void CancelDialogsAfterInterrupt(void) {
    for (DWORD waited = 0; waited < kWatchMs && !InterruptWasHandled(); waited += kPollMs) {
        // Before the window library is loaded no dialog can be open, and loading it
        // from here is no business of a handler.
        if (GetModuleHandleA("user32.dll")) {
            const WindowFunctions* ui = WindowLibrary();
            if (ui) ui->enumWindows(CancelIfDialog, 0);
        }
        Sleep(kPollMs);
    }
}
