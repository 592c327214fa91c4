#include <windows.h>

#include "interrupt.h"
#include "interrupt_dialogs_win.h"

namespace {

// Windows ends the process once the handler of a close event returns (or after about
// five seconds): it waits for the run to remove its temporaries first.
const DWORD kCleanUpWaitMs = 4000;

BOOL WINAPI OnConsoleEvent(DWORD event) {
    switch (event) {
    case CTRL_C_EVENT:
    case CTRL_BREAK_EVENT:
        NoteInterrupt();
        // The handler runs on a thread of its own: it can wait for dialogs to close.
        CancelDialogsAfterInterrupt();
        return TRUE;
    case CTRL_CLOSE_EVENT:
    case CTRL_LOGOFF_EVENT:
    case CTRL_SHUTDOWN_EVENT:
        NoteInterrupt();
        for (DWORD waited = 0; !InterruptWasHandled() && waited < kCleanUpWaitMs; waited += 20)
            Sleep(20);
        return TRUE;
    default:
        return FALSE;
    }
}

}  // namespace

void CatchInterrupts(void) {
    // A process started in a new process group has Ctrl-C turned off; the user's
    // interrupt is a cancel there too.
    SetConsoleCtrlHandler(nullptr, FALSE);
    SetConsoleCtrlHandler(OnConsoleEvent, TRUE);
}
