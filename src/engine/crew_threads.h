// What a work crew needs of the system: threads, a counting semaphore and a signal
// (and UsableProcessorCount, engine/work_crew.h), each with a Windows twin (the
// kernel's threads, semaphore and event) and a native one (pthreads and POSIX
// semaphores), so that the crew's rounds are written once and the thread sanitizer
// checks the code that ships. The objects live inside the crew's
// own block: plain storage, nothing constructed at load time.
#ifndef KESTRANE_CREW_THREADS_H
#define KESTRANE_CREW_THREADS_H

#include <stdint.h>

// A thread's body and its argument, kept by the starter until the thread has ended.
struct CrewThreadStart {
    void (*main)(void* parameter);
    void* parameter;
};

// Room for the platform's handle or object (a HANDLE, a pthread_t, a sem_t).
struct CrewThread {
    uint64_t storage[1];
};
struct CrewSemaphore {
    uint64_t storage[4];
};
// Set once and waited for once each time (as the end of a round is): the wait takes
// the setting, so the next wait needs a new one.
struct CrewSignal {
    uint64_t storage[4];
};

// How many helpers the caller starts itself, the rest starting one another: under Wine
// a creation holds its creator for about a quarter of a millisecond, natively it
// costs little and a tree only adds its generations' wake-ups.
int32_t PlatformCallerStarts(void);
// Whether the platform pays for ending threads one after another (Wine does), so that
// helpers not needed any more should end early, their exits overlapping other work.
bool PlatformEndsHelpersEarly(void);

// False when the system refuses the thread; start must outlive it.
bool StartCrewThread(const CrewThreadStart* start, CrewThread* thread);
// Waits until each of the count threads has ended, and releases them.
void JoinCrewThreads(CrewThread* threads, int32_t count);

bool OpenCrewSemaphore(CrewSemaphore* semaphore);
void ReleaseCrewSemaphore(CrewSemaphore* semaphore, int32_t count);
void WaitCrewSemaphore(CrewSemaphore* semaphore);
void CloseCrewSemaphore(CrewSemaphore* semaphore);

bool OpenCrewSignal(CrewSignal* signal);
void SetCrewSignal(CrewSignal* signal);
void WaitCrewSignal(CrewSignal* signal);
void CloseCrewSignal(CrewSignal* signal);

#endif
