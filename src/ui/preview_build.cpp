#include "ui/preview_build.h"

#include <string.h>

#include "host/record_geometry.h"
#include "preview_protocol/poll_preview_cancel.h"
#include "render/plane_transfer.h"
#include "render/render_tone.h"
#include "ui/preview_geometry.h"

namespace {

// Where the image lands along one axis of the pane and where sampling starts.
struct AxisPlacement {
    int offset;     // first pane pixel that shows the image
    int count;      // pane pixels that show the image
    int32_t first;  // image pixel shown at offset
};

AxisPlacement PlaceAxis(int32_t visibleLow, int32_t visibleHigh, int32_t extent, int paneSize,
                        double factor) {
    AxisPlacement place;
    if (visibleHigh - visibleLow > extent) {
        const int shown = RoundHalfAway(double(extent) / factor);
        place.offset = (paneSize - shown) / 2;
        place.count = shown;
        place.first = 0;
    } else {
        place.offset = 0;
        place.count = paneSize;
        place.first = visibleLow;
    }
    return place;
}

// Image pixel shown by the index-th pane pixel of the image part of an axis.
inline int32_t SampledPixel(int32_t first, int index, int step, int zoomLevel) {
    return step < 2 ? first + index * zoomLevel : first + index / step;
}

struct PixelSources {
    const uint8_t* shown;  // S: output after a render, else input
    const uint8_t* input;  // I
    int32_t shownRowBytes;
    int32_t inputRowBytes;
    const uint8_t* mask;  // null without a host mask
    int32_t maskRowBytes;
};

uint8_t Blend8(uint8_t input, uint8_t shown, double weight, bool blend) {
    if (!blend) return shown;
    return uint8_t(int32_t((1.0 - weight) * double(input) + weight * double(shown)));
}

uint8_t Blend16(uint16_t input, uint16_t shown, double weight, bool blend) {
    if (!blend) return PreviewByteOf16(shown);
    const double v = (1.0 - weight) * double(input >> 7) + weight * double(shown >> 7);
    const int32_t rounded = RoundHalfAway(v);
    return rounded > 255 ? uint8_t(255) : uint8_t(rounded);
}

inline uint16_t Read16(const uint8_t* at) {
    uint16_t value;
    memcpy(&value, at, sizeof value);
    return value;
}

// Pane pixels that show no image pixel stay 0 in both buffers.
void ClearPreviewBuffers(FilterGlobals* globals, int paneW, int paneH, int pixelBytes) {
    memset(globals->previewPixels, 0, PreviewBufferSize(paneW, paneH, pixelBytes));
    memset(globals->previewMask, 0, PreviewBufferSize(paneW, paneH, 1));
}

}  // namespace

bool PreviewImageDelivered(const FilterGlobals* globals) {
    if (globals->previewImageResult != noErr) return false;
    const FilterRecord* record = globals->filterRecord;
    const VPoint image = ImageSizeOf(record);
    if (image.v <= 0 || image.h <= 0) return true;
    return record->inData && record->outData;
}

void BuildPreview(FilterGlobals* globals, Boolean render) {
    FilterRecord* record = globals->filterRecord;
    const bool withTransparency = globals->hasTransparencyPlane == 1;
    // A buffer that could not be had leaves the pane black; nothing is written.
    if (!globals->previewPixels || !globals->previewMask) return;
    if (withTransparency && !globals->transparencyCopy) return;
    const int bps = BytesPerSample(record->imageMode);
    const int planes = record->planes;
    const int pixelBytes = PreviewPixelBytes(globals);
    const double factor = ZoomFactor(globals);
    const int paneW = PaneWidth(globals);
    const int paneH = PaneHeight(globals);
    const VPoint image = ImageSizeOf(record);
    const int32_t rows = image.v;
    const int32_t columns = image.h;

    // The host could not deliver the image (its request failed as the dialog
    // opened): neither the render pass nor the sampling may read through the
    // missing buffers, so the pane stays black.
    if (!PreviewImageDelivered(globals)) {
        ClearPreviewBuffers(globals, paneW, paneH, pixelBytes);
        return;
    }

    VRect visible;
    VisibleSourceRect(globals, &visible);
    if (render) {
        globals->renderRect = FilterRectOf(record);
        RenderTone(globals);
    }

    const AxisPlacement vertical = PlaceAxis(visible.top, visible.bottom, rows, paneH, factor);
    const AxisPlacement horizontal = PlaceAxis(visible.left, visible.right, columns, paneW,
                                               factor);

    PixelSources src;
    src.input = static_cast<const uint8_t*>(record->inData);
    src.inputRowBytes = record->inRowBytes;
    src.shown = render ? static_cast<const uint8_t*>(record->outData) : src.input;
    src.shownRowBytes = render ? record->outRowBytes : record->inRowBytes;
    const bool haveMask = record->haveMask && record->maskData;
    src.mask = haveMask ? static_cast<const uint8_t*>(record->maskData) : nullptr;
    src.maskRowBytes = record->maskRowBytes;

    // The buffers keep the last build's picture while the render runs and when a
    // newer request cancels this build: the pane shows that instead of black.
    if (PollPreviewCancel()) return;
    ClearPreviewBuffers(globals, paneW, paneH, pixelBytes);
    if (!src.shown || !src.input) return;

    const int step = RoundHalfAway(1.0 / factor);
    const int zoomLevel = globals->zoomLevel;
    const bool blend8 = haveMask && record->autoMask;
    const int hostPixelBytes = planes * bps;

    for (int i = 0; i < vertical.count; ++i) {
        const int32_t r = SampledPixel(vertical.first, i, step, zoomLevel);
        const uint8_t* shownRow = src.shown + intptr_t(r) * src.shownRowBytes;
        const uint8_t* inputRow = src.input + intptr_t(r) * src.inputRowBytes;
        const uint8_t* maskRow = haveMask ? src.mask + intptr_t(r) * src.maskRowBytes : nullptr;
        const int paneRow = vertical.offset + i;
        uint8_t* pixelOut = globals->previewPixels +
                            (intptr_t(paneRow) * paneW + horizontal.offset) * pixelBytes;
        uint8_t* maskOut = globals->previewMask + intptr_t(paneRow) * paneW + horizontal.offset;
        for (int j = 0; j < horizontal.count; ++j) {
            const int32_t c = SampledPixel(horizontal.first, j, step, zoomLevel);
            const uint8_t* shown = shownRow + intptr_t(c) * hostPixelBytes;
            const uint8_t* input = inputRow + intptr_t(c) * hostPixelBytes;
            const uint8_t maskByte = haveMask ? maskRow[c] : 0;
            const double weight = double(maskByte) * kInverse255;  // the blend weight
            for (int k = 0; k < planes; ++k) {
                if (bps == 1) {
                    pixelOut[k] = Blend8(input[k], shown[k], weight, blend8);
                } else {
                    pixelOut[k] = Blend16(Read16(input + 2 * k), Read16(shown + 2 * k), weight,
                                          haveMask);
                }
            }
            if (withTransparency) {
                pixelOut[planes] = globals->transparencyCopy[intptr_t(r) * columns + c];
            }
            *maskOut = haveMask ? maskByte : 1;
            pixelOut += pixelBytes;
            ++maskOut;
        }
    }
}
