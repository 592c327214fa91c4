#include "reference_render_tone.h"

#include <math.h>

#include "engine/band_plan.h"
#include "engine/noise.h"
#include "memory/block_heap.h"
#include "preview_protocol/poll_preview_cancel.h"
#include "reference_plane_transfer.h"
#include "render/plane_roles.h"
#include "render/render_tone.h"

namespace {

enum : int32_t { kCheckInterval = 200, kMaxRenderPlanes = 8 };

// Planes and map, each one block of the whole rectangle.
struct ReferenceStorage {
    float* planes[8];
    float* map;
};

const uint64_t kLargestBlock = static_cast<uint64_t>(PTRDIFF_MAX);

bool ReferenceStorageBytes(int32_t width, int32_t height, int planeCount, bool antialias,
                           size_t* planeBytes, size_t* mapBytes) {
    const uint64_t pixels = static_cast<uint64_t>(width) * static_cast<uint64_t>(height);
    const uint64_t planes = pixels * static_cast<uint64_t>(planeCount) * sizeof(float);
    const uint64_t map = pixels * (antialias ? 4u : 1u) * sizeof(float);
    if (width <= 0 || height <= 0 || width > kMaxPassSide || height > kMaxPassSide) return false;
    if (planes > kLargestBlock || map > kLargestBlock) return false;
    *planeBytes = static_cast<size_t>(planes);
    *mapBytes = static_cast<size_t>(map);
    return true;
}

bool AcquireReferenceStorage(int32_t width, int32_t height, int planeCount, bool antialias,
                             ReferenceStorage* storage) {
    for (int p = 0; p < 8; p++) storage->planes[p] = nullptr;
    storage->map = nullptr;
    size_t planeBytes = 0;
    size_t mapBytes = 0;
    if (!ReferenceStorageBytes(width, height, planeCount, antialias, &planeBytes, &mapBytes))
        return false;
    float* planeBlock = static_cast<float*>(AllocateBlock(planeBytes ? planeBytes : 1));
    if (!planeBlock) return false;
    float* map = static_cast<float*>(AllocateBlock(mapBytes));
    if (!map) {
        ReleaseBlock(planeBlock);
        return false;
    }
    const size_t planeSamples = static_cast<size_t>(width) * static_cast<size_t>(height);
    storage->planes[0] = planeBlock;
    for (int p = 1; p < planeCount; p++) storage->planes[p] = planeBlock + p * planeSamples;
    storage->map = map;
    return true;
}

void ReleaseReferenceStorage(ReferenceStorage* storage) {
    ReleaseBlock(storage->planes[0]);
    ReleaseBlock(storage->map);
}

bool PassCheckPoint(const ToneCheckPoint& hook, int32_t done, int32_t total) {
    return !hook.goOn || hook.goOn(hook.context, done, total);
}

struct NoiseGrid {
    float* map;
    int32_t rows;
    int32_t columns;
    int32_t rowsPerImageRow;  // 2 with antialiasing
    double step;
    double xo;
    double yo;
};

bool FillThresholdMap(const ToneCheckPoint& hook, const NoiseGrid& grid, int32_t total) {
    float* entry = grid.map;
    for (int32_t r = 0; r < grid.rows; r++) {
        // done counts image rows: map row r lies in image row r / rowsPerImageRow.
        if (r % kCheckInterval == 0 && !PassCheckPoint(hook, r / grid.rowsPerImageRow, total))
            return false;
        if (r == 0) EnsureNoiseTablesBuilt();
        const float y = static_cast<float>((r + grid.yo) * grid.step);
        const NoiseRow row = NoiseRowOf(y);
        for (int32_t q = 0; q < grid.columns; q++, entry++) {
            const float x = static_cast<float>((q + grid.xo) * grid.step);
            *entry = static_cast<float>(Noise2DInRow(row, x) + 0.5);
        }
    }
    return true;
}

inline int Covers(float threshold, float sample) { return threshold > sample ? 0 : 1; }

void ThresholdRow(float* samples, const float* thresholds, int32_t width) {
    for (int32_t c = 0; c < width; c++) {
        const float s = samples[c];
        if (s <= 0.0f)
            samples[c] = 0.0f;
        else if (s >= 1.0f)
            samples[c] = 1.0f;
        else
            samples[c] = static_cast<float>(Covers(thresholds[c], s));
    }
}

void ThresholdRowAntialiased(float* samples, const float* upper, const float* lower,
                             int32_t width) {
    for (int32_t c = 0; c < width; c++) {
        const float s = samples[c];
        if (s <= 0.0f) {
            samples[c] = 0.0f;
            continue;
        }
        if (s >= 1.0f) {
            samples[c] = 1.0f;
            continue;
        }
        const int covered = Covers(upper[2 * c], s) + Covers(upper[2 * c + 1], s) +
                            Covers(lower[2 * c], s) + Covers(lower[2 * c + 1], s);
        samples[c] = static_cast<float>(covered) * 0.25f;
    }
}

// Planes from thresholdedPlanes on keep their values.
bool ThresholdPlanes(const ToneCheckPoint& hook, const ReferenceStorage& storage,
                     int thresholdedPlanes, int32_t width, int32_t height, bool antialias,
                     int32_t total) {
    const size_t mapColumns = static_cast<size_t>(width) * (antialias ? 2u : 1u);
    for (int p = 0; p < thresholdedPlanes; p++) {
        for (int32_t i = 0; i < height; i++) {
            if (i % kCheckInterval == 0 && !PassCheckPoint(hook, (p + 1) * height + i, total))
                return false;
            float* row = storage.planes[p] + static_cast<size_t>(i) * width;
            if (antialias) {
                const float* upper = storage.map + 2u * static_cast<size_t>(i) * mapColumns;
                ThresholdRowAntialiased(row, upper, upper + mapColumns, width);
            } else {
                ThresholdRow(row, storage.map + static_cast<size_t>(i) * mapColumns, width);
            }
        }
    }
    return true;
}

int RenderPlaneCount(int32_t planes) {
    if (planes < 0) return 0;
    return planes < kMaxRenderPlanes ? static_cast<int>(planes)
                                     : static_cast<int>(kMaxRenderPlanes);
}

int ThresholdedPlaneCount(int32_t thresholded, int planeCount) {
    if (thresholded < 0) return 0;
    return thresholded < planeCount ? static_cast<int>(thresholded) : planeCount;
}

// Host check points: progress, the host's abort test, then the preview's poll.
bool HostCheckPoint(void* context, int32_t done, int32_t total) {
    const FilterRecord* record = static_cast<const FilterRecord*>(context);
    if (record->progressProc) record->progressProc(done, total);
    if (record->abortProc && record->abortProc() != 0) return false;
    if (PollPreviewCancel() == 1) return false;
    return true;
}

void StoreResult(FilterGlobals* globals, int16_t code) {
    if (globals->result) *globals->result = code;
}

ToneParams PassParams(const FilterRecord* record) {
    const ToneParams* delivered = ParamsOfHandle(record->parameters);
    if (delivered) return ClampedParams(*delivered);
    ToneParams defaults;
    SetDefaultParams(&defaults);
    return defaults;
}

int ReferenceBytesPerSample(int16_t imageMode) {
    return (imageMode == plugInModeGray16 || imageMode == plugInModeRGB48 ||
            imageMode == plugInModeCMYK64 || imageMode == plugInModeDeepMultichannel ||
            imageMode == plugInModeDuotone16)
               ? 2
               : 1;
}

// The record's buffers over renderRect, pixels packed when a stride is not given.
PixelView ReferenceViewOf(const FilterGlobals* globals) {
    const FilterRecord* record = globals->filterRecord;
    const VRect& rect = globals->renderRect;
    PixelView view;
    view.bytesPerSample = ReferenceBytesPerSample(record->imageMode);
    view.planes = record->planes;
    view.thresholdedPlanes = ThresholdedPlanesOf(record);  // its own test: plane_roles_test
    const ptrdiff_t pixelBytes = static_cast<ptrdiff_t>(record->planes) * view.bytesPerSample;
    view.input = static_cast<const uint8_t*>(record->inData);
    view.inputRowBytes = record->inRowBytes;
    view.inputColumnBytes = record->inColumnBytes ? record->inColumnBytes : pixelBytes;
    view.output = static_cast<uint8_t*>(record->outData);
    view.outputRowBytes = record->outRowBytes;
    view.outputColumnBytes = record->outColumnBytes ? record->outColumnBytes : pixelBytes;
    view.rect = PixelRect{rect.top, rect.left, rect.bottom, rect.right};
    return view;
}

}  // namespace

