#include <errno.h>
#include <pthread.h>
#include <sched.h>
#include <semaphore.h>
#include <unistd.h>

#include "engine/crew_threads.h"
#include "engine/crew_tree.h"
#include "engine/work_crew.h"

static_assert(sizeof(pthread_t) <= sizeof(CrewThread), "a pthread_t fits a CrewThread");
static_assert(sizeof(sem_t) <= sizeof(CrewSemaphore), "a sem_t fits a CrewSemaphore");
static_assert(sizeof(sem_t) <= sizeof(CrewSignal), "a sem_t fits a CrewSignal");

static pthread_t* ThreadOf(CrewThread* thread) {
    return reinterpret_cast<pthread_t*>(thread->storage);
}
static sem_t* SemaphoreOf(uint64_t* storage) { return reinterpret_cast<sem_t*>(storage); }

int32_t UsableProcessorCount(void) {
    cpu_set_t set;
    if (sched_getaffinity(0, sizeof set, &set) == 0) {
        const int n = CPU_COUNT(&set);
        if (n > 0) return n;
    }
    const long n = sysconf(_SC_NPROCESSORS_ONLN);
    return n > 0 ? static_cast<int32_t>(n) : 1;
}

// Every helper the crew may have: the caller starts them all.
int32_t PlatformCallerStarts(void) { return kMaxCrewHelpers; }

bool PlatformEndsHelpersEarly(void) { return false; }

static void* ThreadMain(void* parameter) {
    const CrewThreadStart* start = static_cast<const CrewThreadStart*>(parameter);
    start->main(start->parameter);
    return nullptr;
}

bool StartCrewThread(const CrewThreadStart* start, CrewThread* thread) {
    return pthread_create(ThreadOf(thread), nullptr, ThreadMain,
                          const_cast<CrewThreadStart*>(start)) == 0;
}

void JoinCrewThreads(CrewThread* threads, int32_t count) {
    for (int32_t k = 0; k < count; k++) pthread_join(*ThreadOf(&threads[k]), nullptr);
}

// A wait that a signal handler interrupts goes on waiting.
static void WaitOn(sem_t* semaphore) {
    while (sem_wait(semaphore) != 0 && errno == EINTR) {
    }
}

bool OpenCrewSemaphore(CrewSemaphore* semaphore) {
    return sem_init(SemaphoreOf(semaphore->storage), 0, 0) == 0;
}

void ReleaseCrewSemaphore(CrewSemaphore* semaphore, int32_t count) {
    for (int32_t k = 0; k < count; k++) sem_post(SemaphoreOf(semaphore->storage));
}

void WaitCrewSemaphore(CrewSemaphore* semaphore) { WaitOn(SemaphoreOf(semaphore->storage)); }

void CloseCrewSemaphore(CrewSemaphore* semaphore) {
    sem_destroy(SemaphoreOf(semaphore->storage));
}

bool OpenCrewSignal(CrewSignal* signal) {
    return sem_init(SemaphoreOf(signal->storage), 0, 0) == 0;
}

void SetCrewSignal(CrewSignal* signal) { sem_post(SemaphoreOf(signal->storage)); }

void WaitCrewSignal(CrewSignal* signal) { WaitOn(SemaphoreOf(signal->storage)); }

void CloseCrewSignal(CrewSignal* signal) { sem_destroy(SemaphoreOf(signal->storage)); }
