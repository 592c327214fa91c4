#include <windows.h>

#include "engine/work_crew.h"
#include "memory/block_heap.h"

enum : int32_t { kMaxHelpers = 63 };

// A round costs the caller two calls into the kernel (under Wine, trips to its
// server) and each helper one, whatever the number of helpers: the caller releases
// one count of the go semaphore per helper, and the helper that ends the round's last
// task run sets the done event. A quick helper may take two counts of one round; it
// then runs the task twice (the second run finds nothing left to take) and a slower
// one waits for the next round, so a round always ends after exactly helperCount runs.
struct CrewState;
struct HelperStart {
    CrewState* crew;
    int32_t member;
};

struct CrewState {
    HANDLE threads[kMaxHelpers];
    HelperStart starts[kMaxHelpers];
    HANDLE go;
    HANDLE done;
    CrewTask task;
    void* context;
    volatile LONG runsLeft;
    volatile LONG quit;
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

KESTRANE_ALIGN_STACK static DWORD WINAPI HelperMain(LPVOID parameter) {
    const HelperStart* start = static_cast<const HelperStart*>(parameter);
    CrewState* crew = start->crew;
    const int32_t member = start->member;
    for (;;) {
        WaitForSingleObject(crew->go, INFINITE);
        if (crew->quit) return 0;
        crew->task(crew->context, member);
        if (InterlockedDecrement(&crew->runsLeft) == 0) SetEvent(crew->done);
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
    if (helpers > kMaxHelpers) helpers = kMaxHelpers;
    state->go = CreateSemaphoreA(nullptr, 0, kMaxHelpers, nullptr);
    state->done = CreateEventA(nullptr, FALSE, FALSE, nullptr);
    if (!state->go || !state->done) return true;  // no helpers; the pass still runs
    for (int32_t k = 0; k < helpers; k++) {
        state->starts[k] = HelperStart{state, k + 1};
        state->threads[k] = CreateThread(nullptr, 256 * 1024, HelperMain, &state->starts[k],
                                         STACK_SIZE_PARAM_IS_A_RESERVATION, nullptr);
        if (!state->threads[k]) break;  // fewer helpers; the pass still runs
        crew->helperCount = k + 1;
    }
    return true;
}

void RunOnCrew(WorkCrew* crew, CrewTask task, void* context) {
    CrewState* state = static_cast<CrewState*>(crew->state);
    const int32_t helpers = crew->helperCount;
    if (!state || helpers == 0) {
        task(context, 0);
        return;
    }
    state->task = task;
    state->context = context;
    state->runsLeft = helpers;
    ReleaseSemaphore(state->go, helpers, nullptr);
    task(context, 0);
    WaitForSingleObject(state->done, INFINITE);
}

void StopWorkCrew(WorkCrew* crew) {
    CrewState* state = static_cast<CrewState*>(crew->state);
    if (!state) return;
    state->quit = 1;
    // Every helper takes one count and ends; none can take a second.
    if (crew->helperCount > 0) ReleaseSemaphore(state->go, crew->helperCount, nullptr);
    for (int32_t k = 0; k < crew->helperCount; k++) {
        WaitForSingleObject(state->threads[k], INFINITE);
        CloseHandle(state->threads[k]);
    }
    if (state->go) CloseHandle(state->go);
    if (state->done) CloseHandle(state->done);
    ReleaseBlock(state);
    crew->state = nullptr;
    crew->helperCount = 0;
}
