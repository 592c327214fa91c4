// CenterDialog over the real windows.
#include <windows.h>

#include "ui/center_dialog.h"

// Works in screen coordinates throughout and leaves the choice of position to
// CenterDialogPlacement.
void CenterDialog(void* dialog) {
    HWND window = static_cast<HWND>(dialog);
    HWND parent = GetParent(window);
    // A window with neither parent nor owner is placed against the desktop.
    if (!parent) parent = GetDesktopWindow();

    RECT client;
    GetClientRect(parent, &client);
    POINT topLeft = {client.left, client.top};
    POINT bottomRight = {client.right, client.bottom};
    // GetClientRect reports corners relative to the parent's own client area, so both must be
    // mapped before they can be compared with the frame from GetWindowRect.
    ClientToScreen(parent, &topLeft);
    ClientToScreen(parent, &bottomRight);

    RECT frame;
    GetWindowRect(window, &frame);

    DialogPlacementInput in;
    in.parentLeft = topLeft.x;
    in.parentTop = topLeft.y;
    in.parentRight = bottomRight.x;
    in.parentBottom = bottomRight.y;
    in.captionButtonWidth = GetSystemMetrics(SM_CXSIZE);
    in.hasSystemMenu = (GetWindowLongA(window, GWL_STYLE) & WS_SYSMENU) != 0;
    in.dialogWidth = frame.right - frame.left;
    in.dialogHeight = frame.bottom - frame.top;
    in.screenWidth = GetSystemMetrics(SM_CXSCREEN);
    in.screenHeight = GetSystemMetrics(SM_CYSCREEN);

    const DialogPosition p = CenterDialogPlacement(in);
    // The measured size is passed back unchanged, so the window only moves; SWP_NOZORDER makes the
    // null insert-after handle ignored.
    SetWindowPos(window, nullptr, p.x, p.y, in.dialogWidth, in.dialogHeight, SWP_NOZORDER);
}
