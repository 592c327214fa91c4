#include "render/render_tone.h"

#include <math.h>

#include "params/tone_params.h"
#include "render/band_plan.h"
#include "render/level_transfer.h"
#include "preview_protocol/poll_preview_cancel.h"
#include "render/noise.h"
#include "render/plane_transfer.h"
#include "render/render_storage.h"

int32_t gFullWholeWidth = 0;

enum : int32_t { kCheckInterval = 200 };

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
    int32_t columns;  // map columns
    double step;
    double xo;
    double yo;
};

// Map rows first to first + count - 1, one after the other in out.
static void FillMapRows(const NoiseGrid& grid, int32_t first, int32_t count, float* out) {
    for (int32_t r = first; r < first + count; r++) {
        const float y = static_cast<float>((r + grid.yo) * grid.step);
        const NoiseRow row = NoiseRowOf(y);  // Noise2D(x, y) without redoing y per entry
        for (int32_t q = 0; q < grid.columns; q++, out++) {
            const float x = static_cast<float>((q + grid.xo) * grid.step);
            *out = static_cast<float>(Noise2DInRow(row, x) + 0.5);
        }
    }
}

// The transparency plane of grey+alpha and RGB+alpha images keeps its values.
static bool IsTransparencyPlane(int32_t planes, int p) {
    return (planes == 2 && p == 1) || (planes == 4 && p == 3);
}

// Planes 0 to the result - 1 are thresholded; the transparency plane is the last one.
static int ThresholdedPlaneCount(int16_t planes, int planeCount) {
    for (int p = 0; p < planeCount; p++)
        if (IsTransparencyPlane(planes, p)) return p;
    return planeCount;
}

struct PassLayout {
    const FilterRecord* record;
    FilterGlobals* globals;
    const BandPlan* plan;
    const RenderStorage* storage;
    NoiseGrid grid;
    SampleScale scale;
    int32_t total;
};

// The host sees two stages of check points: one every 200 map rows, then one every
// 200 rows of each thresholded plane. Keeping the whole map for the second would cost
// 4 or 16 bytes per pixel, so the first stage does all the work instead: the map rows
// of each image row, and at once the levels of that row in every plane.
static bool RunNoiseStage(const PassLayout& pass) {
    const BandPlan& plan = *pass.plan;
    float* upper = pass.storage->mapRows;
    float* lower = plan.mapRowsPerRow == 2 ? upper + plan.mapColumns : nullptr;
    const int bytesPerSample = pass.scale.bytesPerSample;
    for (int32_t i = 0; i < plan.height; i++) {
        const int32_t mapRow = i * plan.mapRowsPerRow;
        // With two map rows per image row, no check point falls on the second one.
        if (mapRow % kCheckInterval == 0 && !PassCheckPoint(pass.record, mapRow, pass.total))
            return false;
        if (i == 0) EnsureNoiseTablesBuilt();  // as the first evaluation would
        FillMapRows(pass.grid, mapRow, plan.mapRowsPerRow, upper);
        if (plan.thresholdedPlanes == 0) continue;
        ThresholdRow(InputRow(pass.globals, bytesPerSample, i), pass.scale,
                     plan.thresholdedPlanes, upper, lower, plan.width,
                     LevelRow(pass.storage->levels, i));
    }
    return true;
}

// The second stage is check points only: the levels are known, but progress still
// runs through the rows of every plane, and the host may still stop the pass here,
// before anything is written.
static bool RunThresholdStage(const PassLayout& pass) {
    const int32_t height = pass.plan->height;
    for (int p = 0; p < pass.plan->thresholdedPlanes; p++)
        for (int32_t i = 0; i < height; i += kCheckInterval)
            if (!PassCheckPoint(pass.record, (p + 1) * height + i, pass.total)) return false;
    return true;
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
    const int thresholdedPlanes = ThresholdedPlaneCount(record->planes, planeCount);

    BandPlan plan;
    RenderStorage storage;
    if (!PlanBands(width, height, thresholdedPlanes, antialias, &plan) ||
        !AcquireRenderStorage(plan, &storage)) {
        StoreResult(globals, memFullErr);
        return;
    }

    PassLayout pass;
    pass.record = record;
    pass.globals = globals;
    pass.plan = &plan;
    pass.storage = &storage;
    InitSampleScale(bytesPerSample, &pass.scale);
    double k = 10.0 / f;
    k = k / params.scale;
    pass.grid.xo = params.xOffset * f;
    pass.grid.yo = params.yOffset * f;
    // planes is an int16 and height at most 2^16 - 1, so this fits in 32 bits.
    pass.total = (static_cast<int32_t>(record->planes) + 1) * height;
    pass.grid.columns = width;
    if (antialias) {
        k = k * 0.5;
        pass.grid.columns = 2 * width;
    }
    pass.grid.step = k / (params.coarseness + 101);

    const bool finished = RunNoiseStage(pass) && RunThresholdStage(pass);
    if (finished) {
        WriteLevels(globals, pass.scale, planeCount, thresholdedPlanes, storage.levels);
        if (record->progressProc) record->progressProc(pass.total + 1, pass.total);
    } else {
        StoreResult(globals, userCanceledErr);
    }
    ReleaseRenderStorage(&storage);
}
