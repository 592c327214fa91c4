#include "tone_preview_gtk.h"

#include <math.h>

#include "drawable_filter.h"

namespace {

// The part of the drawable in view, and how many screen pixels an image pixel takes.
struct PreviewSight {
    GeglRectangle part;
    gint width;  // the preview's size in screen pixels
    gint height;
    double scale;
    gint left;  // the part's corner at that scale
    gint top;
};

bool SightOf(const TonePreview* preview, PreviewSight* sight) {
    GimpPreview* gimpPreview = GIMP_PREVIEW(preview->widget);
    gimp_preview_get_size(gimpPreview, &sight->width, &sight->height);
    if (sight->width <= 0 || sight->height <= 0) return false;
    gint x0, y0, x1, y1;
    gimp_preview_untransform(gimpPreview, 0, 0, &x0, &y0);
    gimp_preview_untransform(gimpPreview, sight->width, sight->height, &x1, &y1);
    const GeglRectangle& b = preview->bounds;
    x0 = CLAMP(x0, b.x, b.x + b.width - 1);
    y0 = CLAMP(y0, b.y, b.y + b.height - 1);
    x1 = CLAMP(x1, x0 + 1, b.x + b.width);
    y1 = CLAMP(y1, y0 + 1, b.y + b.height);
    sight->part = GeglRectangle{x0, y0, x1 - x0, y1 - y0};
    sight->scale = static_cast<double>(sight->width) / sight->part.width;
    sight->left = static_cast<gint>(floor(x0 * sight->scale + 0.5));
    sight->top = static_cast<gint>(floor(y0 * sight->scale + 0.5));
    return true;
}

// The display bytes the zoom preview draws: the drawable's components in 8 bits.
const Babl* DisplayFormat(const TonePreview* preview) {
    const bool grey = preview->format.colourPlanes == 1;
    const bool alpha = preview->format.planes > preview->format.colourPlanes;
    return babl_format_with_space(ToneEncodingName(grey, alpha, true), preview->format.format);
}

void DrawFiltered(TonePreview* preview) {
    PreviewSight sight;
    if (!SightOf(preview, &sight)) return;
    ToneArea filtered;
    if (!FilterDrawablePart(preview->drawableId, preview->format, preview->bounds, sight.part,
                            *preview->values, &filtered))
        return;
    GeglBuffer* buffer = gegl_buffer_linear_new_from_data(
        filtered.pixels, preview->format.format, &sight.part,
        static_cast<gint>(ToneAreaPixelBytes(filtered)) * filtered.width, nullptr, nullptr);
    const Babl* display = DisplayFormat(preview);
    const gint displayPixel = babl_format_get_bytes_per_pixel(display);
    const gint rowBytes = displayPixel * sight.width;
    guchar* shown = static_cast<guchar*>(
        g_try_malloc0(static_cast<gsize>(rowBytes) * static_cast<gsize>(sight.height)));
    if (shown) {
        const GeglRectangle screen = {sight.left, sight.top, sight.width, sight.height};
        // Below 100 % a box filter: each screen pixel the mean of the pixels it covers;
        // above it every image pixel a square of screen pixels.
        const int filter = sight.scale < 1.0 ? GEGL_BUFFER_FILTER_BOX
                                             : GEGL_BUFFER_FILTER_NEAREST;
        gegl_buffer_get(buffer, &screen, sight.scale, display, shown, rowBytes,
                        static_cast<GeglAbyssPolicy>(GEGL_ABYSS_CLAMP | filter));
        gimp_preview_draw_buffer(GIMP_PREVIEW(preview->widget), shown, rowBytes);
        g_free(shown);
    }
    g_object_unref(buffer);
    g_free(filtered.pixels);
}

// GIMP's own scaled copy of the drawable, as the preview shows it without a filter.
void DrawUnfiltered(TonePreview* preview) {
    gint width = 0, height = 0, bpp = 0;
    guchar* source = gimp_zoom_preview_get_source(GIMP_ZOOM_PREVIEW(preview->widget), &width,
                                                  &height, &bpp);
    if (!source) return;
    gimp_preview_draw_buffer(GIMP_PREVIEW(preview->widget), source, width * bpp);
    g_free(source);
}

void OnInvalidated(GimpPreview*, gpointer data) {
    TonePreview* preview = static_cast<TonePreview*>(data);
    if (preview->comparing)
        DrawUnfiltered(preview);
    else
        DrawFiltered(preview);
}

// Runs before the preview's own handler, which starts the drag; false lets it run.
gboolean OnButtonPress(GtkWidget*, GdkEventButton* event, gpointer data) {
    TonePreview* preview = static_cast<TonePreview*>(data);
    if (event->button == 1 && event->type == GDK_BUTTON_PRESS) {
        preview->comparing = true;
        DrawUnfiltered(preview);
    }
    return FALSE;
}

gboolean OnButtonRelease(GtkWidget*, GdkEventButton* event, gpointer data) {
    TonePreview* preview = static_cast<TonePreview*>(data);
    if (event->button == 1 && preview->comparing) {
        preview->comparing = false;
        DrawFiltered(preview);
    }
    return FALSE;
}

void ZoomTo(TonePreview* preview, double factor) {
    GimpZoomModel* model = gimp_zoom_preview_get_model(GIMP_ZOOM_PREVIEW(preview->widget));
    gimp_zoom_model_zoom(model, GIMP_ZOOM_TO, factor);
}

}  // namespace

void InitTonePreview(TonePreview* preview, gint32 drawableId, const ToneParams* values) {
    preview->drawableId = drawableId;
    preview->values = values;
    preview->format = ToneFormatOf(drawableId);
    if (!ToneBoundsOf(drawableId, &preview->bounds))
        preview->bounds = GeglRectangle{0, 0, gimp_drawable_width(drawableId),
                                        gimp_drawable_height(drawableId)};
    preview->widget = gimp_zoom_preview_new_from_drawable_id(drawableId);
    // Larger than GIMP's usual preview (its style's size, 200): the pattern wants room
    // to be judged at 100 %.
    gtk_rc_parse_string(
        "style \"kestrane-preview\" { GimpPreview::size = 480 }\n"
        "widget \"*.kestrane-preview\" style \"kestrane-preview\"\n");
    gtk_widget_set_name(preview->widget, "kestrane-preview");
    preview->comparing = false;
    g_signal_connect(preview->widget, "invalidated", G_CALLBACK(OnInvalidated), preview);
    GtkWidget* area = gimp_preview_get_area(GIMP_PREVIEW(preview->widget));
    gtk_widget_add_events(area, GDK_BUTTON_PRESS_MASK | GDK_BUTTON_RELEASE_MASK);
    g_signal_connect(area, "button-press-event", G_CALLBACK(OnButtonPress), preview);
    g_signal_connect(area, "button-release-event", G_CALLBACK(OnButtonRelease), preview);
}

void ZoomTonePreviewTo100(TonePreview* preview) {
    PreviewSight sight;
    if (!SightOf(preview, &sight)) return;
    GimpZoomPreview* zoomPreview = GIMP_ZOOM_PREVIEW(preview->widget);
    // The factor is the preview's size against the whole bounds at factor 1.
    const double factor = gimp_zoom_preview_get_factor(zoomPreview) / sight.scale;
    ZoomTo(preview, factor < 1.0 ? 1.0 : factor);
}

void ZoomTonePreviewToFit(TonePreview* preview) { ZoomTo(preview, 1.0); }
