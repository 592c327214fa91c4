// Where the module's dialogs open: centred over the owner's client area, shifted left
// by about one caption button, a third of the spare height above, kept on the
// primary screen's right and bottom edges.
#ifndef KESTRANE_CENTER_DIALOG_H
#define KESTRANE_CENTER_DIALOG_H

#include <stdint.h>

struct DialogPlacementInput {
    // The owner's client rectangle in screen coordinates.
    int32_t parentLeft;
    int32_t parentTop;
    int32_t parentRight;
    int32_t parentBottom;
    int32_t captionButtonWidth;  // SM_CXSIZE
    bool hasSystemMenu;          // the dialog's style holds WS_SYSMENU
    int32_t dialogWidth;
    int32_t dialogHeight;
    int32_t screenWidth;  // primary screen
    int32_t screenHeight;
};

struct DialogPosition {
    int32_t x;
    int32_t y;
};

DialogPosition CenterDialogPlacement(const DialogPlacementInput& in);

// dialog: HWND. Moves the dialog, keeping its size.
void CenterDialog(void* dialog);

#endif
