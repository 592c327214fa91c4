#include <pthread.h>
#include <sched.h>
#include <string.h>
#include <unistd.h>

#include "engine/crew_tree.h"
#include "engine/work_crew.h"
#include "memory/block_heap.h"

// Natively a creation costs the caller little and a tree only adds the wake-ups of its
// generations: the caller starts every helper, unless a test asks for a tree.
enum : int32_t { kMaxHelpers = kMaxCrewHelpers, kCallerStarts = kMaxCrewHelpers };

// The Windows side's handshakes (work_crew_win.cpp) over one lock, so that the thread
// sanitizer checks the same rounds: go is a count of runs the helpers may take, done is
// set by the run that ends a round, and started once every helper's start has
// succeeded or failed. While the helpers are still starting one another a round hands
// out one run per helper asked for; one whose start failed leaves its run to a helper
// that exists, which then runs the task twice. A final round hands out one run per
// helper that exists, and each ends after its run.
struct CrewState;
struct HelperSlot {
    CrewState* crew;
    int32_t member;
};

struct CrewState {
    pthread_t threads[kMaxHelpers];
    bool exists[kMaxHelpers];  // helper m's start at m - 1 succeeded
    HelperSlot slots[kMaxHelpers];
    pthread_mutex_t lock;
    pthread_cond_t wake;
    pthread_cond_t finished;
    int32_t go;
    bool done;
    int32_t unsettled;  // helpers whose own starts are not all made or given up
    int32_t runsLeft;
    bool quit;
    bool finalRound;
    int32_t endAbove;  // of this round: helpers above it end after their run; 0 none
    int32_t left;      // helpers that ended that way
    CrewTask task;
    void* context;
    int32_t asked;
    int32_t roots;  // the helpers the caller starts itself
    bool counted;   // the caller's: helperCount is exact
    bool ended;     // the caller's: a final round has run
};

int32_t UsableProcessorCount(void) {
    cpu_set_t set;
    if (sched_getaffinity(0, sizeof set, &set) == 0) {
        const int n = CPU_COUNT(&set);
        if (n > 0) return n;
    }
    const long n = sysconf(_SC_NPROCESSORS_ONLN);
    return n > 0 ? static_cast<int32_t>(n) : 1;
}

// Under the lock: members whose starts are now all made or given up.
static void SettleLocked(CrewState* crew, int32_t members) {
    crew->unsettled -= members;
    if (crew->unsettled == 0) pthread_cond_broadcast(&crew->finished);
}

static void* HelperMain(void* parameter);

// A crew being stopped starts no more helpers.
static void StartHelper(CrewState* crew, int32_t member) {
    pthread_mutex_lock(&crew->lock);
    const bool stopping = crew->quit;
    pthread_mutex_unlock(&crew->lock);
    bool started = false;
    if (!HelperStartRefused(member) && !stopping) {
        crew->slots[member - 1] = HelperSlot{crew, member};
        started = pthread_create(&crew->threads[member - 1], nullptr, HelperMain,
                                 &crew->slots[member - 1]) == 0;
    }
    pthread_mutex_lock(&crew->lock);
    crew->exists[member - 1] = started;
    if (!started) SettleLocked(crew, HelpersBelow(member, crew->asked, crew->roots));
    pthread_mutex_unlock(&crew->lock);
}

static void StartHelpersOf(CrewState* crew, int32_t member) {
    const int32_t first = FirstHelperStartedBy(member, crew->roots);
    for (int32_t m = first; m < first + kCrewFanOut && m <= crew->asked; m++)
        StartHelper(crew, m);
    pthread_mutex_lock(&crew->lock);
    SettleLocked(crew, 1);
    pthread_mutex_unlock(&crew->lock);
}

static void* HelperMain(void* parameter) {
    const HelperSlot* slot = static_cast<const HelperSlot*>(parameter);
    CrewState* crew = slot->crew;
    const int32_t member = slot->member;
    StartHelpersOf(crew, member);
    for (;;) {
        pthread_mutex_lock(&crew->lock);
        while (crew->go == 0) pthread_cond_wait(&crew->wake, &crew->lock);
        crew->go--;
        if (crew->quit) {
            pthread_mutex_unlock(&crew->lock);
            return nullptr;
        }
        const bool last = crew->finalRound;
        const CrewTask task = crew->task;
        void* context = crew->context;
        pthread_mutex_unlock(&crew->lock);
        task(context, member);
        pthread_mutex_lock(&crew->lock);
        const bool leaves = crew->endAbove > 0 && member > crew->endAbove;
        if (leaves) crew->left++;
        if (--crew->runsLeft == 0) {
            crew->done = true;
            pthread_cond_broadcast(&crew->finished);
        }
        pthread_mutex_unlock(&crew->lock);
        if (last || leaves) return nullptr;
    }
}

