// kestrane:halftone, the Kestrane filter as a GEGL point filter: every colour plane of
// the area becomes a halftone of gradient noise, alpha comes back as it was. The
// pattern is anchored at the input's bounding box, the area the plug-in would be
// given as its selection, so every piece GEGL hands over, from whichever thread, is
// rendered as part of one pass over that area.
#ifdef GEGL_PROPERTIES

property_int(coarseness, "Coarseness", 0)
    description("The size of the blobs")
    value_range(-100, 100)
    ui_range(-100, 100)
    ui_steps(1, 40)

property_int(scale, "Scale", 1)
    description("Magnifies the pattern")
    value_range(1, 10)
    ui_range(1, 10)
    ui_steps(1, 1)

property_int(x_offset, "X offset", 0)
    description("Horizontal offset of the pattern")
    value_range(-1000, 1000)
    ui_range(-1000, 1000)
    ui_steps(1, 400)

property_int(y_offset, "Y offset", 0)
    description("Vertical offset of the pattern")
    value_range(-1000, 1000)
    ui_range(-1000, 1000)
    ui_steps(1, 400)

property_boolean(antialias, "Antialias", FALSE)
    description("Five levels per colour plane instead of two")

#else

#define GEGL_OP_POINT_FILTER
#define GEGL_OP_NAME kestrane_halftone
#define GEGL_OP_C_SOURCE kestrane_halftone.c

#include <gegl-op.h>

#include "halftone_piece.h"
#include "working_format.h"

static void prepare(GeglOperation* operation) {
    const Babl* working =
        KestraneWorkingFormat(gegl_operation_get_source_format(operation, "input"));
    gegl_operation_set_format(operation, "input", working);
    gegl_operation_set_format(operation, "output", working);
}

static HalftoneSettings SettingsOf(const GeglProperties* o) {
    HalftoneSettings settings;
    settings.coarseness = o->coarseness;
    settings.scale = o->scale;
    settings.xOffset = o->x_offset;
    settings.yOffset = o->y_offset;
    settings.antialias = o->antialias ? 1 : 0;
    return settings;
}

// A coordinate of the full picture at a reduced level (GIMP's display zoomed out): each
// level halves, rounding down.
static gint AtLevel(gint coordinate, gint level) {
    const gint scale = 1 << level;
    return coordinate >= 0 ? coordinate / scale : -((-coordinate + scale - 1) / scale);
}

// GEGL's workers share the area already, a tile at a time: helpers of the engine's own
// inside them gave nothing measurable on 12 MP (docs/developing.md), and a tile of the
// default size is too small to start one. At a reduced level the pattern falls on the
// reduced pixels, anchored at the area's corner.
static gboolean process(GeglOperation* operation, void* in_buf, void* out_buf, glong samples,
                        const GeglRectangle* roi, gint level) {
    (void)samples;
    const GeglRectangle* area = gegl_operation_source_get_bounding_box(operation, "input");
    const WorkingLayout layout =
        KestraneWorkingLayout(gegl_operation_get_format(operation, "output"));
    const HalftoneSettings settings = SettingsOf(GEGL_PROPERTIES(operation));
    HalftonePiece piece;
    piece.input = in_buf;
    piece.output = out_buf;
    piece.width = roi->width;
    piece.height = roi->height;
    piece.columnsIn = area ? roi->x - AtLevel(area->x, level) : 0;
    piece.rowsIn = area ? roi->y - AtLevel(area->y, level) : 0;
    piece.colourPlanes = layout.colourPlanes;
    piece.hasAlpha = layout.hasAlpha;
    piece.bytesPerSample = layout.bytesPerSample;
    piece.maxMembers = 1;
    return RenderHalftonePiece(&piece, &settings) == 0;
}

static void gegl_op_class_init(GeglOpClass* klass) {
    GeglOperationClass* operation_class = GEGL_OPERATION_CLASS(klass);
    GeglOperationPointFilterClass* point_filter_class =
        GEGL_OPERATION_POINT_FILTER_CLASS(klass);
    operation_class->prepare = prepare;
    point_filter_class->process = process;
    gegl_operation_class_set_keys(
        operation_class, "name", "kestrane:halftone", "title", "Kestrane Halftone",
        "categories", "artistic", "description",
        "Turns every colour plane into a halftone of smooth random noise: each sample "
        "becomes empty or full (one of five levels with antialiasing). The pattern starts "
        "at the corner of the area filtered.",
        NULL);
}

#endif
