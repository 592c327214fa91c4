// The dialog's live preview: GIMP's zoom preview of the selection's bounds, showing the
// filtered pixels. The part in view is filtered at full size with the pattern where the
// whole filter puts it, then shown at the preview's zoom: at 100 % the filter's result
// exactly, below it the average of the filtered pixels each preview pixel covers. While a
// mouse button is held on it (to drag it) it shows the unfiltered picture, to compare.
#ifndef KESTRANE_GIMP_TONE_PREVIEW_GTK_H
#define KESTRANE_GIMP_TONE_PREVIEW_GTK_H

#include <libgimp/gimp.h>
#include <libgimp/gimpui.h>

#include "params/tone_params.h"
#include "tone_format.h"

struct TonePreview {
    GtkWidget* widget;  // a GimpZoomPreview
    gint32 drawableId;
    GeglRectangle bounds;  // the selection's bounds: the filter's rectangle
    ToneFormat format;
    const ToneParams* values;  // the dialog's, read at each redraw
    bool comparing;            // a button held on the picture: the unfiltered one shows
};

// A preview of the drawable; it redraws itself when invalidated.
void InitTonePreview(TonePreview* preview, gint32 drawableId, const ToneParams* values);

// One image pixel per screen pixel, or the whole selection in view.
void ZoomTonePreviewTo100(TonePreview* preview);
void ZoomTonePreviewToFit(TonePreview* preview);

#endif