bool StartWorkCrew(int32_t helpers, WorkCrew* crew) {
    crew->helperCount = 0;
    crew->state = nullptr;
    if (helpers <= 0) return true;  // the caller alone: nothing to start
    crew->state = AllocateBlock(sizeof(CrewState));
    if (!crew->state) return false;
    CrewState* state = static_cast<CrewState*>(crew->state);
    memset(state, 0, sizeof *state);
    pthread_mutex_init(&state->lock, nullptr);
    pthread_cond_init(&state->wake, nullptr);
    pthread_cond_init(&state->finished, nullptr);
    if (helpers > kMaxHelpers) helpers = kMaxHelpers;
    state->asked = helpers;
    state->roots = CrewRoots(helpers, kCallerStarts);
    state->unsettled = helpers;
    state->counted = true;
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

// Under the lock, with every start over.
static int32_t ExistingHelpersLocked(const CrewState* state) {
    int32_t helpers = 0;
    for (int32_t k = 0; k < state->asked; k++) helpers += state->exists[k];
    return helpers;
}

int32_t AwaitCrewStarted(WorkCrew* crew) {
    CrewState* state = static_cast<CrewState*>(crew->state);
    if (!state || state->counted) return crew->helperCount;
    pthread_mutex_lock(&state->lock);
    while (state->unsettled > 0) pthread_cond_wait(&state->finished, &state->lock);
    crew->helperCount = ExistingHelpersLocked(state);
    pthread_mutex_unlock(&state->lock);
    state->counted = true;
    return crew->helperCount;
}

// The exact count when the starts are over already, without waiting for them.
static void CountIfStarted(WorkCrew* crew) {
    CrewState* state = static_cast<CrewState*>(crew->state);
    if (state->counted) return;
    pthread_mutex_lock(&state->lock);
    const bool over = state->unsettled == 0;
    pthread_mutex_unlock(&state->lock);
    if (over) AwaitCrewStarted(crew);
}

// Natively ending threads costs little at any time: helpers end early only when a test
// asks, and then only if one that stays can take the runs of the helpers whose starts
// failed (helper 1, started by the caller, or an exact count).
static int32_t EndAboveFor(const CrewState* state, int32_t keep) {
    if (keep < 1 || !gCrewStartSeam.endingAbove) return 0;
    return state->counted || state->exists[0] ? keep : 0;
}

static void RunRound(WorkCrew* crew, CrewTask task, void* context, bool final,
                     int32_t endAbove) {
    CrewState* state = static_cast<CrewState*>(crew->state);
    if (!state || state->ended || crew->helperCount == 0) {
        task(context, 0);
        return;
    }
    // Every helper of a final round takes exactly one run: it needs the exact number.
    if (final) {
        AwaitCrewStarted(crew);
    } else {
        CountIfStarted(crew);
    }
    state->ended = final;
    pthread_mutex_lock(&state->lock);
    const int32_t runs = crew->helperCount - state->left;
    state->task = task;
    state->context = context;
    state->runsLeft = runs;
    state->finalRound = final;
    state->endAbove = final ? 0 : EndAboveFor(state, endAbove);
    state->done = runs == 0;
    state->go += runs;
    pthread_cond_broadcast(&state->wake);
    pthread_mutex_unlock(&state->lock);
    task(context, 0);
    pthread_mutex_lock(&state->lock);
    while (!state->done) pthread_cond_wait(&state->finished, &state->lock);
    pthread_mutex_unlock(&state->lock);
}

void RunOnCrew(WorkCrew* crew, CrewTask task, void* context) {
    RunRound(crew, task, context, false, 0);
}

void RunOnCrewEndingAbove(WorkCrew* crew, CrewTask task, void* context, int32_t keep) {
    RunRound(crew, task, context, false, keep);
}

void RunFinalRoundOnCrew(WorkCrew* crew, CrewTask task, void* context) {
    RunRound(crew, task, context, true, 0);
}

void StopWorkCrew(WorkCrew* crew) {
    CrewState* state = static_cast<CrewState*>(crew->state);
    if (!state) return;
    pthread_mutex_lock(&state->lock);
    state->quit = true;
    pthread_mutex_unlock(&state->lock);
    // A helper still starting others gives them up and ends too: one run each, none
    // can take a second. After a final round every helper has ended or is ending.
    const int32_t helpers = AwaitCrewStarted(crew);
    pthread_mutex_lock(&state->lock);
    if (!state->ended) state->go += helpers - state->left;
    pthread_cond_broadcast(&state->wake);
    pthread_mutex_unlock(&state->lock);
    for (int32_t k = 0; k < state->asked; k++)
        if (state->exists[k]) pthread_join(state->threads[k], nullptr);
    pthread_cond_destroy(&state->finished);
    pthread_cond_destroy(&state->wake);
    pthread_mutex_destroy(&state->lock);
    ReleaseBlock(state);
    crew->state = nullptr;
    crew->helperCount = 0;
}
