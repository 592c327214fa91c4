#include "ui/zoom_steps.h"

#include <math.h>

#include "engine/sample_values.h"
#include "host/record_geometry.h"
#include "ui/preview_geometry.h"

namespace {

// 1, 2, 3, 4, 6, 8, 12, 16 ...: powers of two and three times powers of two.
bool OnLadder(int32_t level) {
    // Zero stays even however often it is halved, so without this the loop would not end.
    if (level < 1) return false;
    while (level % 2 == 0) level /= 2;
    return level == 1 || level == 3;
}

int64_t LargestPaneSide(const FilterGlobals* globals) {
    const int64_t w = PaneWidth(globals);
    const int64_t h = PaneHeight(globals);
    return w > h ? w : h;
}

int32_t CeilDiv(int64_t a, int64_t b) { return int32_t((a + b - 1) / b); }

}  // namespace

int32_t ZoomLevelOut(int32_t level) {
    // Magnified levels change by one step at a time: -2 (400 %) goes to -1 (300 %).
    if (level < 1) return level + 1;
    int32_t next = level + 1;
    while (!OnLadder(next)) ++next;
    return next;
}

int32_t ZoomLevelIn(int32_t level) {
    if (level <= 1) return level - 1;
    // A level off the ladder, such as a fitted 5, joins it at the nearest rung: 4 here, 6 in
    // ZoomLevelOut. The search ends at 1 at the latest, which is on the ladder.
    int32_t next = level - 1;
    while (!OnLadder(next)) --next;
    return next;
}

bool ZoomLevelAllowed(const FilterGlobals* globals, int32_t level) {
    if (level < kZoomLevelMin) return false;
    if (level <= 1) return true;  // zooming in never widens the span past the pane
    if (level > kZoomLevelMax) return false;
    // Widened before multiplying, so the product cannot overflow 32 bits ahead of the comparison.
    return int64_t(level) * LargestPaneSide(globals) <= kLargestPreviewSpan;
}

int32_t ZoomStepFrom(const FilterGlobals* globals, int32_t level, bool in) {
    const int32_t next = in ? ZoomLevelIn(level) : ZoomLevelOut(level);
    return ZoomLevelAllowed(globals, next) ? next : level;
}

int32_t FitZoomLevel(const FilterGlobals* globals) {
    const VRect filter = FilterRectOf(globals->filterRecord);
    const int64_t filterW = int64_t(filter.right) - filter.left;
    const int64_t filterH = int64_t(filter.bottom) - filter.top;
    const int64_t paneW = PaneWidth(globals);
    const int64_t paneH = PaneHeight(globals);
    // A zero pane side would become a divisor in CeilDiv below.
    if (filterW <= 0 || filterH <= 0 || paneW <= 0 || paneH <= 0) return kZoomLevelStart;
    if (filterW <= paneW && filterH <= paneH) {
        // Magnified as far as the whole rectangle still fits, up to 1200 %.
        int32_t times = 1;
        while (times < 2 - kZoomLevelMin && filterW * (times + 1) <= paneW &&
               filterH * (times + 1) <= paneH) {
            ++times;
        }
        // A 100 x 80 rectangle in a 300 x 300 pane stops at times 3, which is level -1.
        return times == 1 ? 1 : 2 - times;
    }
    // Rounded up, as the level below would cut the rectangle off: 1000 columns in a pane of 300
    // need level 4. The larger of both axes' levels shows both.
    int32_t level = CeilDiv(filterW, paneW);
    const int32_t down = CeilDiv(filterH, paneH);
    if (down > level) level = down;
    while (level > 1 && !ZoomLevelAllowed(globals, level)) --level;
    return level;
}

void FitFilterRect(FilterGlobals* globals) {
    const VRect filter = FilterRectOf(globals->filterRecord);
    globals->zoomLevel = int16_t(FitZoomLevel(globals));
    // Whole-number halving: rows 4 to 19 are centred on 4 + 15 / 2 = 11.
    globals->panRow = double(filter.top + (filter.bottom - filter.top) / 2);
    globals->panColumn = double(filter.left + (filter.right - filter.left) / 2);
    PanPreview(globals, 0, 0);  // the pan limits of the new level
}

double ImageCoordinateOfPanePixel(int32_t paneSize, double factor, int32_t extent, int32_t low,
                                  int32_t p) {
    const int32_t span = int32_t(ceil(double(paneSize) * factor));
    if (span > extent) {
        // The image is centred in the pane.
        const int32_t shown = RoundHalfAway(double(extent) / factor);
        // Pane 100, extent 60, factor 1: the offset is 20, so pane pixel 20 shows coordinate 0 and
        // pixels before it give negative coordinates.
        const int32_t offset = (paneSize - shown) / 2;
        return double(p - offset) * factor;
    }
    return double(low) + double(p) * factor;
}

namespace {

// The pan centre that puts image coordinate at pane pixel p at the new factor.
double PanKeeping(double coordinate, int32_t paneSize, double factor, int32_t p) {
    const int32_t span = int32_t(ceil(double(paneSize) * factor));
    // Solves low + p * factor = coordinate, where low lies span / 2 before the centre. Pane 96 at
    // factor 1, coordinate 500 under pixel 10: the centre is 538, low is 490, and 490 + 10 is 500
    // again.
    return coordinate - double(p) * factor + double(span / 2);
}

}  // namespace

void ZoomAroundPanePoint(FilterGlobals* globals, int32_t level, int32_t x, int32_t y) {
    const VPoint image = ImageSizeOf(globals->filterRecord);
    VRect visible;
    VisibleSourceRect(globals, &visible);
    // The factor and the visible rectangle belong to the old level, so they must be read before
    // zoomLevel is overwritten.
    const double before = ZoomFactor(globals);
    const double row = ImageCoordinateOfPanePixel(PaneHeight(globals), before, image.v,
                                                  visible.top, y);
    const double column = ImageCoordinateOfPanePixel(PaneWidth(globals), before, image.h,
                                                     visible.left, x);
    globals->zoomLevel = int16_t(level);
    const double after = ZoomFactor(globals);
    globals->panRow = PanKeeping(row, PaneHeight(globals), after, y);
    globals->panColumn = PanKeeping(column, PaneWidth(globals), after, x);
    PanPreview(globals, 0, 0);  // kept inside the image as a drag would be
}
