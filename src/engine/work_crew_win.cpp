#include <windows.h>

#include "engine/crew_tree.h"
#include "engine/work_crew.h"
#include "memory/block_heap.h"

// A creation holds its creator for about a quarter of a millisecond under Wine: the
// caller starts one helper and goes to work.
enum : int32_t { kMaxHelpers = kMaxCrewHelpers, kCallerStarts = 1 };

// A round costs the caller two calls into the kernel (under Wine, trips to its
// server) and each helper one, whatever the number of helpers: the caller releases
// one count of the go semaphore per helper, and the helper that ends the round's last
// task run sets the done event. A quick helper may take two counts of one round; it
// then runs the task twice (the second run finds nothing left to take) and a slower
// one waits for the next round, so a round always ends after exactly as many runs as
// counts were released. While the helpers are still starting one another the caller
// releases one count per helper asked for: a helper whose start failed leaves its
// count to one that exists (the one that tried to start it, at least), so no round
// waits for it. A final round releases one count per helper that exists, and each
// ends after its run, taking no second count. A round ending the helpers above a
// number ends each of those after its one run; the helpers kept take what counts are
// left, and later rounds release counts only for the helpers that have not ended.
struct CrewState;
struct HelperStart {
    CrewState* crew;
    int32_t member;
};

struct CrewState {
    HANDLE threads[kMaxHelpers];  // helper m's at m - 1; null when its start failed
    HelperStart starts[kMaxHelpers];
    HANDLE go;
    HANDLE done;
    HANDLE started;  // set once every start has succeeded or failed
    CrewTask task;
    void* context;
    int32_t asked;
    int32_t roots;            // the helpers the caller starts itself
    volatile LONG unsettled;  // helpers whose own starts are not all made or given up
    volatile LONG runsLeft;
    volatile LONG quit;
    volatile LONG finalRound;
    volatile LONG endAbove;  // of this round: helpers above it end after their run; 0 none
    volatile LONG left;      // helpers that ended that way
    bool counted;            // the caller's: helperCount is exact
    bool ended;              // the caller's: a final round has run
};

typedef BOOL(WINAPI* GroupAffinityFn)(HANDLE, PUSHORT, PUSHORT);
typedef DWORD(WINAPI* ActiveProcessorsFn)(WORD);

// Looked up rather than imported: older systems have no processor groups.
static void (*KernelFunction(const char* name))(void) {
    HMODULE kernel = GetModuleHandleA("kernel32.dll");
    return kernel ? reinterpret_cast<void (*)(void)>(GetProcAddress(kernel, name)) : nullptr;
}

// The processors of every group the process spans, when it spans more than one (its
// affinity within each is then per thread, so the groups' processors count); else 0.
static int32_t ProcessorsOfSeveralGroups(void) {
    const GroupAffinityFn groupsOf = reinterpret_cast<GroupAffinityFn>(
        KernelFunction("GetProcessGroupAffinity"));
    const ActiveProcessorsFn active = reinterpret_cast<ActiveProcessorsFn>(
        KernelFunction("GetActiveProcessorCount"));
    if (!groupsOf || !active) return 0;
    USHORT groups[64];
    USHORT count = 64;
    if (!groupsOf(GetCurrentProcess(), &count, groups) || count < 2) return 0;
    int32_t processors = 0;
    for (USHORT g = 0; g < count; g++) processors += static_cast<int32_t>(active(groups[g]));
    return processors;
}

int32_t UsableProcessorCount(void) {
    const int32_t spanned = ProcessorsOfSeveralGroups();
    if (spanned > 0) return spanned;
    DWORD_PTR process = 0, system = 0;
    if (GetProcessAffinityMask(GetCurrentProcess(), &process, &system) && process != 0) {
        int32_t n = 0;
        for (; process != 0; process &= process - 1) n++;
        return n;
    }
    SYSTEM_INFO info;
    GetSystemInfo(&info);
    return info.dwNumberOfProcessors > 0 ? static_cast<int32_t>(info.dwNumberOfProcessors) : 1;
}

// The thread's first frame may be aligned to 4 bytes only on i686; the vector code
// below it expects 16.
#if defined(__i386__)
#define KESTRANE_ALIGN_STACK __attribute__((force_align_arg_pointer))
#else
#define KESTRANE_ALIGN_STACK
#endif

// Members whose starts are now all made or given up; the last sets the started event.
static void Settle(CrewState* crew, int32_t members) {
    if (InterlockedExchangeAdd(&crew->unsettled, -members) == members) SetEvent(crew->started);
}

static DWORD WINAPI HelperMain(LPVOID parameter);

// A crew being stopped starts no more helpers.
static void StartHelper(CrewState* crew, int32_t member) {
    HANDLE thread = nullptr;
    if (!HelperStartRefused(member) && !crew->quit) {
        crew->starts[member - 1] = HelperStart{crew, member};
        thread = CreateThread(nullptr, 256 * 1024, HelperMain, &crew->starts[member - 1],
                              STACK_SIZE_PARAM_IS_A_RESERVATION, nullptr);
    }
    crew->threads[member - 1] = thread;
    if (!thread) Settle(crew, HelpersBelow(member, crew->asked, crew->roots));
}

static void StartHelpersOf(CrewState* crew, int32_t member) {
    const int32_t first = FirstHelperStartedBy(member, crew->roots);
    for (int32_t m = first; m < first + kCrewFanOut && m <= crew->asked; m++)
        StartHelper(crew, m);
    Settle(crew, 1);
}

