// kestrane:halftone, the Kestrane filter as a GEGL filter: every colour plane of the
// area becomes a halftone of gradient noise, alpha comes back as it was. The pattern is
// anchored at the input's bounding box, the area the plug-in would be given as its
// selection, so every piece GEGL hands over, from whichever thread, is rendered as part
// of one pass over that area.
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

#define GEGL_OP_FILTER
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

// Rows of this many pixels at most go through the engine at a time: a band of full
// rows sets up the noise's columns once for all of them, and stays in the processor's
// cache between reading, filtering and writing.
enum { kBandPixels = 1 << 16 };

// One band of rows, read from input into band, filtered there and written to output.
static gboolean FilterBand(GeglBuffer* input, GeglBuffer* output, const GeglRectangle* part,
                           const GeglRectangle* area, gint level, const Babl* format,
                           const HalftoneSettings* settings, guchar* band) {
    const WorkingLayout layout = KestraneWorkingLayout(format);
    gegl_buffer_get(input, part, 1.0 / (1 << level), format, band, GEGL_AUTO_ROWSTRIDE,
                    GEGL_ABYSS_NONE);
    HalftonePiece piece;
    piece.input = band;
    piece.output = band;
    piece.width = part->width;
    piece.height = part->height;
    piece.columnsIn = area ? part->x - AtLevel(area->x, level) : 0;
    piece.rowsIn = area ? part->y - AtLevel(area->y, level) : 0;
    piece.colourPlanes = layout.colourPlanes;
    piece.hasAlpha = layout.hasAlpha;
    piece.bytesPerSample = layout.bytesPerSample;
    piece.maxMembers = 1;
    if (RenderHalftonePiece(&piece, settings) != 0) return FALSE;
    gegl_buffer_set(output, part, level, format, band, GEGL_AUTO_ROWSTRIDE);
    return TRUE;
}

// GEGL's workers share the area already, each a part of it: helpers of the engine's own
// inside them gave nothing measurable on 12 MP (docs/developing.md). At a reduced level
// the pattern falls on the reduced pixels, anchored at the area's corner.
static gboolean process(GeglOperation* operation, GeglBuffer* input, GeglBuffer* output,
                        const GeglRectangle* result, gint level) {
    if (!input || result->width <= 0 || result->height <= 0) return TRUE;  // nothing to filter
    const GeglRectangle* area = gegl_operation_source_get_bounding_box(operation, "input");
    const Babl* format = gegl_operation_get_format(operation, "output");
    const HalftoneSettings settings = SettingsOf(GEGL_PROPERTIES(operation));
    const gint bandRows = MAX(1, MIN(result->height, kBandPixels / result->width));
    guchar* band = g_try_malloc((gsize)babl_format_get_bytes_per_pixel(format) *
                                (gsize)result->width * (gsize)bandRows);
    if (!band) return FALSE;
    gboolean done = TRUE;
    for (gint y = result->y; done && y < result->y + result->height; y += bandRows) {
        const GeglRectangle part = {result->x, y, result->width,
                                    MIN(bandRows, result->y + result->height - y)};
        done = FilterBand(input, output, &part, area, level, format, &settings, band);
    }
    g_free(band);
    return done;
}

// Bands of whole rows suit the engine best: each row of the noise is worked out once.
static GeglSplitStrategy SplitIntoRows(GeglOperation* operation, GeglOperationContext* context,
                                       const gchar* output_prop, const GeglRectangle* result,
                                       gint level) {
    (void)operation;
    (void)context;
    (void)output_prop;
    (void)result;
    (void)level;
    return GEGL_SPLIT_STRATEGY_HORIZONTAL;
}

static void gegl_op_class_init(GeglOpClass* klass) {
    GeglOperationClass* operation_class = GEGL_OPERATION_CLASS(klass);
    GeglOperationFilterClass* filter_class = GEGL_OPERATION_FILTER_CLASS(klass);
    operation_class->prepare = prepare;
    operation_class->threaded = TRUE;
    filter_class->process = process;
    filter_class->get_split_strategy = SplitIntoRows;
    gegl_operation_class_set_keys(
        operation_class,
        "name", "kestrane:halftone",
        "title", "Kestrane Halftone",
        "categories", "artistic",
        // The pattern lies relative to the area's corner, not to the pixels' content.
        "position-dependent", "true",
        "description",
        "Turns every colour plane into a halftone of smooth random noise: each sample "
        "becomes empty or full (one of five levels with antialiasing). The pattern starts "
        "at the corner of the area filtered.",
        NULL);
}

#endif
