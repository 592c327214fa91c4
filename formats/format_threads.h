// The threads that the picture formats start beside their callers (TIFF strips, JPEG
// bands) come from one budget for the whole process: one fewer than the logical
// processors in all. A single picture read or written alone gets every core; pictures
// read and written side by side (a batch's helpers) share them instead of each
// starting as many again.
#ifndef KESTRANE_FORMATS_FORMAT_THREADS_H
#define KESTRANE_FORMATS_FORMAT_THREADS_H

#include <new>
#include <system_error>
#include <thread>
#include <vector>

// Takes up to wanted helper threads from the budget: how many were taken, 0 when none is
// left. Each taken thread goes back with GiveBackFormatThreads.
unsigned TakeFormatThreads(unsigned wanted);
void GiveBackFormatThreads(unsigned count);

// The budget's size (for the tests): one fewer than the logical processors.
unsigned FormatThreadBudget();

// Runs work(calling) on the calling thread (calling true) and on as many of threads - 1
// helpers (calling false) as the budget grants, and waits for them; helpers that the
// system refuses to start are left out, so the work must not depend on their number.
template <typename Work>
void RunOnFormatThreads(unsigned threads, Work work) {
    const unsigned granted = TakeFormatThreads(threads > 1 ? threads - 1 : 0);
    std::vector<std::thread> started;
    try {
        started.reserve(granted);
        for (unsigned i = 0; i < granted; ++i) started.emplace_back(work, false);
    } catch (const std::system_error&) {
    } catch (const std::bad_alloc&) {
    }
    work(true);
    for (std::thread& thread : started) thread.join();
    GiveBackFormatThreads(granted);
}

#endif
