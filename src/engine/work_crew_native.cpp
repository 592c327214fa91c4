#include <pthread.h>
#include <sched.h>
#include <string.h>
#include <unistd.h>

#include "engine/work_crew.h"
#include "memory/block_heap.h"

enum : int32_t { kMaxHelpers = 63 };

struct CrewState;
struct HelperSlot {
    CrewState* crew;
    int32_t member;
};

// One round per generation: the helpers wait for it to change, and the caller for
// the count of busy helpers to reach zero.
struct CrewState {
    pthread_t threads[kMaxHelpers];
    HelperSlot slots[kMaxHelpers];
    pthread_mutex_t lock;
    pthread_cond_t wake;
    pthread_cond_t finished;
    uint32_t generation;
    int32_t busy;
    bool quit;
    CrewTask task;
    void* context;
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

static void* HelperMain(void* parameter) {
    const HelperSlot* slot = static_cast<const HelperSlot*>(parameter);
    CrewState* crew = slot->crew;
    uint32_t seen = 0;
    for (;;) {
        pthread_mutex_lock(&crew->lock);
        while (crew->generation == seen && !crew->quit)
            pthread_cond_wait(&crew->wake, &crew->lock);
        if (crew->quit) {
            pthread_mutex_unlock(&crew->lock);
            return nullptr;
        }
        seen = crew->generation;
        const CrewTask task = crew->task;
        void* context = crew->context;
        pthread_mutex_unlock(&crew->lock);
        task(context, slot->member);
        pthread_mutex_lock(&crew->lock);
        if (--crew->busy == 0) pthread_cond_signal(&crew->finished);
        pthread_mutex_unlock(&crew->lock);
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
    for (int32_t k = 0; k < helpers; k++) {
        state->slots[k] = HelperSlot{state, k + 1};
        if (pthread_create(&state->threads[k], nullptr, HelperMain, &state->slots[k]) != 0)
            break;  // fewer helpers; the pass still runs
        crew->helperCount = k + 1;
    }
    return true;
}

void RunOnCrew(WorkCrew* crew, CrewTask task, void* context) {
    CrewState* state = static_cast<CrewState*>(crew->state);
    if (!state) {
        task(context, 0);
        return;
    }
    pthread_mutex_lock(&state->lock);
    state->task = task;
    state->context = context;
    state->busy = crew->helperCount;
    state->generation++;
    pthread_cond_broadcast(&state->wake);
    pthread_mutex_unlock(&state->lock);
    task(context, 0);
    pthread_mutex_lock(&state->lock);
    while (state->busy > 0) pthread_cond_wait(&state->finished, &state->lock);
    pthread_mutex_unlock(&state->lock);
}

void StopWorkCrew(WorkCrew* crew) {
    CrewState* state = static_cast<CrewState*>(crew->state);
    if (!state) return;
    pthread_mutex_lock(&state->lock);
    state->quit = true;
    pthread_cond_broadcast(&state->wake);
    pthread_mutex_unlock(&state->lock);
    for (int32_t k = 0; k < crew->helperCount; k++) pthread_join(state->threads[k], nullptr);
    pthread_cond_destroy(&state->finished);
    pthread_cond_destroy(&state->wake);
    pthread_mutex_destroy(&state->lock);
    ReleaseBlock(state);
    crew->state = nullptr;
    crew->helperCount = 0;
}
