#include <windows.h>

#include "engine/crew_threads.h"
#include "engine/work_crew.h"

static HANDLE& HandleOf(uint64_t* storage) { return *reinterpret_cast<HANDLE*>(storage); }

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

int32_t PlatformCallerStarts(void) { return 1; }

// Wine takes the exits of a process's threads one after another.
bool PlatformEndsHelpersEarly(void) { return true; }

// The thread's first frame may be aligned to 4 bytes only on i686; the vector code
// below it expects 16.
#if defined(__i386__)
#define KESTRANE_ALIGN_STACK __attribute__((force_align_arg_pointer))
#else
#define KESTRANE_ALIGN_STACK
#endif

KESTRANE_ALIGN_STACK static DWORD WINAPI ThreadMain(LPVOID parameter) {
    const CrewThreadStart* start = static_cast<const CrewThreadStart*>(parameter);
    start->main(start->parameter);
    return 0;
}

bool StartCrewThread(const CrewThreadStart* start, CrewThread* thread) {
    HandleOf(thread->storage) = CreateThread(nullptr, 256 * 1024, ThreadMain,
                                             const_cast<CrewThreadStart*>(start),
                                             STACK_SIZE_PARAM_IS_A_RESERVATION, nullptr);
    return HandleOf(thread->storage) != nullptr;
}

// One wait for them all: after a final round they are ending already.
void JoinCrewThreads(CrewThread* threads, int32_t count) {
    if (count <= 0) return;
    HANDLE handles[MAXIMUM_WAIT_OBJECTS];
    for (int32_t first = 0; first < count; first += MAXIMUM_WAIT_OBJECTS) {
        DWORD n = 0;
        for (int32_t k = first; k < count && n < MAXIMUM_WAIT_OBJECTS; k++)
            handles[n++] = HandleOf(threads[k].storage);
        WaitForMultipleObjects(n, handles, TRUE, INFINITE);
        for (DWORD k = 0; k < n; k++) CloseHandle(handles[k]);
    }
}

bool OpenCrewSemaphore(CrewSemaphore* semaphore) {
    HandleOf(semaphore->storage) = CreateSemaphoreA(nullptr, 0, 0x7FFFFFFF, nullptr);
    return HandleOf(semaphore->storage) != nullptr;
}

void ReleaseCrewSemaphore(CrewSemaphore* semaphore, int32_t count) {
    if (count > 0) ReleaseSemaphore(HandleOf(semaphore->storage), count, nullptr);
}

void WaitCrewSemaphore(CrewSemaphore* semaphore) {
    WaitForSingleObject(HandleOf(semaphore->storage), INFINITE);
}

void CloseCrewSemaphore(CrewSemaphore* semaphore) {
    if (HandleOf(semaphore->storage)) CloseHandle(HandleOf(semaphore->storage));
    HandleOf(semaphore->storage) = nullptr;
}

// An auto-reset event: a wait takes the setting.
bool OpenCrewSignal(CrewSignal* signal) {
    HandleOf(signal->storage) = CreateEventA(nullptr, FALSE, FALSE, nullptr);
    return HandleOf(signal->storage) != nullptr;
}

void SetCrewSignal(CrewSignal* signal) { SetEvent(HandleOf(signal->storage)); }

void WaitCrewSignal(CrewSignal* signal) {
    WaitForSingleObject(HandleOf(signal->storage), INFINITE);
}

void CloseCrewSignal(CrewSignal* signal) {
    if (HandleOf(signal->storage)) CloseHandle(HandleOf(signal->storage));
    HandleOf(signal->storage) = nullptr;
}
