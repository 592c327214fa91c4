/*
 * Does the resize arithmetic on plain integers: AnchoredRect shifts or stretches each axis
 * independently, and BoundedSide clamps one window side.
 */
#include "ui/dialog_layout.h"

namespace {

// One axis: anchored to the far edge only, the control moves; to both, it grows.
void AnchorAxis(int32_t* low, int32_t* high, bool nearEdge, bool farEdge, int32_t grownBy) {
    if (farEdge) {
        *high += grownBy;
        // With grownBy 30, a span of 10 to 50 becomes 40 to 80, or 10 to 80 when anchored to both
        // edges.
        if (!nearEdge) *low += grownBy;
    }
}

}  // namespace

LayoutRect AnchoredRect(const LayoutRect& placed, unsigned anchors, int32_t grownByWidth,
                        int32_t grownByHeight) {
    LayoutRect r = placed;
    AnchorAxis(&r.left, &r.right, (anchors & kAnchorLeft) != 0, (anchors & kAnchorRight) != 0,
               grownByWidth);
    AnchorAxis(&r.top, &r.bottom, (anchors & kAnchorTop) != 0, (anchors & kAnchorBottom) != 0,
               grownByHeight);
    return r;
}

int32_t BoundedSide(int32_t wanted, int32_t smallest, int32_t largest) {
    if (wanted > largest) wanted = largest;
    if (wanted < smallest) wanted = smallest;
    return wanted;
}
