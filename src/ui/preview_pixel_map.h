// The description of the preview picture that the host's displayPixels draws.
#ifndef KESTRANE_PREVIEW_PIXEL_MAP_H
#define KESTRANE_PREVIEW_PIXEL_MAP_H

#include "host/filter_globals.h"

// Fills map (version 1) over previewPixels; map->masks points to mask when the
// picture is drawn through a mask (a floating selection, or a layer with its
// transparency), else it is null.
void DescribePreviewPixels(const FilterGlobals* globals, PSPixelMap* map, PSPixelMask* mask);

#endif
