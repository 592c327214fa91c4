// The Windows side of process_threads.h: the threads of this process that a test picks
// out by their id, from the same toolhelp snapshot.
#ifndef KESTRANE_TESTS_PROCESS_THREADS_WIN_H
#define KESTRANE_TESTS_PROCESS_THREADS_WIN_H

#include <windows.h>

// Threads of this process for which counts(id, context) is true (every one when counts
// is null); -1 when the system gives no snapshot.
int ThreadsOfThisProcessWhere(bool (*counts)(DWORD id, const void* context),
                              const void* context);

#endif
