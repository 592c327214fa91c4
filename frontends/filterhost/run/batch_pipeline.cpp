#include "batch_pipeline.h"

#include <chrono>
#include <deque>
#include <vector>

#include "batch_budget.h"
#include "batch_threads.h"

namespace {

// Where each picture is on its way.
enum class Stage { waiting, claimed, reading, read, skipped, queued, writing, done };

// Waits are bounded so that an interrupt is seen even when nothing wakes a waiter.
const unsigned kWaitMs = 50;

double MsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
        .count();
}

struct Pipeline {
    const BatchStages* stages = nullptr;
    double filterMs = 0, waitedMs = 0;
    BatchLock* lock = nullptr;
    BatchBudget budget;
    std::vector<Stage> stage;
    std::vector<uint64_t> held;  // what each picture has taken from the budget
    size_t nextClaim = 0;        // the next picture a helper takes to read
    size_t nextGrant = 0;        // the next picture that may take its memory
    size_t ahead = 0;            // pictures given memory and not yet taken to filter
    size_t mostAhead = 1;
    std::deque<size_t> writes;
    bool readingStopped = false;
    bool callerDone = false;
};

bool ShouldRead(Pipeline* p) {
    return !p->readingStopped && !p->callerDone && p->stages->goOn();
}

// Every picture no helper has taken yet will not be read.
void SkipUnclaimed(Pipeline* p) {
    for (; p->nextClaim < p->stage.size(); ++p->nextClaim)
        p->stage[p->nextClaim] = Stage::skipped;
}

// With the lock held; it is let go of while the picture is written.
void WriteOne(Pipeline* p) {
    const size_t i = p->writes.front();
    p->writes.pop_front();
    p->stage[i] = Stage::writing;
    ReleaseLock(p->lock);
    p->stages->write(i);
    HoldLock(p->lock);
    EndPicture(&p->budget, p->held[i]);
    p->held[i] = 0;
    p->stage[i] = Stage::done;
}

// With the lock held: the claimed picture takes its memory when it is the next to and
// its cost fits, and is read; false when it must wait.
bool ReadWhenAllowed(Pipeline* p, size_t i, uint64_t cost) {
    if (p->nextGrant != i || p->ahead >= p->mostAhead || !BudgetAllows(p->budget, cost))
        return false;
    p->held[i] = TakeFromBudget(&p->budget, cost);
    ++p->nextGrant;
    ++p->ahead;
    p->stage[i] = Stage::reading;
    ReleaseLock(p->lock);
    const uint64_t kept = p->stages->read(i);
    HoldLock(p->lock);
    ChangeHeld(&p->budget, p->held[i], kept);
    p->held[i] = kept;
    p->stage[i] = Stage::read;
    return true;
}

// A helper: writes first, since they give memory back; then the next read.
void Help(void* argument) {
    Pipeline* p = static_cast<Pipeline*>(argument);
    bool claimed = false;
    size_t claim = 0;
    uint64_t cost = 0;
    HoldLock(p->lock);
    for (;;) {
        if (!p->writes.empty()) {
            WriteOne(p);
            WakeAllWaiting(p->lock);
            continue;
        }
        const bool reading = ShouldRead(p);
        if (!reading) p->readingStopped = true;
        if (claimed && !reading) {
            p->stage[claim] = Stage::skipped;
            claimed = false;
            WakeAllWaiting(p->lock);
            continue;
        }
        if (claimed && ReadWhenAllowed(p, claim, cost)) {
            claimed = false;
            WakeAllWaiting(p->lock);
            continue;
        }
        if (!claimed && reading && p->nextClaim < p->stage.size()) {
            claim = p->nextClaim++;
            claimed = true;
            p->stage[claim] = Stage::claimed;
            ReleaseLock(p->lock);
            cost = p->stages->costOf(claim);
            HoldLock(p->lock);
            continue;
        }
        if (!reading && p->nextClaim < p->stage.size()) {
            SkipUnclaimed(p);
            WakeAllWaiting(p->lock);
            continue;
        }
        if (p->callerDone && !claimed) break;
        AwaitWakeUp(p->lock, kWaitMs);
    }
    ReleaseLock(p->lock);
}

// With the lock held: tells, in order, how every picture before end went whose write
// has ended.
void FinishDone(Pipeline* p, size_t end, size_t* nextFinish) {
    while (*nextFinish < end && p->stage[*nextFinish] == Stage::done) {
        const size_t i = (*nextFinish)++;
        ReleaseLock(p->lock);
        p->stages->finish(i);
        HoldLock(p->lock);
    }
}

