// Speed of the noise and of the render pass, as ratios measured in one run (the
// machine is shared: each figure is the best of several repetitions). Built natively
// and into both Windows widths, where scripts/bench.sh runs it under Wine. Prints a
// table; asserts nothing.
//
// Per map entry: Noise2D called for every point, then the row kernels (scalar, SSE2,
// AVX2) with the row's cell terms worked out per row, all on one thread. Per pass over
// RGB pictures: the reference pass, the pass on the host's thread alone, and the pass
// on every processor the process may use; then the passes of the dialog's later
// previews, fresh against through a kept workspace, at 12 and 48 megapixels. Before
// them, what a pass's helper threads cost the caller at their start and at their end.
#include <stdio.h>
#include <stdlib.h>
#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include <algorithm>
#include <atomic>
#include <chrono>
#include <vector>

#include "engine/noise.h"
#include "engine/noise_row_kernel.h"
#include "engine/pass_members.h"
#include "engine/tone_pass.h"
#include "engine/tone_workspace.h"
#include "engine/work_crew.h"
#include "reference_render_tone.h"
#include "test_picture.h"

namespace {

double Now() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

volatile float gSink;

// A map row as a pass lays it out: coarseness -60, scale 2, antialiased.
struct NoiseRun {
    int32_t columns = 8000;
    int32_t rows = 200;
    double step = 10.0 / 2 * 0.5 / 41;
};

double Noise2DNanoseconds(const NoiseRun& run) {
    const double start = Now();
    float sum = 0;
    for (int32_t r = 0; r < run.rows; r++) {
        const float y = static_cast<float>(r * run.step);
        for (int32_t q = 0; q < run.columns; q++)
            sum += static_cast<float>(Noise2D(static_cast<float>(q * run.step), y) + 0.5);
    }
    gSink = sum;
    return 1e9 * (Now() - start) / (double(run.rows) * run.columns);
}

double KernelNanoseconds(const NoiseRun& run, NoiseKernel kernel) {
    std::vector<uint8_t> block(NoiseColumnsBytes(run.columns));
    NoiseColumns columns;
    SetUpNoiseColumns(block.data(), run.columns, &columns);
    for (int32_t q = 0; q < run.columns; q++)
        SetNoiseColumn(&columns, q, static_cast<float>(q * run.step));
    FinishNoiseColumns(&columns);
    std::vector<NoiseRowCells> cells(1);
    std::vector<float> out(run.columns);
    const double start = Now();
    for (int32_t r = 0; r < run.rows; r++) {
        PrepareNoiseRowCells(gNoiseTables, columns, static_cast<float>(r * run.step),
                             cells.data());
        FillNoiseRow(kernel, cells[0], columns, 0, run.columns, out.data());
        gSink = out[r];
    }
    return 1e9 * (Now() - start) / (double(run.rows) * run.columns);
}

template <typename F>
double Best(int repeats, F f) {
    double best = 1e30;
    for (int i = 0; i < repeats; i++) {
        const double t = f();
        if (t < best) best = t;
    }
    return best;
}

void NoiseTable() {
    (void)Noise2D(0.0f, 0.0f);
    const NoiseRun run;
    const double plain = Best(5, [&] { return Noise2DNanoseconds(run); });
    printf("noise per map entry, one thread (8000-column rows)\n");
    printf("  %-28s %7.2f ns  1.00x\n", "Noise2D per point", plain);
    const char* names[] = {"row kernel, scalar", "row kernel, SSE2", "row kernel, AVX2",
                           "row kernel, AVX-512"};
    for (int k = kNoiseKernelScalar; k <= kNoiseKernelAvx512; k++) {
        if (!NoiseKernelAvailable(static_cast<NoiseKernel>(k))) {
            printf("  %-28s not on this processor\n", names[k]);
            continue;
        }
        const double ns = Best(5, [&] { return KernelNanoseconds(run, NoiseKernel(k)); });
        printf("  %-28s %7.2f ns  %5.2fx\n", names[k], ns, plain / ns);
    }
}

// Seconds of one pass (the reference pass when options is null), or a negative value
// when the pass failed.
double PassSeconds(const PixelView& view, const ToneField& field,
                   const TonePassOptions* options) {
    const ToneCheckPoint none = {nullptr, nullptr};
    const double start = Now();
    const TonePassResult result = options ? RunTonePass(view, field, none, *options)
                                          : ReferenceTonePass(view, field, none);
    const double t = Now() - start;
    return result == kTonePassFinished ? t : -1.0;
}

void PassRow(int32_t columns, int32_t rows, int16_t antialias, int repeats) {
    TestPicture picture = MakeTestPicture({rows, columns, 3, 1});
    FillInput(&picture,
              [](int r, int c, int p) { return uint32_t((r * 7 + c * 3 + p * 85) & 255); });
    const PixelView view = WholeViewOf(&picture);
    const ToneField field = ReferenceField({-60, 2, 0, 0, antialias}, 1.0);
    const double reference = Best(repeats > 1 ? 2 : 1, [&] {
        const double t = PassSeconds(view, field, nullptr);
        return t < 0 ? 1e30 : t;
    });
    TonePassOptions oneThread = DefaultTonePassOptions();
    oneThread.members.maxMembers = 1;
    const double alone = Best(repeats, [&] { return PassSeconds(view, field, &oneThread); });
    const TonePassOptions everyThread = DefaultTonePassOptions();
    const double all = Best(repeats, [&] { return PassSeconds(view, field, &everyThread); });
    char label[64];
    snprintf(label, sizeof label, "%dx%d RGB%s", columns, rows, antialias ? " AA" : "");
    if (reference >= 1e29) {
        printf("  %-20s  reference out of memory  one thread %8.1f ms  all %8.1f ms (%.1fx)\n",
               label, 1e3 * alone, 1e3 * all, alone / all);
    } else {
        printf(
            "  %-20s  reference %8.1f ms  one thread %8.1f ms (%5.1fx)  all %8.1f ms "
            "(%5.1fx)\n",
            label, 1e3 * reference, 1e3 * alone, reference / alone, 1e3 * all, reference / all);
    }
}

double Median(std::vector<double> times) {
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

// The passes of the dialog's previews after its first: through one kept workspace,
// against fresh passes (storage taken and touched, helpers started and joined each
// time). Medians, fresh and kept runs alternating.
void WorkspaceRow(int32_t columns, int32_t rows, int16_t antialias, int repeats) {
    TestPicture picture = MakeTestPicture({rows, columns, 3, 1});
    FillInput(&picture,
              [](int r, int c, int p) { return uint32_t((r * 7 + c * 3 + p * 85) & 255); });
    const PixelView view = WholeViewOf(&picture);
    const ToneField field = ReferenceField({-60, 2, 0, 0, antialias}, 1.0);
    ToneWorkspace workspace;
    OpenToneWorkspace(&workspace);
    TonePassOptions kept = DefaultTonePassOptions();
    kept.workspace = &workspace;
    const TonePassOptions fresh = DefaultTonePassOptions();
    PassSeconds(view, field, &kept);  // the first preview fills the workspace
    std::vector<double> freshTimes, keptTimes;
    for (int i = 0; i < repeats; i++) {
        freshTimes.push_back(PassSeconds(view, field, &fresh));
        keptTimes.push_back(PassSeconds(view, field, &kept));
    }
    ReleaseToneWorkspace(&workspace);
    const double f = Median(freshTimes), k = Median(keptTimes);
    printf("  %dx%d RGB%s  fresh pass %8.1f ms  through a workspace %8.1f ms (%4.2fx)\n",
           columns, rows, antialias ? " AA" : "   ", 1e3 * f, 1e3 * k, f / k);
}

// Rounds of nothing, one after the other until every member has come to one: a
// helper that comes alive during a round takes part in the next.
struct Arrivals {
    std::atomic<int> arrived{0};
    std::atomic<bool> came[64] = {};
};

void Arrive(void* context, int32_t member) {
    Arrivals* arrivals = static_cast<Arrivals*>(context);
    if (!arrivals->came[member].exchange(true)) arrivals->arrived++;
}

void NoWork(void*, int32_t) {}

// A crew's life as a pass sees it: how long StartWorkCrew holds the caller's thread;
// how long from the start until every helper has come to a round; and how long the
// caller waits at the end, from the start of a last round of nothing to the return of
// StopWorkCrew.
void CrewLife(int32_t helpers) {
    Arrivals arrivals;
    const double start = Now();
    WorkCrew crew;
    StartWorkCrew(helpers, &crew);
    const double held = Now() - start;
    // A helper whose start the system refused never comes: two seconds at most.
    while (arrivals.arrived.load() < helpers + 1 && Now() - start < 2.0)
        RunOnCrew(&crew, Arrive, &arrivals);
    const double allWorking = Now() - start;
    const double lastRound = Now();
    RunFinalRoundOnCrew(&crew, NoWork, nullptr);
    StopWorkCrew(&crew);
    printf(
        "a pass's %d threads: caller held %.2f ms, all working after %.2f ms, last round and "
        "join %.2f ms\n",
        helpers + 1, 1e3 * held, 1e3 * allWorking, 1e3 * (Now() - lastRound));
}

// A pass takes its level store afresh and gives it back at its end. Under Windows the
// heap hands blocks of this size straight to the system and back, so every pass faults
// its pages in again; glibc would keep them after the first free and make the native
// passes look cheaper than any run of the module is. A fixed threshold keeps glibc
// mapping them afresh too.
void TakeLargeBlocksFromTheSystem() {
#if defined(__GLIBC__)
    mallopt(M_MMAP_THRESHOLD, 128 * 1024);
#endif
}

}  // namespace

int main(int argc, char** argv) {
    TakeLargeBlocksFromTheSystem();
    const bool quick = argc > 1 && argv[1][0] == 'q';
    setvbuf(stdout, nullptr, _IONBF, 0);  // each line as it is measured
    printf("%d usable processors; best noise kernel %d (0 scalar, 1 SSE2, 2 AVX2, 3 AVX-512)\n",
           UsableProcessorCount(), BestNoiseKernel());
    NoiseTable();
    for (int i = 0; i < 3; i++) CrewLife(UsableProcessorCount() - 1);
    printf("render pass (coarseness -60, scale 2), times and speed-ups over the reference\n");
    for (int16_t aa : {0, 1}) {
        PassRow(512, 512, aa, 10);
        PassRow(4000, 3000, aa, 3);
        if (!quick) PassRow(8000, 6000, aa, 2);
    }
    printf("preview passes (medians of alternating runs), all processors the process may use\n");
    for (int16_t aa : {0, 1}) {
        WorkspaceRow(4000, 3000, aa, quick ? 3 : 9);
        if (!quick) WorkspaceRow(8000, 6000, aa, 5);
    }
    return 0;
}
