#include "ui/preview_display.h"

#include <windows.h>

#include "preview_protocol/post_retry.h"
#include "preview_protocol/preview_busy.h"
#include "preview_protocol/preview_messages.h"
#include "ui/preview_build.h"
#include "ui/preview_pixel_map.h"

namespace {

// The pane's window rectangle in its own client coordinates: where the picture's
// top-left pixel lands (0, 0 for the borderless pane).
RECT PaneRectInOwnClient(HWND pane) {
    RECT r;
    GetWindowRect(pane, &r);
    POINT corners[2] = {{r.left, r.top}, {r.right, r.bottom}};
    ScreenToClient(pane, &corners[0]);
    ScreenToClient(pane, &corners[1]);
    RECT local = {corners[0].x, corners[0].y, corners[1].x, corners[1].y};
    return local;
}

// A pane just made larger shows its last picture until the next build fills it: the
// rest is black, as the margins of a picture are.
void PaintBeyondThePicture(HDC dc, const RECT& area, int32_t pictureW, int32_t pictureH) {
    HBRUSH black = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
    const RECT right = {area.left + pictureW, area.top, area.right, area.bottom};
    const RECT below = {area.left, area.top + pictureH, area.left + pictureW, area.bottom};
    if (right.left < right.right) FillRect(dc, &right, black);
    if (below.top < below.bottom) FillRect(dc, &below, black);
}

}  // namespace

void UpdatePreview(void* pane, FilterGlobals* globals, Boolean render) {
    const int busyBefore = gPreviewBusy;
    gPreviewBusy = 1;
    BuildPreview(globals, render);
    HWND window = static_cast<HWND>(pane);
    const RECT area = PaneRectInOwnClient(window);
    InvalidateRect(window, &area, FALSE);
    // A build nested in another build's poll leaves the flag set for the outer one.
    gPreviewBusy = busyBefore;
}

void PaintPreview(void* pane, FilterGlobals* globals) {
    HWND window = static_cast<HWND>(pane);
    const RECT area = PaneRectInOwnClient(window);
    PSPixelMap map;
    PSPixelMask mask;
    DescribePreviewPixels(globals, &map, &mask);
    const DisplayPixelsProc display = globals->filterRecord->displayPixels;

    PAINTSTRUCT paint;
    HDC dc = BeginPaint(window, &paint);
    if (dc && display && globals->previewPixels) {
        display(&map, &map.bounds, area.top, area.left, dc);
        PaintBeyondThePicture(dc, area, map.bounds.right, map.bounds.bottom);
    } else if (dc) {
        // No picture to hand over: the pane stays empty, which is black.
        FillRect(dc, &area, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    }
    EndPaint(window, &paint);
}

void PostPreviewRedraw(void* window, uintptr_t wparam) {
    PostMessageWithRetry(window, WM_PREVIEW_REDRAW, wparam, 0);
}
