#include "ui/preview_geometry.h"

#include <math.h>
#include <stdlib.h>
#include <string.h>

#include "host/record_geometry.h"
#include "memory/block_heap.h"
#include "render/plane_transfer.h"

namespace {

// One axis of the visible rectangle: span = ceil(pane × F) image pixels, centred
// on the image when the image is shorter, else on the pan centre and kept inside.
void VisibleAxis(int paneSize, double factor, int32_t extent, double pan, int32_t* low,
                 int32_t* high) {
    // Never above kLargestPreviewSpan: the zoom levels stop before.
    const int32_t span = int32_t(ceil(double(paneSize) * factor));
    int32_t first;
    if (span > extent) {
        first = (extent - span) / 2;
    } else {
        first = RoundHalfAway(pan - double(span / 2));
        if (first < 0) first = 0;
        if (first + span > extent) first = extent - span;
    }
    *low = first;
    *high = first + span;
}

// One axis of a pan: the centre moves F image pixels against each pane pixel of
// mouse movement and stays where the unrounded span fits in the image.
void PanAxis(int paneSize, double factor, int32_t extent, int delta, double* pan) {
    const double span = factor * double(paneSize);
    if (span > double(extent)) {
        *pan = double(extent / 2);
        return;
    }
    // Conversion to an integer truncates toward zero.
    const int32_t half = int32_t(span / 2);
    const int32_t last = int32_t(double(extent) - span / 2);
    *pan -= factor * double(delta);
    if (*pan < half) *pan = half;
    if (*pan > last) *pan = last;
}

// Above every side a host gives (300,000) and every pixel size.
constexpr int64_t kLargestFactor = int64_t(1) << 20;

void* AllocIfNull(void* current, size_t size) {
    if (current || size == 0) return current;
    return AllocateBlock(size);
}

}  // namespace

double ZoomFactorOfLevel(int zoomLevel) {
    if (zoomLevel >= 1) return double(zoomLevel);
    return 1.0 / double(2 - zoomLevel);
}

double ZoomFactor(const FilterGlobals* globals) { return ZoomFactorOfLevel(globals->zoomLevel); }

int ZoomPercentOfLevel(int zoomLevel) { return int(100.0 / ZoomFactorOfLevel(zoomLevel) + 0.5); }

int PaneWidth(const FilterGlobals* globals) {
    return globals->paneRect.right - globals->paneRect.left;
}

int PaneHeight(const FilterGlobals* globals) {
    return globals->paneRect.bottom - globals->paneRect.top;
}

void VisibleSourceRect(const FilterGlobals* globals, VRect* visible) {
    const VPoint image = ImageSizeOf(globals->filterRecord);
    const double factor = ZoomFactor(globals);
    VisibleAxis(PaneHeight(globals), factor, image.v, globals->panRow, &visible->top,
                &visible->bottom);
    VisibleAxis(PaneWidth(globals), factor, image.h, globals->panColumn, &visible->left,
                &visible->right);
}

void PanPreview(FilterGlobals* globals, int dx, int dy) {
    const VPoint image = ImageSizeOf(globals->filterRecord);
    const double factor = ZoomFactor(globals);
    PanAxis(PaneHeight(globals), factor, image.v, dy, &globals->panRow);
    PanAxis(PaneWidth(globals), factor, image.h, dx, &globals->panColumn);
}

int PreviewPixelBytes(const FilterGlobals* globals) {
    return globals->filterRecord->planes + (globals->hasTransparencyPlane == 1 ? 1 : 0);
}

size_t PreviewBufferSize(int64_t a, int64_t b, int64_t c) {
    if (a <= 0 || b <= 0 || c <= 0) return 0;
    // Each factor is at most 300,000 (a big document's side) or planes + 1, so the
    // product of three stays below 2^60 and cannot overflow 64 bits.
    if (a > kLargestFactor || b > kLargestFactor || c > kLargestFactor) return 0;
    const uint64_t bytes = uint64_t(a) * uint64_t(b) * uint64_t(c);
    if (bytes > uint64_t(SIZE_MAX)) return 0;
    return size_t(bytes);
}

void AllocPreviewBuffers(FilterGlobals* globals) {
    const FilterRecord* record = globals->filterRecord;
    const VPoint image = ImageSizeOf(record);
    const int paneW = PaneWidth(globals);
    const int paneH = PaneHeight(globals);
    // Room for the largest pixel, planes + 1 bytes, whatever E turns out to be.
    globals->previewPixels = static_cast<uint8_t*>(AllocIfNull(
        globals->previewPixels, PreviewBufferSize(record->planes + 1, paneW, paneH)));
    globals->previewMask = static_cast<uint8_t*>(
        AllocIfNull(globals->previewMask, PreviewBufferSize(1, paneW, paneH)));
    if (globals->hasTransparencyPlane == 1) {
        globals->transparencyCopy = static_cast<uint8_t*>(
            AllocIfNull(globals->transparencyCopy, PreviewBufferSize(1, image.h, image.v)));
    }
}

