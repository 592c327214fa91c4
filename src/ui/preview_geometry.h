// The preview's geometry and storage: zoom factor, the image rectangle the pane
// shows, panning, the three preview buffers, and the whole-image request made when
// the dialog opens. All coordinates are whole-image coordinates, 32-bit so that a big
// document's far end can be reached.
#ifndef KESTRANE_PREVIEW_GEOMETRY_H
#define KESTRANE_PREVIEW_GEOMETRY_H

#include "host/filter_globals.h"

enum : int16_t {
    kZoomLevelMin = -10,  // 1200 %
    kZoomLevelStart = 1,  // 100 %
};

// Image pixels per pane pixel along each axis.
double ZoomFactor(const FilterGlobals* globals);
double ZoomFactorOfLevel(int zoomLevel);

// The zoom label's number: 100 / F rounded half up.
int ZoomPercentOfLevel(int zoomLevel);

// The largest span the pane shows along an axis, in image pixels: the zoom levels stop
// before it (ZoomLevelAllowed).
constexpr int32_t kLargestPreviewSpan = 32767;

// The image rectangle {top, left, bottom, right} that the pane shows.
void VisibleSourceRect(const FilterGlobals* globals, VRect* visible);

// Moves the pan centre against a mouse movement of (dx, dy) pane pixels.
void PanPreview(FilterGlobals* globals, int dx, int dy);

int PaneWidth(const FilterGlobals* globals);
int PaneHeight(const FilterGlobals* globals);
// Bytes per preview pixel: the colour planes, plus one for the transparency copy.
int PreviewPixelBytes(const FilterGlobals* globals);

// Byte size of a buffer of a × b × c bytes, or 0 when the product is not positive
// or does not fit in size_t (such a buffer is never allocated).
size_t PreviewBufferSize(int64_t a, int64_t b, int64_t c);

void AllocPreviewBuffers(FilterGlobals* globals);
// The pane got a new size (paneRect: its new rectangle): the picture buffers take that
// size and keep the last picture at their top-left, black elsewhere, until the next
// build. False (and nothing changed) when the new buffers cannot be had.
bool ResizePreviewBuffers(FilterGlobals* globals, const Rect& paneRect);
void FreePreviewBuffers(FilterGlobals* globals);

// Asks the host for the whole image (and once for its transparency plane, copied to
// transparencyCopy). Returns the last advanceState result, also stored in result.
int16_t SetUpPreview(FilterGlobals* globals);

// 16-bit sample (full scale 32768) to an 8-bit preview byte.
inline uint8_t PreviewByteOf16(uint16_t sample) {
    return sample >= 32768 ? uint8_t(255) : uint8_t(sample >> 7);
}

#endif
