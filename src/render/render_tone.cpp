#include "render/render_tone.h"

#include <math.h>

#include "params/tone_params.h"
#include "preview_protocol/poll_preview_cancel.h"
#include "render/noise.h"
#include "render/plane_transfer.h"
#include "render/render_storage.h"

int32_t gFullWholeWidth = 0;

enum : int32_t { kCheckInterval = 200, kMaxRenderPlanes = 8 };

double HostResolutionFactor(FilterGlobals* globals) {
    const int32_t w = globals->filterRecord->wholeSize.h;
    if (gFullWholeWidth == w) return 1.0;
    // Quarter before half: a width that matches both counts as a quarter.
    if (w == ceil(gFullWholeWidth * 0.25)) return 0.25;
    if (w == ceil(gFullWholeWidth * 0.5)) return 0.5;
    gFullWholeWidth = w;
    return 1.0;
}

// Progress, then the host's abort test, then the dialog's queue. True to go on.
static bool PassCheckPoint(const FilterRecord* record, int32_t done, int32_t total) {
    if (record->progressProc) record->progressProc(done, total);
    if (record->abortProc && record->abortProc() != 0) return false;
    if (PollPreviewCancel() == 1) return false;
    return true;
}

static void StoreResult(FilterGlobals* globals, int16_t code) {
    if (globals->result) *globals->result = code;
}

// The pass's parameters, clamped into their ranges so that no divisor is zero; the
// block behind the handle keeps what was delivered.
static ToneParams PassParams(const FilterRecord* record) {
    const ToneParams* delivered = ParamsOfHandle(record->parameters);
    if (delivered) return ClampedParams(*delivered);
    ToneParams defaults;
    SetDefaultParams(&defaults);
    return defaults;
}

struct NoiseGrid {
    float* map;
    int32_t rows;
    int32_t columns;
    double step;
    double xo;
    double yo;
};

// One threshold per map entry; false when a check point cancels.
static bool FillThresholdMap(const FilterRecord* record, const NoiseGrid& grid,
                             int32_t total) {
    float* entry = grid.map;
    for (int32_t r = 0; r < grid.rows; r++) {
        if (r % kCheckInterval == 0 && !PassCheckPoint(record, r, total)) return false;
        if (r == 0) NoiseTablesReady();  // as the first evaluation would
        const float y = static_cast<float>((r + grid.yo) * grid.step);
        const NoiseRow row = NoiseRowOf(y);  // Noise2D(x, y) without redoing y per entry
        for (int32_t q = 0; q < grid.columns; q++, entry++) {
            const float x = static_cast<float>((q + grid.xo) * grid.step);
            *entry = static_cast<float>(Noise2DInRow(row, x) + 0.5);
        }
    }
    return true;
}

// One comparison: 0 when the threshold lies above the sample, else 1; a NaN
// threshold therefore counts as 1.
static inline int Covers(float threshold, float sample) {
    return threshold > sample ? 0 : 1;
}

static void ThresholdRow(float* samples, const float* thresholds, int32_t width) {
    for (int32_t c = 0; c < width; c++) {
        const float s = samples[c];
        if (s <= 0.0f) samples[c] = 0.0f;
        else if (s >= 1.0f) samples[c] = 1.0f;
        else samples[c] = static_cast<float>(Covers(thresholds[c], s));
    }
}

static void ThresholdRowAntialiased(float* samples, const float* upper, const float* lower,
                                    int32_t width) {
    for (int32_t c = 0; c < width; c++) {
        const float s = samples[c];
        if (s <= 0.0f) { samples[c] = 0.0f; continue; }
        if (s >= 1.0f) { samples[c] = 1.0f; continue; }
        const int covered = Covers(upper[2 * c], s) + Covers(upper[2 * c + 1], s) +
                            Covers(lower[2 * c], s) + Covers(lower[2 * c + 1], s);
        samples[c] = static_cast<float>(covered) * 0.25f;
    }
}

// The transparency plane of grey+alpha and RGB+alpha images keeps its values.
static bool IsTransparencyPlane(int32_t planes, int p) {
    return (planes == 2 && p == 1) || (planes == 4 && p == 3);
}

static bool ThresholdPlanes(const FilterRecord* record, const RenderStorage& storage,
                            int planeCount, int32_t width, int32_t height, bool antialias,
                            int32_t total) {
    const size_t mapColumns = static_cast<size_t>(width) * (antialias ? 2u : 1u);
    for (int p = 0; p < planeCount; p++) {
        if (IsTransparencyPlane(record->planes, p)) break;
        for (int32_t i = 0; i < height; i++) {
            if (i % kCheckInterval == 0 &&
                !PassCheckPoint(record, (p + 1) * height + i, total))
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

static int BytesPerSample(int16_t imageMode) {
    return (imageMode == plugInModeGray16 || imageMode == plugInModeRGB48) ? 2 : 1;
}

static int RenderPlaneCount(int16_t planes) {
    if (planes < 0) return 0;
    return planes < kMaxRenderPlanes ? static_cast<int>(planes) : static_cast<int>(kMaxRenderPlanes);
}

void RenderTone(FilterGlobals* globals) {
    const Rect rect = globals->renderRect;
    const int32_t width = static_cast<int32_t>(rect.right) - rect.left;
    const int32_t height = static_cast<int32_t>(rect.bottom) - rect.top;
    if (width <= 0 || height <= 0) return;

    FilterRecord* record = globals->filterRecord;
    const double f = (gHostKind == hostAfterEffects) ? HostResolutionFactor(globals) : 1.0;
    const ToneParams params = PassParams(record);
    const bool antialias = params.antialias != 0;
    const int bytesPerSample = BytesPerSample(record->imageMode);
    const int planeCount = RenderPlaneCount(record->planes);

    RenderStorage storage;
    if (!AcquireRenderStorage(width, height, planeCount, antialias, &storage)) {
        StoreResult(globals, memFullErr);
        return;
    }
    ReadPlanes(globals, bytesPerSample, planeCount, storage.planes);

    double k = 10.0 / f;
    k = k / params.scale;
    NoiseGrid grid;
    grid.map = storage.map;
    grid.xo = params.xOffset * f;
    grid.yo = params.yOffset * f;
    // planes is an int16 and height at most 2^16 - 1, so this fits in 32 bits.
    const int32_t total = (static_cast<int32_t>(record->planes) + 1) * height;
    grid.rows = height;
    grid.columns = width;
    if (antialias) {
        k = k * 0.5;
        grid.rows = 2 * height;
        grid.columns = 2 * width;
    }
    grid.step = k / (params.coarseness + 101);

    const bool finished =
        FillThresholdMap(record, grid, total) &&
        ThresholdPlanes(record, storage, planeCount, width, height, antialias, total);
    if (finished) {
        WritePlanes(globals, bytesPerSample, planeCount, storage.planes);
        if (record->progressProc) record->progressProc(total + 1, total);
    } else {
        StoreResult(globals, userCanceledErr);
    }
    ReleaseRenderStorage(&storage);
}
