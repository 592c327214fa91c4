/*
 * Runs one task on the calling thread and on up to 63 helper threads that persist between runs.
 * Starting leaves each helper asleep on its go event; a run puts the task and context in the
 * shared state, wakes the helpers, does member 0's share itself and waits for their done events.
 * Stopping raises the quit flag, wakes the helpers once more and joins them before the state is
 * freed.
 */
#include <windows.h>

#include "entry/block_heap.h"
#include "render/work_crew.h"

enum : int32_t { kMaxHelpers = 63 };  // WaitForMultipleObjects takes 64 handles

struct CrewState;
struct HelperSlot {
    CrewState* crew;
    int32_t member;
};

// Each helper waits on its own go event and answers on its own done event.
struct CrewState {
    HANDLE threads[kMaxHelpers];
    HANDLE go[kMaxHelpers];
    HANDLE done[kMaxHelpers];
    HelperSlot slots[kMaxHelpers];
    CrewTask task;
    void* context;
    LONG quit;
};

int32_t LogicalProcessorCount(void) {
    SYSTEM_INFO info;
    GetSystemInfo(&info);
    return info.dwNumberOfProcessors > 0 ? static_cast<int32_t>(info.dwNumberOfProcessors) : 1;
}

static DWORD WINAPI HelperMain(LPVOID parameter) {
    const HelperSlot* slot = static_cast<const HelperSlot*>(parameter);
    CrewState* crew = slot->crew;
    // Member 0 is the caller, so member 1 uses index 0.
    const int32_t k = slot->member - 1;
    for (;;) {
        WaitForSingleObject(crew->go[k], INFINITE);
        if (crew->quit) return 0;
        crew->task(crew->context, slot->member);
        SetEvent(crew->done[k]);
    }
}

static void CloseHelper(CrewState* state, int32_t k) {
    if (state->go[k]) CloseHandle(state->go[k]);
    if (state->done[k]) CloseHandle(state->done[k]);
}

bool StartWorkCrew(int32_t helpers, WorkCrew* crew) {
    crew->helperCount = 0;
    crew->state = nullptr;
    if (helpers <= 0) return true;  // the caller alone: nothing to start
    crew->state = AllocateBlock(sizeof(CrewState));
    if (!crew->state) return false;
    CrewState* state = static_cast<CrewState*>(crew->state);
    ZeroMemory(state, sizeof *state);
    if (helpers > kMaxHelpers) helpers = kMaxHelpers;
    for (int32_t k = 0; k < helpers; k++) {
        // Auto-reset events, initially unset: each wait uses up its signal, so nothing is reset
        // between runs.
        state->go[k] = CreateEventA(nullptr, FALSE, FALSE, nullptr);
        state->done[k] = CreateEventA(nullptr, FALSE, FALSE, nullptr);
        state->slots[k] = HelperSlot{state, k + 1};
        if (state->go[k] && state->done[k])
            state->threads[k] = CreateThread(nullptr, 256 * 1024, HelperMain, &state->slots[k],
                                             STACK_SIZE_PARAM_IS_A_RESERVATION, nullptr);
        if (!state->threads[k]) {
            CloseHelper(state, k);  // fewer helpers; the pass still runs
            break;
        }
        // Counted only once its thread exists: if the third fails, helperCount stays 2 and the
        // slots below have all their handles.
        crew->helperCount = k + 1;
    }
    return true;
}

void RunOnCrew(WorkCrew* crew, CrewTask task, void* context) {
    CrewState* state = static_cast<CrewState*>(crew->state);
    const int32_t helpers = crew->helperCount;
    if (!state) {
        task(context, 0);
        return;
    }
    // Both must be in place before the first go event, as a woken helper reads them at once.
    state->task = task;
    state->context = context;
    for (int32_t k = 0; k < helpers; k++) SetEvent(state->go[k]);
    task(context, 0);
    // With no helper started the count is zero, which WaitForMultipleObjects does not accept.
    if (helpers > 0) WaitForMultipleObjects(static_cast<DWORD>(helpers), state->done, TRUE, INFINITE);
}

void StopWorkCrew(WorkCrew* crew) {
    CrewState* state = static_cast<CrewState*>(crew->state);
    if (!state) return;
    state->quit = 1;
    for (int32_t k = 0; k < crew->helperCount; k++) SetEvent(state->go[k]);
    for (int32_t k = 0; k < crew->helperCount; k++) {
        // The thread reads the state until it exits, so closing and freeing wait for it.
        WaitForSingleObject(state->threads[k], INFINITE);
        CloseHandle(state->threads[k]);
        CloseHelper(state, k);
    }
    ReleaseBlock(state);
    crew->state = nullptr;
    crew->helperCount = 0;
}
