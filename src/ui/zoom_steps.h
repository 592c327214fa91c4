// How the preview's zoom moves: the steps of "+" and "-", the level that fits the
// filter rectangle into the pane, and zooming around a point of the pane.
//
// Levels keep their meaning (1 is 100 %, n > 1 shows every n-th image pixel's box,
// n < 1 magnifies 2 - n times). Below 100 % "-" climbs a ladder 1, 2, 3, 4, 6, 8, 12,
// 16, 24 ... so that a photograph's whole width is a few steps away.
#ifndef KESTRANE_ZOOM_STEPS_H
#define KESTRANE_ZOOM_STEPS_H

#include <stdint.h>

#include "host/filter_globals.h"

enum : int32_t {
    // Beyond this a pane pixel's box sum of 8-bit samples could overflow 32 bits.
    kZoomLevelMax = 4096,
};

// The next level out ("-") and in ("+") from level, unbounded.
int32_t ZoomLevelOut(int32_t level);
int32_t ZoomLevelIn(int32_t level);

// Whether the pane may show level: not past 1200 %, not past kZoomLevelMax, and the
// pane's span must fit the rectangle arithmetic.
bool ZoomLevelAllowed(const FilterGlobals* globals, int32_t level);

// The level "+" (in) or "-" (out) or the wheel moves to from level: the next one that
// way when the pane may show it, else level itself.
int32_t ZoomStepFrom(const FilterGlobals* globals, int32_t level, bool in);

// The level with the largest picture that still shows the whole filter rectangle.
int32_t FitZoomLevel(const FilterGlobals* globals);

// Puts the whole filter rectangle in the pane: the fitting level, centred on it.
void FitFilterRect(FilterGlobals* globals);

// Changes the level so that the image point under pane pixel (x, y) stays under it,
// as far as the pan limits allow.
void ZoomAroundPanePoint(FilterGlobals* globals, int32_t level, int32_t x, int32_t y);

// The image coordinate shown at pane pixel p along one axis: paneSize pixels at
// factor F over an image of extent pixels whose visible part starts at low.
double ImageCoordinateOfPanePixel(int32_t paneSize, double factor, int32_t extent, int32_t low,
                                  int32_t p);

#endif
