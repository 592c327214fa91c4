#include "render/render_tone.h"

#include <math.h>
#if defined(__SSE__)
#include <xmmintrin.h>
#endif

#include "params/tone_params.h"
#include "preview_protocol/poll_preview_cancel.h"
#include "render/band_plan.h"
#include "render/level_transfer.h"
#include "render/noise.h"
#include "render/pass_members.h"
#include "render/plane_transfer.h"
#include "render/render_storage.h"
#include "render/work_crew.h"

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

// Every map row samples the field at the same x coordinates.
static void SetUpColumns(const NoiseGrid& grid, NoiseColumns* columns) {
    for (int32_t q = 0; q < grid.columns; q++)
        SetNoiseColumn(columns, q, static_cast<float>((q + grid.xo) * grid.step));
    FinishNoiseColumns(columns);
}

// Map rows first to first + count - 1, one after the other in out: each entry is
// Noise2D(x, y) + 0.5 in single precision, bit for bit.
static void FillMapRows(const NoiseGrid& grid, const NoiseColumns& columns, NoiseKernel kernel,
                        NoiseRowCells* cells, int32_t first, int32_t count, float* out) {
    for (int32_t r = first; r < first + count; r++, out += grid.columns) {
        const float y = static_cast<float>((r + grid.yo) * grid.step);
        PrepareNoiseRowCells(columns, y, cells);
        FillNoiseRow(kernel, *cells, columns, 0, grid.columns, out);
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
    NoiseKernel kernel;
    SampleScale scale;
    int32_t total;
    int planeCount;
    WorkCrew crew;
    uint32_t floatControl;  // the host thread's, for every helper
};

// The host's thread may run with its own rounding or denormal modes; every helper
// computes under the same ones, so that no row depends on which thread took it.
static uint32_t FloatControlOfThisThread(void) {
#if defined(__SSE__)
    return _mm_getcsr();
#else
    return 0;
#endif
}

static void AdoptFloatControl(uint32_t control) {
#if defined(__SSE__)
    if (_mm_getcsr() != control) _mm_setcsr(control);
#else
    (void)control;
#endif
}

// Rows first to end - 1, taken one at a time (or a few) by whichever member is free.
struct RowRound {
    const PassLayout* pass;
    int32_t end;
    int32_t next;     // the next row nobody has taken; shared by the members
    int32_t stopped;  // set by the host's thread when a check point cancels
    bool cancelled;
};

static inline int32_t TakeRows(RowRound* round, int32_t rows) {
    return __atomic_fetch_add(&round->next, rows, __ATOMIC_RELAXED);
}

// The map rows of image row i, and at once the levels of that row in every plane.
static void NoiseAndThresholdRow(const PassLayout& pass, const MemberScratch& scratch,
                                 int32_t i) {
    const BandPlan& plan = *pass.plan;
    float* upper = scratch.mapRows;
    float* lower = plan.mapRowsPerRow == 2 ? upper + plan.mapColumns : nullptr;
    FillMapRows(pass.grid, pass.storage->columns, pass.kernel, scratch.cells,
                i * plan.mapRowsPerRow, plan.mapRowsPerRow, upper);
    if (plan.thresholdedPlanes == 0) return;
    ThresholdRow(InputRow(pass.globals, pass.scale.bytesPerSample, i), pass.scale,
                 plan.thresholdedPlanes, upper, lower, plan.width,
                 LevelRow(pass.storage->levels, i));
}

// A helper takes rows until none is left or the pass is cancelled, running ahead of
// the host's check points: what it computes stays in the levels until the write-back.
static void HelperRows(RowRound* round, int32_t member) {
    const PassLayout& pass = *round->pass;
    AdoptFloatControl(pass.floatControl);
    const MemberScratch& scratch = pass.storage->members[member];
    while (!__atomic_load_n(&round->stopped, __ATOMIC_RELAXED)) {
        const int32_t i = TakeRows(round, 1);
        if (i >= round->end) return;
        NoiseAndThresholdRow(pass, scratch, i);
    }
}

// The host's thread works on the rows up to each check point, then runs it; a cancel
// stops the helpers at their next row.
static void HostRowsAndCheckPoints(RowRound* round) {
    const PassLayout& pass = *round->pass;
    const BandPlan& plan = *pass.plan;
    const MemberScratch& scratch = pass.storage->members[0];
    // With two map rows per image row, no check point falls on the second one.
    const int32_t rowsPerCheck = kCheckInterval / plan.mapRowsPerRow;
    for (int32_t checkRow = rowsPerCheck;; checkRow += rowsPerCheck) {
        const int32_t until = checkRow < plan.height ? checkRow : plan.height;
        while (__atomic_load_n(&round->next, __ATOMIC_RELAXED) < until) {
            const int32_t i = TakeRows(round, 1);
            if (i >= round->end) break;
            NoiseAndThresholdRow(pass, scratch, i);
        }
        if (checkRow >= plan.height) return;
        if (!PassCheckPoint(pass.record, checkRow * plan.mapRowsPerRow, pass.total)) {
            round->cancelled = true;
            __atomic_store_n(&round->stopped, 1, __ATOMIC_RELAXED);
            return;
        }
    }
}

static void NoiseStageMember(void* context, int32_t member) {
    RowRound* round = static_cast<RowRound*>(context);
    if (member == 0) {
        HostRowsAndCheckPoints(round);
    } else {
        HelperRows(round, member);
    }
}

// The host sees two stages of check points: one every 200 map rows, then one every
// 200 rows of each thresholded plane. Keeping the whole map for the second would cost
// 4 or 16 bytes per pixel, so the first stage does all the work instead. The host's
// thread runs every check point itself; the helpers start after the first, once the
// tables are built, and keep going through the others in one round, since a round
// that ended at every check point would cost its hand-over (a trip to the server for
// every helper under Wine) 30 times in a 12-megapixel pass.
static bool RunNoiseStage(PassLayout& pass) {
    if (!PassCheckPoint(pass.record, 0, pass.total)) return false;
    EnsureNoiseTablesBuilt();  // as the first evaluation would
    RowRound round;
    round.pass = &pass;
    round.end = pass.plan->height;
    round.next = 0;
    round.stopped = 0;
    round.cancelled = false;
    RunOnCrew(&pass.crew, NoiseStageMember, &round);
    return !round.cancelled;
}

enum : int32_t { kWriteRowsPerTake = 8 };

static void WriteRows(void* context, int32_t member) {
    RowRound* round = static_cast<RowRound*>(context);
    const PassLayout& pass = *round->pass;
    if (member != 0) AdoptFloatControl(pass.floatControl);
    for (int32_t i = TakeRows(round, kWriteRowsPerTake); i < round->end;
         i = TakeRows(round, kWriteRowsPerTake)) {
        const int32_t count = round->end - i < kWriteRowsPerTake ? round->end - i
                                                                 : kWriteRowsPerTake;
        WriteLevelRows(pass.globals, pass.scale, pass.planeCount, pass.plan->thresholdedPlanes,
                       pass.storage->levels, i, count);
    }
}

static void WriteAllRows(PassLayout& pass) {
    RowRound round;
    round.pass = &pass;
    round.next = 0;
    round.end = pass.plan->height;
    round.stopped = 0;
    round.cancelled = false;
    RunOnCrew(&pass.crew, WriteRows, &round);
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
    return planes < kMaxRenderPlanes ? static_cast<int>(planes)
                                     : static_cast<int>(kMaxRenderPlanes);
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
        !AcquireRenderStorage(plan, PassMemberCount(plan), &storage)) {
        StoreResult(globals, memFullErr);
        return;
    }
    PassLayout pass;
    if (!StartWorkCrew(storage.memberCount - 1, &pass.crew)) {
        ReleaseRenderStorage(&storage);
        StoreResult(globals, memFullErr);
        return;
    }

    pass.record = record;
    pass.globals = globals;
    pass.plan = &plan;
    pass.storage = &storage;
    pass.planeCount = planeCount;
    pass.floatControl = FloatControlOfThisThread();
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
    SetUpColumns(pass.grid, &storage.columns);
    pass.kernel = SelectedNoiseKernel();

    const bool finished = RunNoiseStage(pass) && RunThresholdStage(pass);
    if (finished) {
        WriteAllRows(pass);
        if (record->progressProc) record->progressProc(pass.total + 1, pass.total);
    } else {
        StoreResult(globals, userCanceledErr);
    }
    StopWorkCrew(&pass.crew);
    ReleaseRenderStorage(&storage);
}
