// user32 and gdi32 as the host's own code uses them: its owner window, the alert
// watcher and the drawing of a plug-in's preview. The host does not import them, so
// that they are not set up before main (Wine takes about 40 ms for user32 alone):
// their functions are looked up when a window is first wanted, and a run has them
// loaded by the plug-in that imports them, after the picture is read (their set-up
// beside the read made its page faults dearer than the set-up itself costs after it).
// Included by the Windows-only sources alone.
#ifndef FILTERHOST_WINDOW_LIBRARY_WIN_H
#define FILTERHOST_WINDOW_LIBRARY_WIN_H

#include <windows.h>

struct WindowFunctions {
    decltype(&CreateWindowExA) createWindowEx = nullptr;
    decltype(&DefWindowProcA) defWindowProc = nullptr;
    decltype(&DestroyWindow) destroyWindow = nullptr;
    decltype(&EnumChildWindows) enumChildWindows = nullptr;
    decltype(&EnumWindows) enumWindows = nullptr;
    decltype(&GetClassNameA) getClassName = nullptr;
    decltype(&GetDlgItem) getDlgItem = nullptr;
    decltype(&GetWindowLongA) getWindowLong = nullptr;
    decltype(&GetWindowTextA) getWindowText = nullptr;
    decltype(&GetWindowThreadProcessId) getWindowThreadProcessId = nullptr;
    decltype(&IsWindowVisible) isWindowVisible = nullptr;
    decltype(&LoadCursorA) loadCursor = nullptr;
    decltype(&PostMessageA) postMessage = nullptr;
    decltype(&RegisterClassA) registerClass = nullptr;
    decltype(&ShowWindow) showWindow = nullptr;
    decltype(&UpdateWindow) updateWindow = nullptr;
    decltype(&SetDIBitsToDevice) setDIBitsToDevice = nullptr;
};

// The functions, looked up once (from any thread); null when user32 or gdi32 cannot be
// loaded or lacks one of them.
const WindowFunctions* WindowLibrary();

#endif
