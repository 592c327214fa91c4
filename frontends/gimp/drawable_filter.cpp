#include "drawable_filter.h"

#include <stdio.h>
#include <stdlib.h>

#include "render/tone_field.h"

namespace {

ToneArea NewArea(const ToneFormat& format, int32_t width, int32_t height) {
    ToneArea area;
    area.width = width;
    area.height = height;
    area.planes = format.planes;
    area.colourPlanes = format.colourPlanes;
    area.bytesPerSample = format.bytesPerSample;
    area.pixels = static_cast<uint8_t*>(g_try_malloc(ToneAreaBytes(area)));
    return area;
}

void ReadArea(gint32 drawableId, const ToneFormat& format, const GeglRectangle& rect,
              const ToneArea& area) {
    GeglBuffer* buffer = gimp_drawable_get_buffer(drawableId);
    gegl_buffer_get(buffer, &rect, 1.0, format.format, area.pixels, GEGL_AUTO_ROWSTRIDE,
                    GEGL_ABYSS_NONE);
    g_object_unref(buffer);
}

bool GoOnWithProgress(void*, int32_t done, int32_t total) {
    if (total > 0) gimp_progress_update(static_cast<double>(done) / total);
    return true;
}

// Filters source into a new area; frees source.
bool FilterInto(const ToneArea& source, const ToneFormat& format, const ToneField& field,
                const ToneCheckPoint& checkPoint, ToneArea* filtered) {
    *filtered = NewArea(format, source.width, source.height);
    bool done = filtered->pixels != nullptr &&
                FilterToneArea(source, *filtered, field, checkPoint) == kTonePassFinished;
    g_free(source.pixels);
    if (!done) {
        g_free(filtered->pixels);
        filtered->pixels = nullptr;
    }
    return done;
}

double MillisecondsSince(gint64 start) { return (g_get_monotonic_time() - start) / 1000.0; }

void WriteShadow(gint32 drawableId, const ToneFormat& format, const GeglRectangle& bounds,
                 const ToneArea& filtered) {
    GeglBuffer* shadow = gimp_drawable_get_shadow_buffer(drawableId);
    gegl_buffer_set(shadow, &bounds, 0, format.format, filtered.pixels, GEGL_AUTO_ROWSTRIDE);
    g_object_unref(shadow);  // flushes the tiles to GIMP
}

// Milliseconds of each step of a filter, for the benchmark.
struct FilterSteps {
    double read;
    double filter;
    double write;
    double merge;
    double whole;
};

void PrintSteps(const GeglRectangle& bounds, const ToneFormat& format,
                const FilterSteps& steps) {
    fprintf(stderr,
            "kestrane: %dx%d, %d planes of %d bytes: read %.1f ms, filter %.1f ms, "
            "write %.1f ms, merge %.1f ms, whole %.1f ms\n",
            bounds.width, bounds.height, format.planes, format.bytesPerSample, steps.read,
            steps.filter, steps.write, steps.merge, steps.whole);
}

}  // namespace

bool ToneBoundsOf(gint32 drawableId, GeglRectangle* bounds) {
    gint x = 0, y = 0, width = 0, height = 0;
    if (!gimp_drawable_mask_intersect(drawableId, &x, &y, &width, &height)) return false;
    *bounds = GeglRectangle{x, y, width, height};
    return width > 0 && height > 0;
}

bool FilterDrawablePart(gint32 drawableId, const ToneFormat& format, const GeglRectangle& bounds,
                        const GeglRectangle& rect, const ToneParams& params,
                        ToneArea* filtered) {
    const ToneArea source = NewArea(format, rect.width, rect.height);
    if (!source.pixels) return false;
    ReadArea(drawableId, format, rect, source);
    const ToneField field = ToneFieldForPart(ToneFieldOf(params, 1.0), rect.x - bounds.x,
                                             rect.y - bounds.y);
    return FilterInto(source, format, field, ToneCheckPoint{nullptr, nullptr}, filtered);
}

DrawableFilterResult FilterDrawable(gint32 drawableId, const ToneParams& params) {
    const gint64 start = g_get_monotonic_time();
    GeglRectangle bounds;
    if (!ToneBoundsOf(drawableId, &bounds)) return kDrawableOutsideSelection;
    const ToneFormat format = ToneFormatOf(drawableId);
    gimp_progress_init("Kestrane");
    FilterSteps steps;

    const ToneArea source = NewArea(format, bounds.width, bounds.height);
    if (!source.pixels) return kDrawableOutOfMemory;
    ReadArea(drawableId, format, bounds, source);
    steps.read = MillisecondsSince(start);

    gint64 step = g_get_monotonic_time();
    ToneArea filtered;
    if (!FilterInto(source, format, ToneFieldOf(params, 1.0),
                    ToneCheckPoint{GoOnWithProgress, nullptr}, &filtered))
        return kDrawableOutOfMemory;
    steps.filter = MillisecondsSince(step);

    step = g_get_monotonic_time();
    WriteShadow(drawableId, format, bounds, filtered);
    g_free(filtered.pixels);
    steps.write = MillisecondsSince(step);

    step = g_get_monotonic_time();
    // GIMP blends the shadow into the drawable through the selection, as one undo step.
    gimp_drawable_merge_shadow(drawableId, TRUE);
    gimp_drawable_update(drawableId, bounds.x, bounds.y, bounds.width, bounds.height);
    gimp_progress_update(1.0);
    steps.merge = MillisecondsSince(step);
    steps.whole = MillisecondsSince(start);
    if (getenv("KESTRANE_GIMP_TIMING")) PrintSteps(bounds, format, steps);
    return kDrawableFiltered;
}
