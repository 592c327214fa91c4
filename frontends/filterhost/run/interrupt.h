// The user's interrupt: Ctrl-C, Ctrl-Break or closing the console window. It is taken as
// a cancel: the plug-in's abort poll answers stop, nothing staged is moved into place,
// and the run ends with the cancel's exit code.
#ifndef FILTERHOST_INTERRUPT_H
#define FILTERHOST_INTERRUPT_H

// Installs the console's handler (the platform's part); before this an interrupt ends
// the process as the system's default does.
void CatchInterrupts(void);

// Whether the user has interrupted the run.
bool Interrupted(void);
// What the handler does; a test may call it too.
void NoteInterrupt(void);

// The run has cleaned up after an interrupt: a handler that must not return before
// that (closing the console ends the process when it returns) may go on.
void InterruptHandled(void);
bool InterruptWasHandled(void);

#endif
