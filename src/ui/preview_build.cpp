#include "ui/preview_build.h"

#include <string.h>

#include "engine/tone_workspace.h"
#include "engine/work_crew.h"
#include "host/record_geometry.h"
#include "memory/block_heap.h"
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

namespace {

// What one image pixel shows in the pane: its blended colour bytes, its transparency
// byte, and its mask byte.
struct PixelRule {
    PixelSources src;
    int planes;
    int bps;
    int hostPixelBytes;
    bool haveMask;
    bool blend8;
    const uint8_t* transparency;  // null without a transparency plane
    int columns;
};

inline void ShownPixel(const PixelRule& rule, int r, int c, uint8_t* pixelOut,
                       uint8_t* maskOut) {
    const PixelSources& src = rule.src;
    const uint8_t* shown = src.shown + intptr_t(r) * src.shownRowBytes +
                           intptr_t(c) * rule.hostPixelBytes;
    const uint8_t* input = src.input + intptr_t(r) * src.inputRowBytes +
                           intptr_t(c) * rule.hostPixelBytes;
    const uint8_t maskByte = rule.haveMask ? src.mask[intptr_t(r) * src.maskRowBytes + c] : 0;
    const double weight = double(maskByte) * kInverse255;  // the blend weight
    for (int k = 0; k < rule.planes; ++k) {
        if (rule.bps == 1) {
            pixelOut[k] = Blend8(input[k], shown[k], weight, rule.blend8);
        } else {
            pixelOut[k] = Blend16(Read16(input + 2 * k), Read16(shown + 2 * k), weight,
                                  rule.haveMask);
        }
    }
    if (rule.transparency) {
        pixelOut[rule.planes] = rule.transparency[intptr_t(r) * rule.columns + c];
    }
    *maskOut = rule.haveMask ? maskByte : 1;
}

struct PanePlacement {
    AxisPlacement vertical;
    AxisPlacement horizontal;
    int paneW;
    int pixelBytes;
};

// 100 % and above: each pane pixel shows one image pixel.
void FillSampled(FilterGlobals* globals, const PixelRule& rule, const PanePlacement& at,
                 int step, int zoomLevel) {
    for (int i = 0; i < at.vertical.count; ++i) {
        const int r = SampledPixel(at.vertical.first, i, step, zoomLevel);
        const int paneRow = at.vertical.offset + i;
        uint8_t* pixelOut = globals->previewPixels +
                            (intptr_t(paneRow) * at.paneW + at.horizontal.offset) *
                                at.pixelBytes;
        uint8_t* maskOut = globals->previewMask + intptr_t(paneRow) * at.paneW +
                           at.horizontal.offset;
        for (int j = 0; j < at.horizontal.count; ++j) {
            const int c = SampledPixel(at.horizontal.first, j, step, zoomLevel);
            ShownPixel(rule, r, c, pixelOut, maskOut);
            pixelOut += at.pixelBytes;
            ++maskOut;
        }
    }
}

// The image pixels [first, end) along an axis that pane pixel index of the image part
// covers at n image pixels per pane pixel, cut at the image's edge.
inline void BoxOf(int first, int index, int n, int extent, int* begin, int* end) {
    *begin = first + index * n;
    *end = *begin + n;
    if (*end > extent) *end = extent;
}

// The sums of one image column over the rows of a box: stride values per column, the
// colour samples (and the transparency and mask bytes when they vary) as the pane
// shows them.
struct ColumnSums {
    uint32_t* values;
    int stride;
    int span;  // columns from the first one the pane shows
};

// Samples that need no blend and no transparency: the colours are the samples' bytes
// (8-bit) or their pane bytes (16-bit), one per sample in the host's order, and every
// mask byte is 1.
inline bool UnblendedSamples(const PixelRule& rule) {
    return !rule.haveMask && !rule.transparency;
}

void AddRow8(const uint8_t* __restrict row, int samples, uint32_t* __restrict sums) {
    for (int x = 0; x < samples; ++x) sums[x] += row[x];
}

void AddRow16(const uint8_t* __restrict row, int samples, uint32_t* __restrict sums) {
    for (int x = 0; x < samples; ++x) sums[x] += PreviewByteOf16(Read16(row + 2 * x));
}

// Every byte the pane shows for image row r, column by column, from the first column
// the pane shows: the rule of one pixel at 100 %.
void AddShownRow(const PixelRule& rule, int r, int first, const ColumnSums& column) {
    uint8_t one[16];
    uint32_t* s = column.values;
    for (int c = first; c < first + column.span; ++c, s += column.stride) {
        ShownPixel(rule, r, c, one, one + column.stride - 1);
        for (int k = 0; k < column.stride; ++k) s[k] += one[k];
    }
}

void SumColumns(const PixelRule& rule, int first, int rowBegin, int rowEnd,
                const ColumnSums& column) {
    memset(column.values, 0, size_t(column.span) * size_t(column.stride) * sizeof(uint32_t));
    const int samples = column.span * column.stride;
    for (int r = rowBegin; r < rowEnd; ++r) {
        if (!UnblendedSamples(rule)) {
            AddShownRow(rule, r, first, column);
            continue;
        }
        const uint8_t* row = rule.src.shown + intptr_t(r) * rule.src.shownRowBytes +
                             intptr_t(first) * rule.hostPixelBytes;
        if (rule.bps == 1) {
            AddRow8(row, samples, column.values);
        } else {
            AddRow16(row, samples, column.values);
        }
    }
}

// One pane row below 100 %: the column sums of its rows, then each pane pixel's box
// of them.
void AveragePaneRow(FilterGlobals* globals, const PixelRule& rule, const PanePlacement& at,
                    int n, int rows, int i, const ColumnSums& column) {
    int rowBegin, rowEnd;
    BoxOf(at.vertical.first, i, n, rows, &rowBegin, &rowEnd);
    SumColumns(rule, at.horizontal.first, rowBegin, rowEnd, column);
    const int paneRow = at.vertical.offset + i;
    uint8_t* pixelOut = globals->previewPixels +
                        (intptr_t(paneRow) * at.paneW + at.horizontal.offset) * at.pixelBytes;
    uint8_t* maskOut = globals->previewMask + intptr_t(paneRow) * at.paneW +
                       at.horizontal.offset;
    const bool maskVaries = column.stride > at.pixelBytes;
    uint32_t s[16];
    for (int j = 0; j < at.horizontal.count; ++j) {
        int columnBegin, columnEnd;
        BoxOf(at.horizontal.first, j, n, rule.columns, &columnBegin, &columnEnd);
        // As the box sizes are written: an empty box has a count that BoxMean turns to 0.
        const uint32_t count = uint32_t(rowEnd - rowBegin) * uint32_t(columnEnd - columnBegin);
        for (int k = 0; k < column.stride; ++k) s[k] = 0;
        for (int c = columnBegin; c < columnEnd; ++c) {
            const uint32_t* v = column.values +
                                intptr_t(c - at.horizontal.first) * column.stride;
            for (int k = 0; k < column.stride; ++k) s[k] += v[k];
        }
        for (int k = 0; k < at.pixelBytes; ++k) pixelOut[k] = BoxMean(s[k], count);
        // Without a mask every byte is 1: the sum is the count.
        *maskOut = BoxMean(maskVaries ? s[at.pixelBytes] : count, count);
        pixelOut += at.pixelBytes;
        ++maskOut;
    }
}

// The pane rows below 100 %, cut into parts that the workspace's helpers share; each
// part has its own column sums.
struct BoxAveraging {
    FilterGlobals* globals;
    const PixelRule* rule;
    const PanePlacement* at;
    int n;
    int rows;
    int parts;
    ColumnSums column;  // of part 0; part p's values lie p blocks further
    size_t valuesPerPart;
};

void AveragePart(void* context, int32_t part) {
    const BoxAveraging& job = *static_cast<const BoxAveraging*>(context);
    ColumnSums column = job.column;
    column.values += size_t(part) * job.valuesPerPart;
    const int paneRows = job.at->vertical.count;
    const int begin = int(int64_t(paneRows) * part / job.parts);
    const int end = int(int64_t(paneRows) * (part + 1) / job.parts);
    for (int i = begin; i < end; ++i)
        AveragePaneRow(job.globals, *job.rule, *job.at, job.n, job.rows, i, column);
}

enum : int64_t { kSamplesPerPart = int64_t(1) << 16 };

// Enough parts that every member of the crew has work and the fast ones take more, few
// enough that a small picture stays on the calling thread.
int BoxParts(const PanePlacement& at, int64_t samplesPerPaneRow) {
    const int64_t wanted = 1 + samplesPerPaneRow * at.vertical.count / kSamplesPerPart;
    int64_t parts = int64_t(UsableProcessorCount()) * 2;
    if (wanted < parts) parts = wanted;
    if (at.vertical.count < parts) parts = at.vertical.count;
    return parts < 1 ? 1 : int(parts);
}

// Below 100 %: each pane pixel shows the average of the n × n image pixels it covers,
// rounded half up, as an editor's zoomed-out view does.
void FillBoxAveraged(FilterGlobals* globals, const PixelRule& rule, const PanePlacement& at,
                     int n, int rows) {
    BoxAveraging job;
    job.globals = globals;
    job.rule = &rule;
    job.at = &at;
    job.n = n;
    job.rows = rows;
    // The columns the pane's boxes cover, cut at the image's edge.
    int64_t span = int64_t(at.horizontal.count) * n;
    if (span > rule.columns - at.horizontal.first) span = rule.columns - at.horizontal.first;
    if (span <= 0 || at.vertical.count <= 0) return;
    job.column.span = int(span);
    // With a mask or transparency the mask byte is averaged too.
    job.column.stride = UnblendedSamples(rule) ? rule.planes : at.pixelBytes + 1;
    if (job.column.stride > 16) return;
    job.valuesPerPart = size_t(span) * size_t(job.column.stride);
    job.parts = BoxParts(at, int64_t(job.valuesPerPart) * n);
    const size_t bytes = PreviewBufferSize(job.parts, int64_t(job.valuesPerPart), 4);
    job.column.values = static_cast<uint32_t*>(AllocateBlock(bytes));
    if (!job.column.values) return;  // the pane keeps black rather than half a picture
    RunOnWorkspace(globals->toneWorkspace, AveragePart, &job, job.parts);
    ReleaseBlock(job.column.values);
}

// The part of the filter rectangle that the pane shows: all that a preview renders.
VRect VisiblePartOfFilter(const VRect& visible, const VRect& filter) {
    VRect part;
    part.top = visible.top > filter.top ? visible.top : filter.top;
    part.left = visible.left > filter.left ? visible.left : filter.left;
    part.bottom = visible.bottom < filter.bottom ? visible.bottom : filter.bottom;
    part.right = visible.right < filter.right ? visible.right : filter.right;
    return part;
}

}  // namespace

