// The threads of the test's process, counted by the system (natively /proc, under
// Windows the toolhelp snapshot), for the tests of the helpers' lives.
#ifndef KESTRANE_TESTS_PROCESS_THREADS_H
#define KESTRANE_TESTS_PROCESS_THREADS_H

int ThreadsOfThisProcess(void);

// Threads the runtime starts beside the first one a program makes: the thread
// sanitizer's own.
#if defined(__SANITIZE_THREAD__)
constexpr int kRuntimeThreads = 1;
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
constexpr int kRuntimeThreads = 1;
#else
constexpr int kRuntimeThreads = 0;
#endif
#else
constexpr int kRuntimeThreads = 0;
#endif

// Helpers start one another after the call that started the crew has returned, and a
// joined thread may still be listed for a moment while the system takes it down: waits
// until the process has count threads or a generous while has passed, and returns the
// count then. Not a timing: a crew that never starts its helpers, or a helper left
// waiting, is what fails.
int ThreadsOnceThereAre(int count);

#endif
