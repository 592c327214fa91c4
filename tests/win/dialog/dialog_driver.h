// Acting on the parameter dialog as a user would, from a second thread, through
// window handles and real messages, while the test's main thread runs the dialog.
#ifndef KESTRANE_TESTS_DIALOG_DRIVER_H
#define KESTRANE_TESTS_DIALOG_DRIVER_H

#include <windows.h>

#include <functional>
#include <string>

#include "dialog_host.h"

struct Driver {
    DialogHost* host;
    DWORD dialogThread;
    HWND dialog;
    volatile LONG ended;  // RunToneDialog has returned
};

struct DialogOutcome {
    Boolean answer;  // what RunToneDialog returned
    bool found;      // the driver found the dialog window
    bool timedOut;   // the watchdog had to end the dialog
    bool leftOpen;   // the script returned with the dialog still open
};

// Runs RunToneDialog on this thread and script on a driver thread. A watchdog ends
// the dialog after timeoutMs (and the process if even that fails).
DialogOutcome RunDialogWithDriver(DialogHost* host, const std::function<void(Driver&)>& script,
                                  DWORD timeoutMs = 60000);

// How long any wait of the driver may take before the test fails: generous, so
// that a loaded machine slows a test down but does not fail it.
constexpr DWORD kWaitLimitMs = 60000;

// Waits until the dialog's thread is idle: no render running and nothing queued
// for it but timers. False when the dialog ended first, or when the limit was
// reached; the latter also fails the test.
bool WaitIdle(Driver& d);
// Waits until condition holds; false (and a test failure naming what) when the
// limit was reached or the dialog ended first.
bool WaitFor(Driver& d, const std::function<bool()>& condition, const char* what);
// Waits until the host has seen at least count render starts.
bool WaitForRenderStarts(Driver& d, LONG count);
// Waits until RunToneDialog has returned.
bool WaitUntilEnded(Driver& d);

HWND Item(Driver& d, int id);
std::string ItemText(Driver& d, int id);
std::wstring ItemTextW(Driver& d, int id);
HWND FocusedWindow(Driver& d);

void Focus(Driver& d, int id);                       // as Tab or a click would
void Click(Driver& d, int id);                       // BM_CLICK, then idle
void TypeText(Driver& d, int id, const char* text);  // focus, WM_CHAR each, idle
void ClearBox(Driver& d, int id);                    // select all and delete, idle
void PressKey(Driver& d, HWND target, UINT vk);      // WM_KEYDOWN and WM_KEYUP, posted
void MoveSlider(Driver& d, int id, int position);    // as a thumb drag reports it

// Puts the real mouse pointer over point (x, y) of the item, waits until the dialog
// has taken the move that causes, then waits for idle. Taking the capture makes the
// window system report a move to wherever the pointer is; with the pointer where a
// drag starts, that move pans nothing.
void PlacePointer(Driver& d, int id, int x, int y);
// A move of a drag to point (x, y) of the pane, sent with the button held. The real
// pointer goes there first: the window system reports moves of its own (on taking
// the capture, after placing the pointer) at any time, and each then reports a place
// the drag has reached, so that the pan they leave is the pan of the last move.
void DragTo(HWND pane, int x, int y);
// Waits until the pan is (row, column), as the window system's own moves settle.
bool WaitForPan(Driver& d, double row, double column);

// Ends the dialog as a cancel would (posted), for scripts that only look.
void PostCancel(Driver& d);

#endif
