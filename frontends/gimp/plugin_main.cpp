// plug-in-kestrane: the procedure GIMP lists under Filters > Distorts beside Newsprint,
// its arguments, and its three run modes.
#include <libgimp/gimp.h>

#include "drawable_filter.h"
#include "tone_dialog_gtk.h"
#include "tone_values.h"

namespace {

const GimpParamDef kArguments[] = {
    {GIMP_PDB_INT32, const_cast<gchar*>("run-mode"),
     const_cast<gchar*>("The run mode { RUN-INTERACTIVE (0), RUN-NONINTERACTIVE (1), "
                        "RUN-WITH-LAST-VALS (2) }")},
    {GIMP_PDB_IMAGE, const_cast<gchar*>("image"), const_cast<gchar*>("Input image")},
    {GIMP_PDB_DRAWABLE, const_cast<gchar*>("drawable"), const_cast<gchar*>("Input drawable")},
    {GIMP_PDB_INT32, const_cast<gchar*>("coarseness"),
     const_cast<gchar*>("Coarseness: the size of the blobs (-100 to 100, default 0)")},
    {GIMP_PDB_INT32, const_cast<gchar*>("scale"),
     const_cast<gchar*>("Scale: magnifies the pattern (1 to 10, default 1)")},
    {GIMP_PDB_INT32, const_cast<gchar*>("x-offset"),
     const_cast<gchar*>("X offset: horizontal offset of the pattern (-1000 to 1000)")},
    {GIMP_PDB_INT32, const_cast<gchar*>("y-offset"),
     const_cast<gchar*>("Y offset: vertical offset of the pattern (-1000 to 1000)")},
    {GIMP_PDB_INT32, const_cast<gchar*>("antialias"),
     const_cast<gchar*>("Antialias: five levels per colour plane instead of two (0 or 1)")},
};
constexpr gint kArgumentCount = sizeof kArguments / sizeof kArguments[0];

void Query(void) {
    gimp_install_procedure(
        KESTRANE_PROCEDURE, "Noise halftone: every colour plane becomes full or empty",
        "Compares each colour sample of the selection with a smooth random threshold field "
        "of gradient noise, so that it becomes empty or full; with antialiasing, four "
        "comparisons per pixel give five levels. Alpha is kept. Coarseness sets the size "
        "of the blobs, scale magnifies them, the offsets move the pattern.",
        "Kestrane", "Kestrane", "2027", "_Kestrane...", "RGB*, GRAY*", GIMP_PLUGIN,
        kArgumentCount, 0, kArguments, nullptr);
    // Where GIMP keeps its own halftone, Newsprint.
    gimp_plugin_menu_register(KESTRANE_PROCEDURE, "<Image>/Filters/Distorts");
}

// Out of range or missing: a calling error, as GIMP's own filters answer, rather than
// a silently different picture.
bool ValuesOfArguments(gint count, const GimpParam* arguments, ToneParams* values) {
    if (count != kArgumentCount) return false;
    const gint32 given[5] = {arguments[3].data.d_int32, arguments[4].data.d_int32,
                             arguments[5].data.d_int32, arguments[6].data.d_int32,
                             arguments[7].data.d_int32};
    for (gint32 v : given)
        if (v < -1000 || v > 1000) return false;
    values->coarseness = static_cast<int16_t>(given[0]);
    values->scale = static_cast<int16_t>(given[1]);
    values->xOffset = static_cast<int16_t>(given[2]);
    values->yOffset = static_cast<int16_t>(given[3]);
    values->antialias = static_cast<int16_t>(given[4]);
    return ToneValuesValid(*values);
}

// The values of this run, or the status that ends it first.
GimpPDBStatusType ValuesOfRun(GimpRunMode mode, gint32 drawableId, gint count,
                              const GimpParam* arguments, ToneParams* values) {
    switch (mode) {
    case GIMP_RUN_INTERACTIVE:
        *values = LastToneValues();
        return RunToneDialog(drawableId, values) ? GIMP_PDB_SUCCESS : GIMP_PDB_CANCEL;
    case GIMP_RUN_NONINTERACTIVE:
        return ValuesOfArguments(count, arguments, values) ? GIMP_PDB_SUCCESS
                                                           : GIMP_PDB_CALLING_ERROR;
    case GIMP_RUN_WITH_LAST_VALS:
        *values = LastToneValues();
        return GIMP_PDB_SUCCESS;
    }
    return GIMP_PDB_CALLING_ERROR;
}

GimpPDBStatusType FilterAndShow(GimpRunMode mode, gint32 drawableId, const ToneParams& values) {
    if (!gimp_drawable_is_rgb(drawableId) && !gimp_drawable_is_gray(drawableId))
        return GIMP_PDB_CALLING_ERROR;
    switch (FilterDrawable(drawableId, values)) {
    case kDrawableOutOfMemory:
        gimp_message("Kestrane: not enough memory for the selection.");
        return GIMP_PDB_EXECUTION_ERROR;
    case kDrawableFiltered:
    case kDrawableOutsideSelection:
        break;
    }
    if (mode != GIMP_RUN_NONINTERACTIVE) gimp_displays_flush();
    return GIMP_PDB_SUCCESS;
}

void Run(const gchar*, gint count, const GimpParam* arguments, gint* resultCount,
         GimpParam** results) {
    static GimpParam answer[1];
    *resultCount = 1;
    *results = answer;
    answer[0].type = GIMP_PDB_STATUS;
    answer[0].data.d_status = GIMP_PDB_CALLING_ERROR;
    if (count < 3) return;
    gegl_init(nullptr, nullptr);
    const GimpRunMode mode = static_cast<GimpRunMode>(arguments[0].data.d_int32);
    const gint32 drawableId = arguments[2].data.d_drawable;
    ToneParams values;
    GimpPDBStatusType status = ValuesOfRun(mode, drawableId, count, arguments, &values);
    if (status == GIMP_PDB_SUCCESS) status = FilterAndShow(mode, drawableId, values);
    if (status == GIMP_PDB_SUCCESS) RememberToneValues(values);
    answer[0].data.d_status = status;
}

}  // namespace

const GimpPlugInInfo PLUG_IN_INFO = {nullptr, nullptr, Query, Run};

MAIN()