namespace {

// Copies the overlap of an old picture of oldW × oldH cells of cellBytes into a new one
// of newW × newH, which is black elsewhere.
void CopyPictureOverlap(const uint8_t* old, int oldW, int oldH, uint8_t* fresh, int newW,
                        int newH, int cellBytes) {
    memset(fresh, 0, PreviewBufferSize(newW, newH, cellBytes));
    if (!old) return;
    const int w = oldW < newW ? oldW : newW;
    const int h = oldH < newH ? oldH : newH;
    for (int row = 0; row < h; ++row) {
        memcpy(fresh + intptr_t(row) * newW * cellBytes, old + intptr_t(row) * oldW * cellBytes,
               size_t(w) * cellBytes);
    }
}

}  // namespace

bool ResizePreviewBuffers(FilterGlobals* globals, const Rect& paneRect) {
    const int oldW = PaneWidth(globals);
    const int oldH = PaneHeight(globals);
    const int newW = paneRect.right - paneRect.left;
    const int newH = paneRect.bottom - paneRect.top;
    const int pixelBytes = PreviewPixelBytes(globals);
    const int planesAndOne = globals->filterRecord->planes + 1;
    uint8_t* pixels = static_cast<uint8_t*>(
        AllocateBlock(PreviewBufferSize(planesAndOne, newW, newH)));
    uint8_t* mask = static_cast<uint8_t*>(AllocateBlock(PreviewBufferSize(1, newW, newH)));
    if (!pixels || !mask) {
        ReleaseBlock(pixels);
        ReleaseBlock(mask);
        return false;
    }
    CopyPictureOverlap(globals->previewPixels, oldW, oldH, pixels, newW, newH, pixelBytes);
    CopyPictureOverlap(globals->previewMask, oldW, oldH, mask, newW, newH, 1);
    ReleaseBlock(globals->previewPixels);
    ReleaseBlock(globals->previewMask);
    globals->previewPixels = pixels;
    globals->previewMask = mask;
    globals->paneRect = paneRect;
    return true;
}

void FreePreviewBuffers(FilterGlobals* globals) {
    ReleaseBlock(globals->previewPixels);
    ReleaseBlock(globals->previewMask);
    ReleaseBlock(globals->transparencyCopy);
    globals->previewPixels = nullptr;
    globals->previewMask = nullptr;
    globals->transparencyCopy = nullptr;
}

namespace {

int16_t AdvanceAndReport(FilterGlobals* globals) {
    const int16_t status = globals->filterRecord->advanceState();
    *globals->result = status;
    return status;
}

// Copies the sample behind the colour samples of every pixel of the delivered
// buffer, which holds colour planes + 1 samples per pixel.
void CopyTransparencyPlane(FilterGlobals* globals, int colourPlanes) {
    const FilterRecord* record = globals->filterRecord;
    const VPoint image = ImageSizeOf(record);
    const int32_t rows = image.v;
    const int32_t columns = image.h;
    const int bps = BytesPerSample(record->imageMode);
    const int pixelBytes = (colourPlanes + 1) * bps;
    const uint8_t* base = static_cast<const uint8_t*>(record->inData);
    for (int32_t r = 0; r < rows; ++r) {
        const uint8_t* row = base + intptr_t(r) * record->inRowBytes;
        uint8_t* copy = globals->transparencyCopy + intptr_t(r) * columns;
        for (int32_t c = 0; c < columns; ++c) {
            const uint8_t* sample = row + intptr_t(c) * pixelBytes + colourPlanes * bps;
            if (bps == 1) {
                copy[c] = *sample;
            } else {
                uint16_t w;
                memcpy(&w, sample, sizeof w);
                copy[c] = PreviewByteOf16(w);
            }
        }
    }
}

void FetchTransparencyCopy(FilterGlobals* globals) {
    FilterRecord* record = globals->filterRecord;
    const int colourPlanes = record->planes;
    record->planes = int16_t(colourPlanes + 1);
    record->inHiPlane = int16_t(record->planes - 1);
    const int16_t status = AdvanceAndReport(globals);
    // Without a delivered plane the copy shows every pixel opaque rather than
    // leaving the buffer's uninitialised bytes on screen.
    const VPoint image = ImageSizeOf(record);
    const size_t copyBytes = PreviewBufferSize(1, image.h, image.v);
    if (status == noErr && record->inData) {
        CopyTransparencyPlane(globals, colourPlanes);
    } else {
        memset(globals->transparencyCopy, 255, copyBytes);
    }
    record->planes = int16_t(colourPlanes);
    record->inHiPlane = int16_t(record->planes - 1);
}

}  // namespace

int16_t SetUpPreview(FilterGlobals* globals) {
    FilterRecord* record = globals->filterRecord;
    const VPoint image = ImageSizeOf(record);
    // The whole image: the pane pans over all of it.
    SetRequestRect(record, VRect{0, 0, image.v, image.h});

    const VRect filter = FilterRectOf(record);
    globals->panRow = double(filter.top + (filter.bottom - filter.top) / 2);
    globals->panColumn = double(filter.left + (filter.right - filter.left) / 2);
    globals->zoomLevel = kZoomLevelStart;

    RequestAllPlanes(record);

    if (globals->hasTransparencyPlane == 1 && globals->transparencyCopy) {
        FetchTransparencyCopy(globals);
    }
    // Kept for the builds and for OK: buffers left in the record by an earlier call
    // are not this request's delivery.
    globals->previewImageResult = AdvanceAndReport(globals);
    return globals->previewImageResult;
}
