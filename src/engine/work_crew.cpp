#include "engine/work_crew.h"

#include <string.h>

#include "engine/crew_threads.h"
#include "engine/crew_tree.h"
#include "memory/block_heap.h"

enum : int32_t { kMaxHelpers = kMaxCrewHelpers };

// A round costs the caller two calls into the kernel (under Wine, trips to its
// server) and each helper one, whatever the number of helpers: the caller releases
// one count of the go semaphore per helper, and the helper that ends the round's last
// task run sets the done signal. A quick helper may take two counts of one round; it
// then runs the task twice (the second run finds nothing left to take) and a slower
// one waits for the next round, so a round always ends after exactly as many runs as
// counts were released. While the helpers are still starting one another the caller
// releases one count per helper asked for: a helper whose start failed leaves its
// count to one that exists (the one that tried to start it, at least), so no round
// waits for it. A final round releases one count per helper that exists, and each
// ends after its run, taking no second count. A round ending the helpers above a
// number ends each of those after its one run; the helpers kept take what counts are
// left, and later rounds release counts only for the helpers that have not ended.
//
// The fields the caller sets for a round (task, context, finalRound, endAbove) are
// written before the counts are released and read by the helpers after they took one;
// those that helpers and the caller change at the same time are atomic.
struct CrewState;
struct HelperStart {
    CrewState* crew;
    int32_t member;
    CrewThreadStart thread;
};

struct CrewState {
    CrewThread threads[kMaxHelpers];  // helper m's at m - 1
    bool exists[kMaxHelpers];         // helper m's start at m - 1 succeeded
    HelperStart starts[kMaxHelpers];
    CrewSemaphore go;
    CrewSignal done;
    CrewSignal started;  // set once every start has succeeded or failed
    bool goOpen, doneOpen, startedOpen;
    CrewTask task;
    void* context;
    int32_t asked;
    int32_t roots;      // the helpers the caller starts itself
    int32_t unsettled;  // atomic: helpers whose own starts are not all made or given up
    int32_t runsLeft;   // atomic
    int32_t quit;       // atomic
    int32_t left;       // atomic: helpers that ended after a round ending those above
    bool finalRound;
    int32_t endAbove;  // of this round: helpers above it end after their run; 0 none
    bool counted;      // the caller's: helperCount is exact
    bool ended;        // the caller's: a final round has run
};

static int32_t Load(const int32_t* value) { return __atomic_load_n(value, __ATOMIC_SEQ_CST); }
static int32_t AddAndFetch(int32_t* value, int32_t change) {
    return __atomic_add_fetch(value, change, __ATOMIC_SEQ_CST);
}

// Members whose starts are now all made or given up; the last sets the started signal.
static void Settle(CrewState* crew, int32_t members) {
    if (AddAndFetch(&crew->unsettled, -members) == 0) SetCrewSignal(&crew->started);
}

static void HelperMain(void* parameter);

// A crew being stopped starts no more helpers.
static void StartHelper(CrewState* crew, int32_t member) {
    bool started = false;
    if (!HelperStartRefused(member) && !Load(&crew->quit)) {
        HelperStart* start = &crew->starts[member - 1];
        start->crew = crew;
        start->member = member;
        start->thread.main = HelperMain;
        start->thread.parameter = start;
        started = StartCrewThread(&start->thread, &crew->threads[member - 1]);
    }
    crew->exists[member - 1] = started;
    if (!started) Settle(crew, HelpersBelow(member, crew->asked, crew->roots));
}

static void StartHelpersOf(CrewState* crew, int32_t member) {
    const int32_t first = FirstHelperStartedBy(member, crew->roots);
    for (int32_t m = first; m < first + kCrewFanOut && m <= crew->asked; m++)
        StartHelper(crew, m);
    Settle(crew, 1);
}

static void HelperMain(void* parameter) {
    const HelperStart* start = static_cast<const HelperStart*>(parameter);
    CrewState* crew = start->crew;
    const int32_t member = start->member;
    StartHelpersOf(crew, member);
    for (;;) {
        WaitCrewSemaphore(&crew->go);
        if (Load(&crew->quit)) return;
        // Read before the run: the caller may set it for the next round once this
        // one has ended.
        const bool last = crew->finalRound;
        crew->task(crew->context, member);
        // Still this round's: the caller sets the next round's only after this run ends it.
        const bool leaves = crew->endAbove > 0 && member > crew->endAbove;
        if (leaves) AddAndFetch(&crew->left, 1);
        if (AddAndFetch(&crew->runsLeft, -1) == 0) SetCrewSignal(&crew->done);
        if (last || leaves) return;
    }
}

