// Threads and a lock with its wake-ups, for the batch's pipeline: the system's own on
// Windows (batch_threads_win.cpp), the C++ library's natively (batch_threads_native.cpp),
// where the thread sanitizer knows them.
#ifndef FILTERHOST_BATCH_THREADS_H
#define FILTERHOST_BATCH_THREADS_H

struct BatchLock;

// Null when the system has no memory for it.
BatchLock* NewBatchLock();
void FreeBatchLock(BatchLock* lock);

void HoldLock(BatchLock* lock);
void ReleaseLock(BatchLock* lock);

// With the lock held: lets go of it until WakeAllWaiting is called or about ms
// milliseconds have passed, and holds it again. It may also return early: a waiter
// looks again at what it waits for.
void AwaitWakeUp(BatchLock* lock, unsigned ms);
void WakeAllWaiting(BatchLock* lock);

struct BatchThread;

// Runs body(argument) on a thread of its own; null when no thread could be started.
BatchThread* StartBatchThread(void (*body)(void*), void* argument);
// Waits for the thread's end and frees what it held.
void JoinBatchThread(BatchThread* thread);

// The logical processors this process may run on, at least 1.
unsigned UsableProcessors();

#endif