KESTRANE_ALIGN_STACK static DWORD WINAPI HelperMain(LPVOID parameter) {
    const HelperStart* start = static_cast<const HelperStart*>(parameter);
    CrewState* crew = start->crew;
    const int32_t member = start->member;
    StartHelpersOf(crew, member);
    for (;;) {
        WaitForSingleObject(crew->go, INFINITE);
        if (crew->quit) return 0;
        // Read before the run: the caller may set it for the next round once this
        // one has ended.
        const bool last = crew->finalRound != 0;
        crew->task(crew->context, member);
        // Still this round's: the caller sets the next round's only after this run ends it.
        const bool leaves = crew->endAbove > 0 && member > crew->endAbove;
        if (leaves) InterlockedIncrement(&crew->left);
        if (InterlockedDecrement(&crew->runsLeft) == 0) SetEvent(crew->done);
        if (last || leaves) return 0;
    }
}

bool StartWorkCrew(int32_t helpers, WorkCrew* crew) {
    crew->helperCount = 0;
    crew->state = nullptr;
    if (helpers <= 0) return true;  // the caller alone: nothing to start
    crew->state = AllocateBlock(sizeof(CrewState));
    if (!crew->state) return false;
    CrewState* state = static_cast<CrewState*>(crew->state);
    ZeroMemory(state, sizeof *state);
    state->counted = true;
    if (helpers > kMaxHelpers) helpers = kMaxHelpers;
    state->go = CreateSemaphoreA(nullptr, 0, kMaxHelpers, nullptr);
    state->done = CreateEventA(nullptr, FALSE, FALSE, nullptr);
    state->started = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    if (!state->go || !state->done || !state->started) return true;  // no helpers
    state->asked = helpers;
    state->roots = CrewRoots(helpers, kCallerStarts);
    state->unsettled = helpers;
    bool any = false;
    for (int32_t m = 1; m <= state->roots; m++) {
        StartHelper(state, m);
        any = any || state->threads[m - 1];
    }
    if (!any) return true;  // no helpers; the pass still runs
    state->counted = false;
    crew->helperCount = helpers;  // until they have started
    return true;
}

int32_t AwaitCrewStarted(WorkCrew* crew) {
    CrewState* state = static_cast<CrewState*>(crew->state);
    if (!state || state->counted) return crew->helperCount;
    if (InterlockedCompareExchange(&state->unsettled, 0, 0) != 0)
        WaitForSingleObject(state->started, INFINITE);
    int32_t helpers = 0;
    for (int32_t k = 0; k < state->asked; k++) helpers += state->threads[k] != nullptr;
    crew->helperCount = helpers;
    state->counted = true;
    return helpers;
}

// The exact count when the starts are over already, without waiting for them.
static void CountIfStarted(WorkCrew* crew) {
    CrewState* state = static_cast<CrewState*>(crew->state);
    if (!state->counted && InterlockedCompareExchange(&state->unsettled, 0, 0) == 0)
        AwaitCrewStarted(crew);
}

// Helpers above keep may end early only if one that stays can take the counts of the
// helpers whose starts failed: helper 1, started by the caller, or an exact count.
static int32_t EndAboveFor(const CrewState* state, int32_t keep) {
    if (keep < 1) return 0;
    return state->counted || state->threads[0] ? keep : 0;
}

static void RunRound(WorkCrew* crew, CrewTask task, void* context, bool final,
                     int32_t endAbove) {
    CrewState* state = static_cast<CrewState*>(crew->state);
    if (!state || state->ended || crew->helperCount == 0) {
        task(context, 0);
        return;
    }
    // Every helper of a final round takes exactly one count: it needs the exact number.
    if (final) {
        AwaitCrewStarted(crew);
    } else {
        CountIfStarted(crew);
    }
    const int32_t runs = crew->helperCount - state->left;
    state->task = task;
    state->context = context;
    state->runsLeft = runs;
    state->finalRound = final;
    state->endAbove = final ? 0 : EndAboveFor(state, endAbove);
    state->ended = final;
    if (runs > 0) ReleaseSemaphore(state->go, runs, nullptr);
    task(context, 0);
    if (runs > 0) WaitForSingleObject(state->done, INFINITE);
}

void RunOnCrew(WorkCrew* crew, CrewTask task, void* context) {
    RunRound(crew, task, context, false, 0);
}

// Under Wine each exit waits for the others': spread over the pass, not at its end.
void RunOnCrewEndingAbove(WorkCrew* crew, CrewTask task, void* context, int32_t keep) {
    RunRound(crew, task, context, false, keep);
}

void RunFinalRoundOnCrew(WorkCrew* crew, CrewTask task, void* context) {
    RunRound(crew, task, context, true, 0);
}

// One wait for them all: after a final round they are ending already.
static void JoinHelpers(CrewState* state) {
    HANDLE threads[kMaxHelpers];
    DWORD count = 0;
    for (int32_t k = 0; k < state->asked; k++)
        if (state->threads[k]) threads[count++] = state->threads[k];
    if (count == 0) return;
    WaitForMultipleObjects(count, threads, TRUE, INFINITE);
    for (DWORD k = 0; k < count; k++) CloseHandle(threads[k]);
}

void StopWorkCrew(WorkCrew* crew) {
    CrewState* state = static_cast<CrewState*>(crew->state);
    if (!state) return;
    InterlockedExchange(&state->quit, 1);
    // A helper still starting others gives them up and ends too: one count each, none
    // can take a second. After a final round every helper has ended or is ending.
    const int32_t helpers = AwaitCrewStarted(crew);
    if (!state->ended && helpers > state->left)
        ReleaseSemaphore(state->go, helpers - state->left, nullptr);
    JoinHelpers(state);
    if (state->go) CloseHandle(state->go);
    if (state->done) CloseHandle(state->done);
    if (state->started) CloseHandle(state->started);
    ReleaseBlock(state);
    crew->state = nullptr;
    crew->helperCount = 0;
}
