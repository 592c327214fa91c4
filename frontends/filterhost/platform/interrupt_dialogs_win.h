// Closing the run's dialogs when the user interrupts it.
#ifndef FILTERHOST_INTERRUPT_DIALOGS_WIN_H
#define FILTERHOST_INTERRUPT_DIALOGS_WIN_H

// Ends every dialog box of this process as Cancel does, again for those that open
// later, until the run has handled the interrupt (or for a minute at most).
void CancelDialogsAfterInterrupt(void);

#endif