uint8_t BoxMean(uint32_t sum, uint32_t count) {
    if (count == 0) return 0;
    return uint8_t((sum + count / 2) / count);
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
    // Read once: a zoom handled in the render's poll must not change this build's scale.
    const int zoomLevel = globals->zoomLevel;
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
        // Only what the pane shows is rendered, so that a change shows soon. A pass
        // that did not finish left the output as it was, which may be another
        // parameter's or the unfiltered picture: the pane keeps its last picture.
        const VRect part = VisiblePartOfFilter(visible, FilterRectOf(record));
        if (part.bottom > part.top && part.right > part.left && !RenderTonePart(globals, part)) {
            return;
        }
    }

    PanePlacement at;
    at.vertical = PlaceAxis(visible.top, visible.bottom, rows, paneH, factor);
    at.horizontal = PlaceAxis(visible.left, visible.right, columns, paneW, factor);
    at.paneW = paneW;
    at.pixelBytes = pixelBytes;

    PixelRule rule;
    PixelSources& src = rule.src;
    src.input = static_cast<const uint8_t*>(record->inData);
    src.inputRowBytes = record->inRowBytes;
    src.shown = render ? static_cast<const uint8_t*>(record->outData) : src.input;
    src.shownRowBytes = render ? record->outRowBytes : record->inRowBytes;
    const bool haveMask = record->haveMask && record->maskData;
    src.mask = haveMask ? static_cast<const uint8_t*>(record->maskData) : nullptr;
    src.maskRowBytes = record->maskRowBytes;
    rule.planes = planes;
    rule.bps = bps;
    rule.hostPixelBytes = planes * bps;
    rule.haveMask = haveMask;
    rule.blend8 = haveMask && record->autoMask;
    rule.transparency = withTransparency ? globals->transparencyCopy : nullptr;
    rule.columns = columns;

    // The buffers keep the last build's picture while the render runs and when a
    // newer request cancels this build: the pane shows that instead of black.
    if (PollPreviewCancel()) return;
    ClearPreviewBuffers(globals, paneW, paneH, pixelBytes);
    if (!src.shown || !src.input) return;

    if (zoomLevel >= 2) {
        FillBoxAveraged(globals, rule, at, zoomLevel, rows);
    } else {
        FillSampled(globals, rule, at, RoundHalfAway(1.0 / factor), zoomLevel);
    }
}
