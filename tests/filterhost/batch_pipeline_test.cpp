// The batch's pipeline with stages that stand in for reading, the plug-in and writing:
// the plug-in's stage on the calling thread in the inputs' order, every line in that
// order, never more memory held than the limit, interrupts and cancels as a batch takes
// them. Built under the thread sanitizer by scripts/fuzz.sh too.
#include <gtest/gtest.h>

#include <chrono>
#include <mutex>
#include <random>
#include <thread>
#include <vector>

#include "batch_budget.h"
#include "batch_pipeline.h"

namespace {

// What the stand-in stages saw, under one mutex.
struct Watch {
    std::mutex mutex;
    std::thread::id caller = std::this_thread::get_id();
    std::vector<size_t> filtered, finished;
    std::vector<bool> wasRead;
    std::vector<int> readStarted, writeEnded;  // per picture, how often
    uint64_t held = 0, mostHeld = 0;
    int inFlight = 0, mostInFlight = 0;
    size_t readsAhead = 0, mostReadsAhead = 0;
    bool offThread = false;       // a filter or finish ran on another thread
    bool helperOnCaller = false;  // a read or write ran on the calling thread
    bool overBudget = false;
    bool writeBeforeFilter = false;
    int readsAfterStop = 0;
    bool stopped = false;
    bool filteredBeforeTold =
        false;  // told in turn: a picture filtered before the last was told
};

struct Scenario {
    size_t count = 12;
    std::vector<uint64_t> costs;  // per picture; empty: 10 each
    uint64_t limit = 1000;
    unsigned helpers = 4;
    size_t stopAfter = SIZE_MAX;      // the user interrupts once this one is filtered
    size_t cancelAt = SIZE_MAX;       // the plug-in's run of this one is cancelled
    std::vector<size_t> failedReads;  // reads that fail
    unsigned seed = 1;
    bool tellInTurn = false;
};

void Pause(std::mt19937* random, std::mutex* mutex) {
    int ms;
    {
        std::lock_guard<std::mutex> held(*mutex);
        ms = int((*random)() % 3);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

struct Outcome {
    Watch watch;
    BatchPipelineFigures figures;
};

void Observe(Watch* w, int delta, uint64_t bytes, uint64_t limit) {
    w->inFlight += delta;
    w->held = delta > 0 ? w->held + bytes : w->held - bytes;
    if (w->inFlight > w->mostInFlight) w->mostInFlight = w->inFlight;
    if (w->held > w->mostHeld) w->mostHeld = w->held;
    if (w->held > limit && w->inFlight > 1) w->overBudget = true;
}

void RunScenario(const Scenario& s, Outcome* run) {
    Watch& w = run->watch;
    w.readStarted.assign(s.count, 0);
    w.writeEnded.assign(s.count, 0);
    std::mt19937 random(s.seed);
    std::mutex randomMutex;
    std::atomic<bool> interrupted{false};
    auto cost = [&](size_t i) { return s.costs.empty() ? uint64_t(10) : s.costs[i]; };
    auto fails = [&](size_t i) {
        for (size_t f : s.failedReads)
            if (f == i) return true;
        return false;
    };
    std::vector<bool> reading(s.count, false);

    BatchStages stages;
    stages.count = s.count;
    stages.costOf = [&](size_t i) { return cost(i); };
    stages.read = [&](size_t i) -> uint64_t {
        {
            std::lock_guard<std::mutex> held(w.mutex);
            if (std::this_thread::get_id() == w.caller && s.helpers > 0) w.helperOnCaller = true;
            ++w.readStarted[i];
            if (w.stopped) ++w.readsAfterStop;
            Observe(&w, 1, cost(i), s.limit);
            if (++w.readsAhead > w.mostReadsAhead) w.mostReadsAhead = w.readsAhead;
            reading[i] = true;
        }
        Pause(&random, &randomMutex);
        if (!fails(i)) return cost(i);
        // A failed read holds nothing from now on.
        std::lock_guard<std::mutex> held(w.mutex);
        Observe(&w, -1, cost(i), s.limit);
        return uint64_t(0);
    };
    stages.filter = [&](size_t i, bool wasRead) {
        FilterVerdict verdict;
        {
            std::lock_guard<std::mutex> held(w.mutex);
            if (std::this_thread::get_id() != w.caller) w.offThread = true;
            if (s.tellInTurn && w.finished.size() != i) w.filteredBeforeTold = true;
            w.filtered.push_back(i);
            w.wasRead.push_back(wasRead);
            if (wasRead) --w.readsAhead;
        }
        Pause(&random, &randomMutex);
        std::lock_guard<std::mutex> held(w.mutex);
        verdict.write = wasRead && !fails(i) && !w.stopped;
        verdict.keep = cost(i) / 2;
        if (wasRead && !verdict.write && !fails(i)) Observe(&w, -1, cost(i), s.limit);
        if (wasRead && verdict.write) w.held -= cost(i) - verdict.keep;
        if (i == s.cancelAt) {
            verdict.stopReading = true;
            w.stopped = true;
        }
        if (i == s.stopAfter) interrupted = true;
        return verdict;
    };
    stages.write = [&](size_t i) {
        {
            std::lock_guard<std::mutex> held(w.mutex);
            if (std::this_thread::get_id() == w.caller && s.helpers > 0) w.helperOnCaller = true;
            bool seen = false;
            for (size_t f : w.filtered) seen = seen || f == i;
            if (!seen) w.writeBeforeFilter = true;
        }
        Pause(&random, &randomMutex);
        std::lock_guard<std::mutex> held(w.mutex);
        ++w.writeEnded[i];
        Observe(&w, -1, cost(i) / 2, s.limit);
    };
    stages.finish = [&](size_t i) {
        std::lock_guard<std::mutex> held(w.mutex);
        if (std::this_thread::get_id() != w.caller) w.offThread = true;
        w.finished.push_back(i);
    };
    stages.goOn = [&] { return !interrupted.load(); };
    stages.tellInTurn = s.tellInTurn;
    run->figures = RunBatchPipeline(stages, s.limit, s.helpers);
}

std::vector<size_t> Upto(size_t n) {
    std::vector<size_t> all;
    for (size_t i = 0; i < n; ++i) all.push_back(i);
    return all;
}

void ExpectSound(const Outcome& run, const Scenario& s) {
    const Watch& w = run.watch;
    EXPECT_FALSE(w.offThread) << "the plug-in's stage or a line left the calling thread";
    EXPECT_FALSE(w.helperOnCaller) << "a read or a write ran on the calling thread";
    EXPECT_FALSE(w.overBudget) << "pictures held more than the limit together";
    EXPECT_FALSE(w.writeBeforeFilter);
    EXPECT_EQ(w.filtered, Upto(w.filtered.size()));
    EXPECT_EQ(w.finished, w.filtered) << "every filtered picture is told, in order";
    EXPECT_EQ(run.figures.finished, w.finished.size());
    for (size_t i = 0; i < s.count; ++i) {
        EXPECT_LE(w.readStarted[i], 1) << i;
        EXPECT_LE(w.writeEnded[i], 1) << i;
    }
    uint64_t largest = s.limit;
    for (uint64_t c : s.costs) largest = c > largest ? c : largest;
    EXPECT_LE(run.figures.mostHeld, largest);
}

TEST(BatchPipeline, FiltersAndTellsInOrderWithinTheLimit) {
    struct Case {
        const char* name;
        unsigned helpers;
        uint64_t limit;
        std::vector<uint64_t> costs;
    };
    const std::vector<uint64_t> mixed = {300, 10, 500, 700, 20, 20, 990, 5, 400, 400, 30, 60};
    const Case cases[] = {
        {"room for every picture", 6, 100000, {}},
        {"room for a few", 4, 1000, mixed},
        {"one at a time", 3, 10, {}},
        {"larger than the limit, each alone",
         4,
         100,
         {150, 500, 20, 101, 150, 500, 20, 101, 150, 500, 20, 101}},
        {"one helper", 1, 1000, mixed},
        {"no helpers", 0, 1000, mixed},
    };
    for (const Case& c : cases) {
        for (unsigned seed = 1; seed <= 3; ++seed) {
            SCOPED_TRACE(std::string(c.name) + ", seed " + std::to_string(seed));
            Scenario s;
            s.helpers = c.helpers;
            s.limit = c.limit;
            s.costs = c.costs;
            s.seed = seed;
            s.failedReads = {2, 7};
            Outcome run;
            RunScenario(s, &run);
            ExpectSound(run, s);
            EXPECT_EQ(run.watch.finished, Upto(s.count));
            for (size_t i = 0; i < s.count; ++i) {
                EXPECT_TRUE(run.watch.wasRead[i]) << i;
                const bool failed = i == 2 || i == 7;
                EXPECT_EQ(run.watch.writeEnded[i], failed ? 0 : 1) << i;
            }
            // No more reads ahead of the plug-in than there are helpers (the stand-in
            // counts the picture being taken to the plug-in too).
            EXPECT_LE(run.watch.mostReadsAhead, size_t(c.helpers > 0 ? c.helpers + 1 : 1));
            EXPECT_LE(run.figures.helpers, c.helpers);
        }
    }
}

// A picture cheap enough leaves room for the next: with room for several, several are
// on their way at once (the pipeline does run in parallel).
TEST(BatchPipeline, HoldsSeveralPicturesAtOnceWhenTheyFit) {
    Scenario s;
    s.count = 24;
    s.helpers = 6;
    s.limit = 100000;
    Outcome run;
    RunScenario(s, &run);
    ExpectSound(run, s);
    EXPECT_GT(run.watch.mostInFlight, 1);
    EXPECT_GT(run.figures.mostPictures, 1);

    s.limit = 10;  // room for one picture only
    Outcome alone;
    RunScenario(s, &alone);
    ExpectSound(alone, s);
    EXPECT_EQ(alone.watch.mostInFlight, 1);
    EXPECT_EQ(alone.figures.mostPictures, 1);
}

// Told in turn (a progress bar on the screen): each picture's line comes before the next
// picture reaches the plug-in, and the reads still go ahead of it.
TEST(BatchPipeline, ToldInTurnEachLineComesBeforeTheNextFilter) {
    for (unsigned helpers : {0u, 3u, 6u}) {
        SCOPED_TRACE("helpers " + std::to_string(helpers));
        Scenario s;
        s.helpers = helpers;
        s.tellInTurn = true;
        s.failedReads = {5};
        Outcome run;
        RunScenario(s, &run);
        ExpectSound(run, s);
        EXPECT_EQ(run.watch.finished, Upto(s.count));
        EXPECT_FALSE(run.watch.filteredBeforeTold);
        if (helpers > 1) {
            EXPECT_GT(run.watch.mostInFlight, 1) << "nothing was read ahead";
        }
    }
}

// The user's interrupt: pictures after the one it stopped are neither filtered nor
// told; every write that began has ended before the pipeline returns.
TEST(BatchPipeline, AnInterruptStopsTakingPictures) {
    for (unsigned helpers : {0u, 1u, 5u}) {
        SCOPED_TRACE("helpers " + std::to_string(helpers));
        Scenario s;
        s.helpers = helpers;
        s.stopAfter = 4;
        Outcome run;
        RunScenario(s, &run);
        ExpectSound(run, s);
        EXPECT_EQ(run.watch.finished, Upto(5));
        int writes = 0;
        for (int ended : run.watch.writeEnded) writes += ended;
        EXPECT_EQ(writes, 5) << "the pictures filtered before the interrupt were written";
    }
}

// A cancel in the plug-in: reading stops, the remaining pictures still get their
// verdict and their line, and none of them is written.
TEST(BatchPipeline, ACancelStopsReadingAndTellsTheRest) {
    for (unsigned helpers : {0u, 2u, 6u}) {
        SCOPED_TRACE("helpers " + std::to_string(helpers));
        Scenario s;
        s.helpers = helpers;
        s.cancelAt = 3;
        Outcome run;
        RunScenario(s, &run);
        ExpectSound(run, s);
        EXPECT_EQ(run.watch.finished, Upto(s.count));
        EXPECT_LE(run.watch.readsAfterStop, int(helpers)) << "reads went on after the cancel";
        for (size_t i = 4; i < s.count; ++i) EXPECT_EQ(run.watch.writeEnded[i], 0) << i;
        EXPECT_FALSE(run.watch.wasRead.back()) << "the last picture was read after all";
    }
}

TEST(BatchPipeline, HelpersFollowTheProcessorsAndThePictures) {
    EXPECT_EQ(BatchHelpers(50, 15), 15u);
    EXPECT_EQ(BatchHelpers(1, 15), 2u);
    EXPECT_EQ(BatchHelpers(3, 4), 4u);
    EXPECT_EQ(BatchHelpers(0, 8), 0u);
}

struct AllowCase {
    uint64_t limit, held;
    int pictures;
    uint64_t cost;
    bool allowed;
};

TEST(BatchBudget, APictureGoesWhenItFitsOrAlone) {
    const AllowCase cases[] = {
        {100, 0, 0, 40, true},
        {100, 60, 1, 40, true},
        {100, 61, 1, 40, false},
        {100, 0, 0, 500, true},
        {100, 10, 1, 500, false},
        {100, 0, 0, kUnknownCost, true},
        {100, 1, 1, kUnknownCost, false},
        {100, 150, 1, 0, false},
    };
    for (const AllowCase& c : cases) {
        BatchBudget budget;
        budget.limit = c.limit;
        budget.held = c.held;
        budget.pictures = c.pictures;
        EXPECT_EQ(BudgetAllows(budget, c.cost), c.allowed)
            << c.limit << " " << c.held << " " << c.cost;
    }
}

TEST(BatchBudget, TakesChangesAndGivesBack) {
    BatchBudget budget;
    budget.limit = 100;
    EXPECT_EQ(TakeFromBudget(&budget, 30), 30u);
    EXPECT_EQ(TakeFromBudget(&budget, kUnknownCost), 100u) << "an unknown cost takes all";
    EXPECT_EQ(budget.held, 130u);
    EXPECT_EQ(budget.pictures, 2);
    ChangeHeld(&budget, 100, 20);
    EXPECT_EQ(budget.held, 50u);
    EndPicture(&budget, 30);
    EndPicture(&budget, 20);
    EXPECT_EQ(budget.held, 0u);
    EXPECT_EQ(budget.pictures, 0);
    EXPECT_EQ(budget.mostHeld, 130u);
    EXPECT_EQ(budget.mostPictures, 2);
}

// A 48-megapixel RGB picture's cost leaves room for four beside one another in 2 GB,
// not fifteen.
TEST(BatchBudget, LargePicturesAreNotHeldByTheDozen) {
    const uint64_t picture = uint64_t(8000) * 6000 * 3;
    const uint64_t cost = PictureCost(picture / 2, picture);
    EXPECT_GE(cost, 3 * picture);
    BatchBudget budget;
    budget.limit = BatchMemoryLimit(uint64_t(4) << 30);
    int held = 0;
    while (BudgetAllows(budget, cost)) {
        TakeFromBudget(&budget, cost);
        ++held;
    }
    EXPECT_EQ(held, 4);
    EXPECT_EQ(PictureCost(UINT64_MAX, 5), UINT64_MAX) << "no overflow";
}

}  // namespace
