#include "format_threads.h"

#include <atomic>
#include <thread>

namespace {

unsigned BudgetOfThisMachine() {
    const unsigned cores = std::thread::hardware_concurrency();
    return cores > 1 ? cores - 1 : 0;
}

std::atomic<unsigned>& ThreadsLeft() {
    static std::atomic<unsigned> left(BudgetOfThisMachine());
    return left;
}

}  // namespace

unsigned FormatThreadBudget() { return BudgetOfThisMachine(); }

unsigned TakeFormatThreads(unsigned wanted) {
    std::atomic<unsigned>& left = ThreadsLeft();
    unsigned now = left.load();
    unsigned taken = 0;
    do {
        taken = wanted < now ? wanted : now;
    } while (taken > 0 && !left.compare_exchange_weak(now, now - taken));
    return taken;
}

void GiveBackFormatThreads(unsigned count) { ThreadsLeft() += count; }