ToneField ReferenceField(const ToneParams& clamped, double f) {
    ToneField field;
    field.antialias = clamped.antialias != 0;
    double k = 10.0 / f;
    k = k / clamped.scale;
    if (field.antialias) k = k * 0.5;
    field.step = k / (clamped.coarseness + 101);
    field.xOffset = clamped.xOffset * f;
    field.yOffset = clamped.yOffset * f;
    return field;
}

TonePassResult ReferenceTonePass(const PixelView& view, const ToneField& field,
                                 const ToneCheckPoint& checkPoint) {
    const int32_t width = PixelRectWidth(view.rect);
    const int32_t height = PixelRectHeight(view.rect);
    if (width <= 0 || height <= 0) return kTonePassFinished;

    const bool antialias = field.antialias;
    const int planeCount = RenderPlaneCount(view.planes);
    const int thresholdedPlanes = ThresholdedPlaneCount(view.thresholdedPlanes, planeCount);

    ReferenceStorage storage;
    if (!AcquireReferenceStorage(width, height, planeCount, antialias, &storage))
        return kTonePassOutOfMemory;
    ReadPlanes(view, planeCount, storage.planes);

    NoiseGrid grid;
    grid.map = storage.map;
    grid.xo = field.xOffset;
    grid.yo = field.yOffset;
    grid.step = field.step;
    grid.rows = antialias ? 2 * height : height;
    grid.rowsPerImageRow = antialias ? 2 : 1;
    grid.columns = antialias ? 2 * width : width;
    const int32_t total = (view.planes + 1) * height;

    const bool finished = FillThresholdMap(checkPoint, grid, total) &&
                          ThresholdPlanes(checkPoint, storage, thresholdedPlanes, width, height,
                                          antialias, total);
    if (finished) WritePlanes(view, planeCount, storage.planes);
    ReleaseReferenceStorage(&storage);
    return finished ? kTonePassFinished : kTonePassCancelled;
}

void ReferenceRenderTone(FilterGlobals* globals) {
    const VRect rect = globals->renderRect;
    if (rect.right - rect.left <= 0 || rect.bottom - rect.top <= 0) return;
    FilterRecord* record = globals->filterRecord;
    const double f = (gHostKind == hostAfterEffects) ? HostResolutionFactor(globals) : 1.0;
    const PixelView view = ReferenceViewOf(globals);
    const ToneCheckPoint checkPoint = {HostCheckPoint, record};
    switch (ReferenceTonePass(view, ReferenceField(PassParams(record), f), checkPoint)) {
    case kTonePassFinished: {
        const int32_t total = (static_cast<int32_t>(record->planes) + 1) *
                              (rect.bottom - rect.top);
        if (record->progressProc) record->progressProc(total + 1, total);
        break;
    }
    case kTonePassCancelled:
        StoreResult(globals, userCanceledErr);
        break;
    case kTonePassOutOfMemory:
        StoreResult(globals, memFullErr);
        break;
    }
}
