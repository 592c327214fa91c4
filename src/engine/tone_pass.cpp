#include "engine/tone_pass.h"

#include "engine/band_plan.h"
#include "engine/float_control.h"
#include "engine/level_packing.h"
#include "engine/level_transfer.h"
#include "engine/render_storage.h"
#include "engine/tone_workspace.h"
#include "engine/work_crew.h"

enum : int32_t { kCheckInterval = 200, kWriteBackHelpers = 3 };

TonePassOptions DefaultTonePassOptions(void) {
    TonePassOptions options;
    options.members = kDefaultPassMembers;
    options.kernelCeiling = kNoiseKernelAvx512;
    options.tables = nullptr;
    options.workspace = nullptr;
    return options;
}

static bool PassCheckPoint(const ToneCheckPoint& hook, int32_t done, int32_t total) {
    return !hook.goOn || hook.goOn(hook.context, done, total);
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
static void FillMapRows(const NoiseGrid& grid, const NoiseTables& tables,
                        const NoiseColumns& columns, NoiseKernel kernel, NoiseRowCells* cells,
                        int32_t first, int32_t count, float* out) {
    for (int32_t r = first; r < first + count; r++, out += grid.columns) {
        const float y = static_cast<float>((r + grid.yo) * grid.step);
        PrepareNoiseRowCells(tables, columns, y, cells);
        FillNoiseRow(kernel, *cells, columns, 0, grid.columns, out);
    }
}

struct PassLayout {
    const PixelView* view;
    ToneCheckPoint checkPoint;
    const NoiseTables* tables;
    const BandPlan* plan;
    const RenderStorage* storage;
    NoiseGrid grid;
    NoiseKernel kernel;
    SampleScale scale;
    int32_t total;
    int planeCount;
    int32_t memberCount;  // of this pass; a workspace's crew may have more helpers
    WorkCrew* crew;
    bool crewEndsWithPass;  // the pass's own helpers: they end after the write-back
    uint32_t floatControl;  // the host thread's, for every helper
};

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
    FillMapRows(pass.grid, *pass.tables, pass.storage->columns, pass.kernel, scratch.cells,
                i * plan.mapRowsPerRow, plan.mapRowsPerRow, upper);
    if (plan.thresholdedPlanes == 0) return;
    ThresholdRowPacked(InputRow(*pass.view, i), pass.scale, plan.thresholdedPlanes, upper, lower,
                       plan.width, plan.levelCode, LevelRow(pass.storage->levels, i));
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
        // Progress counts image rows, as the threshold stage does, so that it only grows
        // when two map rows make one image row.
        if (!PassCheckPoint(pass.checkPoint, checkRow, pass.total)) {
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
    } else if (member < round->pass->memberCount) {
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
    if (!PassCheckPoint(pass.checkPoint, 0, pass.total)) return false;
    if (!pass.tables) {
        EnsureNoiseTablesBuilt();  // as the first evaluation would
        pass.tables = &gNoiseTables;
    }
    RowRound round;
    round.pass = &pass;
    round.end = pass.plan->height;
    round.next = 0;
    round.stopped = 0;
    round.cancelled = false;
    // The pass's own helpers but a few end as the rows run out: the write-back, short and
    // bound by memory, needs few, and their exits then overlap the check points and the
    // write-back instead of all coming after it. A workspace keeps every helper.
    if (pass.crewEndsWithPass) {
        RunOnCrewEndingAbove(pass.crew, NoiseStageMember, &round, kWriteBackHelpers);
    } else {
        RunOnCrew(pass.crew, NoiseStageMember, &round);
    }
    return !round.cancelled;
}

enum : int32_t { kWriteRowsPerTake = 8 };

static void WriteRows(void* context, int32_t member) {
    RowRound* round = static_cast<RowRound*>(context);
    const PassLayout& pass = *round->pass;
    if (member >= pass.memberCount) return;
    if (member != 0) AdoptFloatControl(pass.floatControl);
    for (int32_t i = TakeRows(round, kWriteRowsPerTake); i < round->end;
         i = TakeRows(round, kWriteRowsPerTake)) {
        const int32_t count = round->end - i < kWriteRowsPerTake ? round->end - i
                                                                 : kWriteRowsPerTake;
        WriteLevelRows(*pass.view, pass.scale, pass.planeCount, pass.plan->thresholdedPlanes,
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
    // The pass's own helpers end as they finish their rows, while the others still write
    // and while the caller releases the storage; a workspace keeps its helpers.
    if (pass.crewEndsWithPass) {
        RunFinalRoundOnCrew(pass.crew, WriteRows, &round);
    } else {
        RunOnCrew(pass.crew, WriteRows, &round);
    }
}

// The second stage is check points only: the levels are known, but progress still
// runs through the rows of every plane, and the host may still stop the pass here,
// before anything is written.
static bool RunThresholdStage(const PassLayout& pass) {
    const int32_t height = pass.plan->height;
    for (int p = 0; p < pass.plan->thresholdedPlanes; p++)
        for (int32_t i = 0; i < height; i += kCheckInterval)
            if (!PassCheckPoint(pass.checkPoint, (p + 1) * height + i, pass.total)) return false;
    return true;
}

static int RenderPlaneCount(int32_t planes) {
    if (planes < 0) return 0;
    return planes < kMaxRenderPlanes ? static_cast<int>(planes)
                                     : static_cast<int>(kMaxRenderPlanes);
}

// The check points count the work in 32 bits, as the host's progress does: planes + 1
// rows of every image row. A host's plane count is 16-bit, the height up to
// kMaxPassSide, so only an absurd plane count on a tall rectangle cannot be counted.
static bool ProgressTotalFits(int32_t planes, int32_t height) {
    const int64_t total = (static_cast<int64_t>(planes) + 1) * height;
    return total <= INT32_MAX && total >= INT32_MIN;
}

static int ThresholdedPlaneCount(const PixelView& view, int planeCount) {
    if (view.thresholdedPlanes < 0) return 0;
    return view.thresholdedPlanes < planeCount ? static_cast<int>(view.thresholdedPlanes)
                                               : planeCount;
}

// The pass's own storage and helpers, taken for it alone.
struct OwnResources {
    RenderStorage storage;
    WorkCrew crew;
};

static bool TakeOwnResources(const BandPlan& plan, int32_t members, OwnResources* own) {
    if (!AcquireRenderStorage(plan, members, &own->storage)) return false;
    if (StartWorkCrew(members - 1, &own->crew)) return true;
    ReleaseRenderStorage(&own->storage);
    return false;
}

// The storage first: no helper touches it once a round has ended, and the helpers of a
// finished pass are ending meanwhile.
static void FreeOwnResources(OwnResources* own) {
    ReleaseRenderStorage(&own->storage);
    StopWorkCrew(&own->crew);
}

static TonePassResult RunWithStorage(const PixelView& view, const ToneField& field,
                                     const ToneCheckPoint& checkPoint,
                                     const TonePassOptions& options, const BandPlan& plan,
                                     int32_t members, RenderStorage* storage, WorkCrew* crew) {
    const int planeCount = RenderPlaneCount(view.planes);
    PassLayout pass;
    pass.crew = crew;
    pass.crewEndsWithPass = !options.workspace;
    pass.memberCount = members;
    pass.view = &view;
    pass.checkPoint = checkPoint;
    pass.tables = options.tables;
    pass.plan = &plan;
    pass.storage = storage;
    pass.planeCount = planeCount;
    pass.floatControl = FloatControlOfThisThread();
    pass.grid.xo = field.xOffset;
    pass.grid.yo = field.yOffset;
    pass.grid.step = field.step;
    pass.grid.columns = static_cast<int32_t>(plan.mapColumns);
    pass.total = (view.planes + 1) * plan.height;  // ProgressTotalFits has checked it
    SetUpColumns(pass.grid, &storage->columns);
    pass.kernel = SelectedNoiseKernel(options.kernelCeiling);
    InitSampleScale(view.bytesPerSample, pass.kernel, &pass.scale);

    const bool finished = RunNoiseStage(pass) && RunThresholdStage(pass);
    if (finished) WriteAllRows(pass);
    return finished ? kTonePassFinished : kTonePassCancelled;
}

TonePassResult RunTonePass(const PixelView& view, const ToneField& field,
                           const ToneCheckPoint& checkPoint, const TonePassOptions& options) {
    const int32_t width = PixelRectWidth(view.rect);
    const int32_t height = PixelRectHeight(view.rect);
    if (width <= 0 || height <= 0) return kTonePassFinished;

    const int thresholdedPlanes = ThresholdedPlaneCount(view, RenderPlaneCount(view.planes));
    BandPlan plan;
    if (!PlanBands(width, height, thresholdedPlanes, field.antialias, &plan) ||
        !ProgressTotalFits(view.planes, height))
        return kTonePassOutOfMemory;
    const int32_t members = PassMemberCount(plan, options.members);

    ToneWorkspace* workspace = options.workspace;
    if (workspace) {
        PlanLevelCode(kLevelsInBytes, &plan);
        if (!FitWorkspaceStorage(plan, members, workspace) ||
            !FitWorkspaceCrew(members - 1, workspace))
            return kTonePassOutOfMemory;
        return RunWithStorage(view, field, checkPoint, options, plan, members,
                              &workspace->storage, &workspace->crew);
    }
    OwnResources own;
    if (!TakeOwnResources(plan, members, &own)) return kTonePassOutOfMemory;
    const TonePassResult result = RunWithStorage(view, field, checkPoint, options, plan, members,
                                                 &own.storage, &own.crew);
    FreeOwnResources(&own);
    return result;
}
