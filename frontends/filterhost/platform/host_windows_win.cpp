// Owner window and alert watcher.
#include "host_windows.h"

#include <windows.h>

#include "pixel_device.h"
#include "window_library_win.h"

namespace {

const char kOwnerClass[] = "FilterhostOwner";

LRESULT CALLBACK OwnerProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    return WindowLibrary()->defWindowProc(window, message, wparam, lparam);
}

CRITICAL_SECTION gAlertLock;
std::vector<AlertSeen>* gAlerts = nullptr;
HANDLE gWatcher = nullptr;
volatile LONG gWatcherStop = 0;
std::vector<HWND>* gClosed = nullptr;
// Confirm mode: each dialog is answered with OK once it has been up this long.
int gConfirmAfterMs = -1;
struct DialogSeen {
    HWND window;
    DWORD firstSeen;
};
std::vector<DialogSeen>* gWaiting = nullptr;
// A dialog that shows no preview is confirmed after this long on screen.
constexpr DWORD kConfirmWithoutPreviewMs = 60000;

std::string WindowText(const WindowFunctions& ui, HWND window) {
    char buffer[1024];
    const int n = ui.getWindowText(window, buffer, sizeof buffer);
    return std::string(buffer, n > 0 ? size_t(n) : 0);
}

BOOL CALLBACK CollectChild(HWND child, LPARAM lparam) {
    AlertSeen* alert = reinterpret_cast<AlertSeen*>(lparam);
    const WindowFunctions& ui = *WindowLibrary();
    char className[64];
    ui.getClassName(child, className, sizeof className);
    const LONG style = ui.getWindowLong(child, GWL_STYLE);
    std::string text = WindowText(ui, child);
    if (lstrcmpiA(className, "Static") == 0) {
        if ((style & SS_TYPEMASK) == SS_ICON) {
            alert->hasIcon = true;
        } else if (!text.empty()) {
            if (!alert->text.empty()) alert->text += " | ";
            alert->text += text;
        }
    } else if (lstrcmpiA(className, "Button") == 0 && !text.empty()) {
        if (!alert->buttons.empty()) alert->buttons += ",";
        alert->buttons += text;
    }
    return TRUE;
}

bool ReadyToConfirm(DWORD upMs) {
    if (upMs < DWORD(gConfirmAfterMs)) return false;
    return PreviewsDrawn() > 0 || upMs >= kConfirmWithoutPreviewMs;
}

// True once the window has been on screen for the confirm delay and its preview
// has been drawn.
bool LongEnoughOnScreen(HWND window) {
    const DWORD now = GetTickCount();
    for (const DialogSeen& seen : *gWaiting)
        if (seen.window == window) return ReadyToConfirm(now - seen.firstSeen);
    gWaiting->push_back({window, now});
    return ReadyToConfirm(0);
}

bool AlreadyClosed(HWND window) {
    for (HWND w : *gClosed)
        if (w == window) return true;
    return false;
}

BOOL CALLBACK InspectTopLevel(HWND window, LPARAM) {
    const WindowFunctions& ui = *WindowLibrary();
    DWORD process = 0;
    ui.getWindowThreadProcessId(window, &process);
    if (process != GetCurrentProcessId() || !ui.isWindowVisible(window)) return TRUE;
    char className[64];
    ui.getClassName(window, className, sizeof className);
    if (lstrcmpA(className, "#32770") != 0 || AlreadyClosed(window)) return TRUE;
    if (gConfirmAfterMs >= 0 && !LongEnoughOnScreen(window)) return TRUE;
    AlertSeen alert;
    alert.title = WindowText(ui, window);
    ui.enumChildWindows(window, CollectChild, reinterpret_cast<LPARAM>(&alert));
    EnterCriticalSection(&gAlertLock);
    gAlerts->push_back(alert);
    LeaveCriticalSection(&gAlertLock);
    gClosed->push_back(window);
    if (gConfirmAfterMs >= 0) {
        // As a click on OK: the command with the button as its sender.
        ui.postMessage(window, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED),
                       reinterpret_cast<LPARAM>(ui.getDlgItem(window, IDOK)));
        return TRUE;
    }
    // A message box ends on Escape/close like its cancel or only button; a dialog box
    // ends through its own close handling.
    ui.postMessage(window, WM_CLOSE, 0, 0);
    return TRUE;
}

DWORD WINAPI WatchAlerts(LPVOID) {
    const WindowFunctions* ui = WindowLibrary();
    if (!ui) return 0;  // no windows, so no alerts to close
    while (InterlockedCompareExchange(&gWatcherStop, 0, 0) == 0) {
        ui->enumWindows(InspectTopLevel, 0);
        Sleep(100);
    }
    return 0;
}

}  // namespace

void* CreateOwnerWindow(bool visible) {
    const WindowFunctions* ui = WindowLibrary();
    if (!ui) return nullptr;
    HINSTANCE instance = GetModuleHandleA(nullptr);
    WNDCLASSA windowClass;
    ZeroMemory(&windowClass, sizeof windowClass);
    windowClass.lpfnWndProc = OwnerProc;
    windowClass.hInstance = instance;
    windowClass.hCursor = ui->loadCursor(nullptr, IDC_ARROW);
    windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
    windowClass.lpszClassName = kOwnerClass;
    ui->registerClass(&windowClass);
    HWND window = ui->createWindowEx(0, kOwnerClass, "filterhost", WS_OVERLAPPEDWINDOW, 40, 40,
                                     320, 120, nullptr, nullptr, instance, nullptr);
    if (window && visible) {
        ui->showWindow(window, SW_SHOWNORMAL);
        ui->updateWindow(window);
    }
    return window;
}

void DestroyOwnerWindow(void* window) {
    if (window) WindowLibrary()->destroyWindow(static_cast<HWND>(window));
}

// Wine's ntdll exports its version; Windows' does not.
static bool RunningUnderWine() {
    HMODULE ntdll = GetModuleHandleA("ntdll.dll");
    return ntdll && GetProcAddress(ntdll, "wine_get_version") != nullptr;
}

// Wine without an X server to reach refuses every top-level window, and so does a
// Windows session without a desktop (a service): a window that can be made is the one
// test that holds for both.
bool CanShowWindows() {
    void* window = CreateOwnerWindow(false);
    DestroyOwnerWindow(window);
    return window != nullptr;
}

std::string NoDisplayMessage(const std::string& option) {
    std::string message = option + " needs a display to show its window on, and there is none";
    if (RunningUnderWine())
        message += " (Wine reaches no X server: set DISPLAY to a running one, e.g. Xvfb)";
    return message;
}

void StartAlertWatcher(int confirmAfterMs) {
    if (gWatcher) return;
    InitializeCriticalSection(&gAlertLock);
    gAlerts = new std::vector<AlertSeen>;
    gClosed = new std::vector<HWND>;
    gWaiting = new std::vector<DialogSeen>;
    gConfirmAfterMs = confirmAfterMs;
    gWatcherStop = 0;
    gWatcher = CreateThread(nullptr, 0, WatchAlerts, nullptr, 0, nullptr);
}

void StopAlertWatcher() {
    if (!gWatcher) return;
    InterlockedExchange(&gWatcherStop, 1);
    WaitForSingleObject(gWatcher, 5000);
    CloseHandle(gWatcher);
    gWatcher = nullptr;
}

std::vector<AlertSeen> AlertsSeen() {
    if (!gAlerts) return std::vector<AlertSeen>();
    EnterCriticalSection(&gAlertLock);
    std::vector<AlertSeen> copy = *gAlerts;
    LeaveCriticalSection(&gAlertLock);
    return copy;
}