static void CloseSignals(CrewState* state) {
    if (state->goOpen) CloseCrewSemaphore(&state->go);
    if (state->doneOpen) CloseCrewSignal(&state->done);
    if (state->startedOpen) CloseCrewSignal(&state->started);
}

bool StartWorkCrew(int32_t helpers, WorkCrew* crew) {
    crew->helperCount = 0;
    crew->state = nullptr;
    if (helpers <= 0) return true;  // the caller alone: nothing to start
    crew->state = AllocateBlock(sizeof(CrewState));
    if (!crew->state) return false;
    CrewState* state = static_cast<CrewState*>(crew->state);
    memset(state, 0, sizeof *state);
    state->counted = true;
    if (helpers > kMaxHelpers) helpers = kMaxHelpers;
    state->goOpen = OpenCrewSemaphore(&state->go);
    state->doneOpen = OpenCrewSignal(&state->done);
    state->startedOpen = OpenCrewSignal(&state->started);
    if (!state->goOpen || !state->doneOpen || !state->startedOpen) return true;  // no helpers
    state->asked = helpers;
    state->roots = CrewRoots(helpers, PlatformCallerStarts());
    state->unsettled = helpers;
    bool any = false;
    for (int32_t m = 1; m <= state->roots; m++) {
        StartHelper(state, m);
        any = any || state->exists[m - 1];
    }
    if (!any) return true;  // no helpers; the pass still runs
    state->counted = false;
    crew->helperCount = helpers;  // until they have started
    return true;
}

int32_t AwaitCrewStarted(WorkCrew* crew) {
    CrewState* state = static_cast<CrewState*>(crew->state);
    if (!state || state->counted) return crew->helperCount;
    if (Load(&state->unsettled) != 0) WaitCrewSignal(&state->started);
    int32_t helpers = 0;
    for (int32_t k = 0; k < state->asked; k++) helpers += state->exists[k];
    crew->helperCount = helpers;
    state->counted = true;
    return helpers;
}

// The exact count when the starts are over already, without waiting for them.
static void CountIfStarted(WorkCrew* crew) {
    CrewState* state = static_cast<CrewState*>(crew->state);
    if (!state->counted && Load(&state->unsettled) == 0) AwaitCrewStarted(crew);
}

// Helpers above keep end early where the platform pays for ending threads one after
// another (or a test asks), and only if one that stays can take the counts of the
// helpers whose starts failed: helper 1, started by the caller, or an exact count.
static int32_t EndAboveFor(const CrewState* state, int32_t keep) {
    if (keep < 1 || !(PlatformEndsHelpersEarly() || gCrewStartSeam.endingAbove)) return 0;
    return state->counted || state->exists[0] ? keep : 0;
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
    const int32_t runs = crew->helperCount - Load(&state->left);
    state->task = task;
    state->context = context;
    __atomic_store_n(&state->runsLeft, runs, __ATOMIC_SEQ_CST);
    state->finalRound = final;
    state->endAbove = final ? 0 : EndAboveFor(state, endAbove);
    state->ended = final;
    ReleaseCrewSemaphore(&state->go, runs);
    task(context, 0);
    if (runs > 0) WaitCrewSignal(&state->done);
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

static void JoinHelpers(CrewState* state) {
    CrewThread threads[kMaxHelpers];
    int32_t count = 0;
    for (int32_t k = 0; k < state->asked; k++)
        if (state->exists[k]) threads[count++] = state->threads[k];
    JoinCrewThreads(threads, count);
}

void StopWorkCrew(WorkCrew* crew) {
    CrewState* state = static_cast<CrewState*>(crew->state);
    if (!state) return;
    __atomic_store_n(&state->quit, 1, __ATOMIC_SEQ_CST);
    // A helper still starting others gives them up and ends too: one count each, none
    // can take a second. After a final round every helper has ended or is ending.
    const int32_t helpers = AwaitCrewStarted(crew);
    const int32_t left = Load(&state->left);
    if (!state->ended && helpers > left) ReleaseCrewSemaphore(&state->go, helpers - left);
    JoinHelpers(state);
    CloseSignals(state);
    ReleaseBlock(state);
    crew->state = nullptr;
    crew->helperCount = 0;
}