// With the lock held: waits until picture i is read or will not be (and, told in turn,
// every picture before it is told); false when the user interrupted first.
bool AwaitRead(Pipeline* p, size_t i, size_t* nextFinish) {
    for (;;) {
        FinishDone(p, i, nextFinish);
        if (!p->stages->goOn()) return false;
        const bool told = !p->stages->tellInTurn || *nextFinish == i;
        if (told && (p->stage[i] == Stage::read || p->stage[i] == Stage::skipped)) return true;
        AwaitWakeUp(p->lock, kWaitMs);
    }
}

// With the lock held: the calling thread's verdict on picture i.
void Decide(Pipeline* p, size_t i, bool wasRead, const FilterVerdict& verdict) {
    if (verdict.stopReading) p->readingStopped = true;
    if (!wasRead) {
        p->stage[i] = Stage::done;
    } else if (verdict.write) {
        ChangeHeld(&p->budget, p->held[i], verdict.keep);
        p->held[i] = verdict.keep;
        p->stage[i] = Stage::queued;
        p->writes.push_back(i);
    } else {
        EndPicture(&p->budget, p->held[i]);
        p->held[i] = 0;
        p->stage[i] = Stage::done;
    }
    WakeAllWaiting(p->lock);
}

BatchPipelineFigures FiguresOf(const Pipeline& p, unsigned helpers, size_t finished) {
    BatchPipelineFigures figures;
    figures.helpers = helpers;
    figures.limit = p.budget.limit;
    figures.mostHeld = p.budget.mostHeld;
    figures.mostPictures = p.budget.mostPictures;
    figures.finished = finished;
    figures.filterMs = p.filterMs;
    figures.waitedMs = p.waitedMs;
    return figures;
}

// Without helpers: each picture read, filtered, written and told before the next.
BatchPipelineFigures RunInTurn(const BatchStages& stages, uint64_t limit) {
    Pipeline p;
    p.budget.limit = limit;
    bool reading = true;
    size_t finished = 0;
    for (size_t i = 0; i < stages.count && stages.goOn(); ++i) {
        uint64_t held = 0;
        if (reading) held = TakeFromBudget(&p.budget, stages.costOf(i));
        const uint64_t kept = reading ? stages.read(i) : 0;
        if (reading) ChangeHeld(&p.budget, held, kept);
        const FilterVerdict verdict = stages.filter(i, reading);
        if (reading && verdict.write) {
            ChangeHeld(&p.budget, kept, verdict.keep);
            stages.write(i);
        }
        if (reading) EndPicture(&p.budget, verdict.write ? verdict.keep : kept);
        if (verdict.stopReading) reading = false;
        stages.finish(i);
        ++finished;
    }
    return FiguresOf(p, 0, finished);
}

}  // namespace

unsigned BatchHelpers(size_t count, unsigned processors) {
    const size_t most = count * 2;
    return unsigned(processors < most ? processors : most);
}

BatchPipelineFigures RunBatchPipeline(const BatchStages& stages, uint64_t limit,
                                      unsigned helpers) {
    Pipeline p;
    p.stages = &stages;
    p.lock = helpers > 0 ? NewBatchLock() : nullptr;
    if (!p.lock) return RunInTurn(stages, limit);
    p.budget.limit = limit;
    p.stage.assign(stages.count, Stage::waiting);
    p.held.assign(stages.count, 0);
    p.mostAhead = helpers;
    std::vector<BatchThread*> started;
    for (unsigned h = 0; h < helpers; ++h)
        if (BatchThread* thread = StartBatchThread(Help, &p)) started.push_back(thread);
    if (started.empty()) {
        FreeBatchLock(p.lock);
        return RunInTurn(stages, limit);
    }

    size_t taken = 0, nextFinish = 0;
    HoldLock(p.lock);
    for (;;) {
        const auto waitStart = std::chrono::steady_clock::now();
        const bool more = taken < stages.count && AwaitRead(&p, taken, &nextFinish);
        p.waitedMs += MsSince(waitStart);
        if (!more) break;
        const bool wasRead = p.stage[taken] == Stage::read;
        if (wasRead) --p.ahead;
        WakeAllWaiting(p.lock);
        ReleaseLock(p.lock);
        const auto filterStart = std::chrono::steady_clock::now();
        const FilterVerdict verdict = stages.filter(taken, wasRead);
        p.filterMs += MsSince(filterStart);
        HoldLock(p.lock);
        Decide(&p, taken, wasRead, verdict);
        ++taken;
    }
    p.callerDone = true;
    WakeAllWaiting(p.lock);
    ReleaseLock(p.lock);
    for (BatchThread* thread : started) JoinBatchThread(thread);
    // Every write has ended: what is left to tell is told.
    HoldLock(p.lock);
    FinishDone(&p, taken, &nextFinish);
    ReleaseLock(p.lock);
    FreeBatchLock(p.lock);
    return FiguresOf(p, unsigned(started.size()), nextFinish);
}
