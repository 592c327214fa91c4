#include "batch_threads.h"

#include <sched.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <new>
#include <system_error>
#include <thread>

struct BatchLock {
    std::mutex mutex;
    std::condition_variable wakeUp;
};

BatchLock* NewBatchLock() { return new (std::nothrow) BatchLock; }

void FreeBatchLock(BatchLock* lock) { delete lock; }

void HoldLock(BatchLock* lock) { lock->mutex.lock(); }

void ReleaseLock(BatchLock* lock) { lock->mutex.unlock(); }

void AwaitWakeUp(BatchLock* lock, unsigned ms) {
    // The caller holds the mutex: adopt it for the wait and hand it back held.
    std::unique_lock<std::mutex> held(lock->mutex, std::adopt_lock);
    lock->wakeUp.wait_for(held, std::chrono::milliseconds(ms));
    held.release();
}

void WakeAllWaiting(BatchLock* lock) { lock->wakeUp.notify_all(); }

struct BatchThread {
    std::thread thread;
};

BatchThread* StartBatchThread(void (*body)(void*), void* argument) {
    BatchThread* started = new (std::nothrow) BatchThread;
    if (!started) return nullptr;
    try {
        started->thread = std::thread(body, argument);
    } catch (const std::system_error&) {
        delete started;
        return nullptr;
    }
    return started;
}

void JoinBatchThread(BatchThread* thread) {
    thread->thread.join();
    delete thread;
}

unsigned UsableProcessors() {
    cpu_set_t set;
    if (sched_getaffinity(0, sizeof set, &set) == 0 && CPU_COUNT(&set) > 0)
        return unsigned(CPU_COUNT(&set));
    const unsigned known = std::thread::hardware_concurrency();
    return known > 0 ? known : 1;
}
