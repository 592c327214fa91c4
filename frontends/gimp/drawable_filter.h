// The filter over a drawable: the selection's bounds read through GEGL in the
// plug-in's format, thresholded by the engine with the pattern anchored at the bounds'
// top-left pixel, and written to the shadow buffer, which GIMP merges through the
// selection mask as one undo step.
#ifndef KESTRANE_GIMP_DRAWABLE_FILTER_H
#define KESTRANE_GIMP_DRAWABLE_FILTER_H

#include <libgimp/gimp.h>

#include "params/tone_params.h"
#include "tone_area.h"
#include "tone_format.h"

// The selection's bounds within the drawable, in the drawable's coordinates; false
// when the selection leaves none of it.
bool ToneBoundsOf(gint32 drawableId, GeglRectangle* bounds);

// rect of the drawable (inside bounds) read in format and filtered as the whole bounds
// would be filtered there, into a new area whose pixels the caller frees (g_free).
// False when the memory could not be had or the pass stopped.
bool FilterDrawablePart(gint32 drawableId, const ToneFormat& format, const GeglRectangle& bounds,
                        const GeglRectangle& rect, const ToneParams& params, ToneArea* filtered);

enum DrawableFilterResult {
    kDrawableFiltered,
    kDrawableOutsideSelection,  // nothing to do
    kDrawableOutOfMemory,
};

// The whole filter, with GIMP's progress bar; with KESTRANE_GIMP_TIMING in the
// environment it prints how long each step took.
DrawableFilterResult FilterDrawable(gint32 drawableId, const ToneParams& params);

#endif
