#include "ui/preview_pane.h"

#include <windows.h>

#include "preview_protocol/post_retry.h"
#include "preview_protocol/preview_messages.h"
#include "ui/preview_display.h"
#include "ui/preview_geometry.h"

namespace {

// One pane at a time: only one parameter dialog exists at once.
WNDPROC gPaneOldProc = nullptr;
HCURSOR gPaneCursor = nullptr;
FilterGlobals* gPaneGlobals = nullptr;
int gPaneDragging = 0;
int16_t gPaneLastX = 0;
int16_t gPaneLastY = 0;

// Mouse positions left of or above the pane are negative 16-bit values.
inline int16_t LowSigned(LPARAM lparam) { return int16_t(LOWORD(lparam)); }
inline int16_t HighSigned(LPARAM lparam) { return int16_t(HIWORD(lparam)); }

void BeginDrag(HWND window, LPARAM lparam) {
    SetCursor(gPaneCursor);
    // Any render in progress stops; with none running the dialog ignores this.
    PostMessageWithRetry(GetParent(window), WM_PREVIEW_CANCEL, 0, 0);
    SetCapture(window);
    gPaneLastX = LowSigned(lparam);
    gPaneLastY = HighSigned(lparam);
    gPaneDragging = 1;
}

void ContinueDrag(HWND window, LPARAM lparam) {
    SetCursor(gPaneCursor);
    if (gPaneDragging != 1) return;
    const int16_t x = LowSigned(lparam);
    const int16_t y = HighSigned(lparam);
    PanPreview(gPaneGlobals, x - gPaneLastX, y - gPaneLastY);
    gPaneLastX = x;
    gPaneLastY = y;
    UpdatePreview(window, gPaneGlobals, false);
}

void EndDrag(HWND window) {
    ReleaseCapture();
    gPaneDragging = 0;
    PostPreviewRedraw(GetParent(window), 1);
}

LRESULT CALLBACK PreviewPaneProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    switch (message) {
    case WM_PREVIEW_ATTACH:
        gPaneCursor = LoadCursorA(nullptr, IDC_SIZEALL);
        gPaneGlobals = reinterpret_cast<FilterGlobals*>(lparam);
        return 1;
    case WM_PAINT:
        PaintPreview(window, gPaneGlobals);
        return 1;
    case WM_SETCURSOR:
        SetCursor(gPaneCursor);
        return 1;
    case WM_LBUTTONDOWN:
        BeginDrag(window, lparam);
        return 1;
    case WM_MOUSEMOVE:
        ContinueDrag(window, lparam);
        return 1;
    case WM_LBUTTONUP:
        EndDrag(window);
        return 1;
    default:
        return CallWindowProcA(gPaneOldProc, window, message, wparam, lparam);
    }
}

}  // namespace

void SubclassPreviewPane(void* dialog, int controlId, uintptr_t wparam, intptr_t lparam) {
    HWND pane = GetDlgItem(static_cast<HWND>(dialog), controlId);
    // Pointer-sized calls: a window procedure does not fit a LONG on x64.
    gPaneOldProc = reinterpret_cast<WNDPROC>(GetWindowLongPtrA(pane, GWLP_WNDPROC));
    SetWindowLongPtrA(pane, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(PreviewPaneProc));
    SendMessageA(pane, WM_PREVIEW_ATTACH, WPARAM(wparam), LPARAM(lparam));
}
