// The placement arithmetic of CenterDialog, free of any window.
#include "ui/center_dialog.h"

namespace {

int32_t AtLeastZero(int32_t v) { return v < 0 ? 0 : v; }

// Pulls a position back so that the far edge stays on the screen; never below 0.
int32_t KeptOnScreen(int32_t position, int32_t size, int32_t screenSize) {
    if (position + size > screenSize) return AtLeastZero(screenSize - size);
    return position;
}

}  // namespace

DialogPosition CenterDialogPlacement(const DialogPlacementInput& in) {
    int32_t shift = in.captionButtonWidth;
    // A box without a system menu moves by two thirds of a button, rounded up.
    if (!in.hasSystemMenu) shift -= shift / 3;
    const int32_t spareWidth = AtLeastZero((in.parentRight - in.parentLeft) - in.dialogWidth);
    const int32_t spareHeight = AtLeastZero((in.parentBottom - in.parentTop) - in.dialogHeight);
    DialogPosition p;
    p.x = in.parentLeft + spareWidth / 2 - shift;
    p.y = in.parentTop + spareHeight / 3;
    p.x = KeptOnScreen(p.x, in.dialogWidth, in.screenWidth);
    p.y = KeptOnScreen(p.y, in.dialogHeight, in.screenHeight);
    return p;
}
