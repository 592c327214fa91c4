// Where the dialog's controls go when the dialog is resized: each keeps its distance
// to the edges it is anchored to, and one anchored to both edges of an axis grows.
#ifndef KESTRANE_DIALOG_LAYOUT_H
#define KESTRANE_DIALOG_LAYOUT_H

#include <stdint.h>

enum : unsigned {
    kAnchorLeft = 1,
    kAnchorTop = 2,
    kAnchorRight = 4,
    kAnchorBottom = 8,
};

struct LayoutRect {
    int32_t left;
    int32_t top;
    int32_t right;
    int32_t bottom;
};

// placed: the control's rectangle at the template's client size; grownBy: how much
// wider and taller the client area is now.
LayoutRect AnchoredRect(const LayoutRect& placed, unsigned anchors, int32_t grownByWidth,
                        int32_t grownByHeight);

// One side of a window that the user resizes: never below the smallest (the template's
// size), never above the largest (the monitor's work area) unless the smallest is.
int32_t BoundedSide(int32_t wanted, int32_t smallest, int32_t largest);

#endif
