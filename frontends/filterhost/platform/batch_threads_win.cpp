#include "batch_threads.h"

#include <windows.h>

#include <new>

struct BatchLock {
    SRWLOCK lock = SRWLOCK_INIT;
    CONDITION_VARIABLE wakeUp = CONDITION_VARIABLE_INIT;
};

BatchLock* NewBatchLock() { return new (std::nothrow) BatchLock; }

void FreeBatchLock(BatchLock* lock) { delete lock; }

void HoldLock(BatchLock* lock) { AcquireSRWLockExclusive(&lock->lock); }

void ReleaseLock(BatchLock* lock) { ReleaseSRWLockExclusive(&lock->lock); }

void AwaitWakeUp(BatchLock* lock, unsigned ms) {
    SleepConditionVariableSRW(&lock->wakeUp, &lock->lock, DWORD(ms), 0);
}

void WakeAllWaiting(BatchLock* lock) { WakeAllConditionVariable(&lock->wakeUp); }

struct BatchThread {
    HANDLE handle = nullptr;
    void (*body)(void*) = nullptr;
    void* argument = nullptr;
};

namespace {

DWORD WINAPI RunBody(LPVOID parameter) {
    BatchThread* thread = static_cast<BatchThread*>(parameter);
    thread->body(thread->argument);
    return 0;
}

}  // namespace

BatchThread* StartBatchThread(void (*body)(void*), void* argument) {
    BatchThread* started = new (std::nothrow) BatchThread;
    if (!started) return nullptr;
    started->body = body;
    started->argument = argument;
    started->handle = CreateThread(nullptr, 0, RunBody, started, 0, nullptr);
    if (!started->handle) {
        delete started;
        return nullptr;
    }
    return started;
}

void JoinBatchThread(BatchThread* thread) {
    WaitForSingleObject(thread->handle, INFINITE);
    CloseHandle(thread->handle);
    delete thread;
}

unsigned UsableProcessors() {
    DWORD_PTR process = 0, system = 0;
    unsigned count = 0;
    if (GetProcessAffinityMask(GetCurrentProcess(), &process, &system))
        for (; process; process &= process - 1) ++count;
    return count > 0 ? count : 1;
}
