// The helpers start one another while the caller works: every round still runs every
// member that exists, whichever starts fail; a final round ends each helper after its
// one run; no thread outlives StopWorkCrew, however early it comes; and passes whose
// helpers start late or not at all write what a pass on one thread writes. Built
// natively (also under the thread sanitizer) and into the Windows tests.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <string>
#include <vector>

#include "engine/crew_tree.h"
#include "engine/tone_pass.h"
#include "engine/work_crew.h"
#include "process_threads.h"
#include "scoped_seam.h"
#include "test_picture.h"

namespace {

uint64_t HelpersNumbered(std::initializer_list<int> members) {
    uint64_t bits = 0;
    for (int m : members) bits |= uint64_t(1) << m;
    return bits;
}

uint64_t HelpersFrom(int first, int last) {
    uint64_t bits = 0;
    for (int m = first; m <= last; m++) bits |= uint64_t(1) << m;
    return bits;
}

// The threads there are before a crew starts, once the runtime has started its own.
int ThreadsBeforeACrew() {
    static const bool primed = [] {
        const int bare = ThreadsOfThisProcess();
        WorkCrew crew;
        StartWorkCrew(1, &crew);
        StopWorkCrew(&crew);
        ThreadsOnceThereAre(bare + kRuntimeThreads);  // the helper may still be listed
        return true;
    }();
    (void)primed;
    return ThreadsOfThisProcess();
}

// The helper that starts helper m: 0, the caller, for the first roots.
int StarterOf(int m, int roots) { return m <= roots ? 0 : (m - roots - 1) / kCrewFanOut + 1; }

// Which helpers of a crew of asked exist when the starts in failing fail: a failed
// helper starts none of its own. Index 0, the caller, always does.
std::vector<bool> LivingMembers(int asked, int roots, uint64_t failing) {
    std::vector<bool> lives(kMaxCrewHelpers + 1, false);
    lives[0] = true;
    for (int m = 1; m <= asked; m++)
        lives[m] = !((failing >> m) & 1) && lives[StarterOf(m, roots)];
    return lives;
}

TEST(CrewTree, EveryHelperHasOneStarterAndSubtreesAddUp) {
    for (int roots : {1, 2, 5})
        for (int asked : {1, 2, 5, 14, 63}) {
            SCOPED_TRACE("roots " + std::to_string(roots) + ", asked " + std::to_string(asked));
            std::vector<int> starters(asked + 1, 0);
            for (int m = 1; m <= asked && m <= roots; m++) starters[m]++;
            for (int m = 1; m <= asked; m++) {
                const int first = FirstHelperStartedBy(m, roots);
                for (int c = first; c < first + kCrewFanOut && c <= asked; c++) {
                    starters[c]++;
                    EXPECT_EQ(StarterOf(c, roots), m);
                }
            }
            for (int m = 1; m <= asked; m++) EXPECT_EQ(starters[m], 1) << "helper " << m;
            int fromCaller = 0;
            for (int m = 1; m <= asked && m <= roots; m++)
                fromCaller += HelpersBelow(m, asked, roots);
            EXPECT_EQ(fromCaller, asked);
            for (int m = 1; m <= asked; m++) {
                int below = 1;
                const int first = FirstHelperStartedBy(m, roots);
                for (int c = first; c < first + kCrewFanOut && c <= asked; c++)
                    below += HelpersBelow(c, asked, roots);
                EXPECT_EQ(HelpersBelow(m, asked, roots), below) << "helper " << m;
            }
        }
}

// Items of one round, each to be done once by whichever member takes it; runs counted
// per member.
struct Round {
    std::atomic<int> next{0};
    int items = 0;
    std::vector<std::atomic<int>> doneCount = std::vector<std::atomic<int>>(4000);
    std::vector<std::atomic<int>> runs = std::vector<std::atomic<int>>(kMaxCrewHelpers + 1);
};

void TakeItems(void* context, int32_t member) {
    Round* round = static_cast<Round*>(context);
    round->runs[member]++;
    for (int i = round->next++; i < round->items; i = round->next++) round->doneCount[i]++;
}

void ExpectEveryItemOnce(const Round& round) {
    int wrong = 0;
    for (int i = 0; i < round.items; i++) wrong += round.doneCount[i] != 1;
    EXPECT_EQ(wrong, 0) << "items not done exactly once";
}

struct StartCase {
    int asked;
    int roots;  // the helpers the caller starts itself
    uint64_t failing;
};

TEST(WorkCrew, RoundsRunEveryExistingMemberWhicheverStartsFail) {
    const StartCase cases[] = {
        {6, 1, 0},
        {6, 1, HelpersNumbered({1})},      // the caller's own start: no helper at all
        {6, 1, HelpersNumbered({2})},      // helper 1's first: 2, 4, 5 missing
        {14, 1, HelpersNumbered({3})},     // a subtree of the second generation
        {14, 1, HelpersNumbered({2, 3})},  // helper 1 alone
        {14, 1, HelpersFrom(2, 14)},       // every start a helper makes
        {14, 1, HelpersNumbered({14})},    // the last one
        {kMaxCrewHelpers + 5, 1, HelpersNumbered({5, 40})},
        {14, 2, HelpersNumbered({1})},      // one of two trees
        {14, 2, HelpersNumbered({1, 2})},   // both
        {14, 14, HelpersNumbered({3, 9})},  // the caller starts them all
    };
    for (const StartCase& k : cases) {
        SCOPED_TRACE("asked " + std::to_string(k.asked) + ", roots " + std::to_string(k.roots) +
                     ", failing " + std::to_string(k.failing));
        const ScopedSeam refuse(&gCrewStartSeam, CrewStartSeam{k.failing, k.roots, false});
        const int asked = k.asked < kMaxCrewHelpers ? k.asked : kMaxCrewHelpers;
        const std::vector<bool> lives = LivingMembers(asked, k.roots, k.failing);
        const int expected = static_cast<int>(std::count(lives.begin(), lives.end(), true)) - 1;
        const int before = ThreadsBeforeACrew();
        WorkCrew crew;
        ASSERT_TRUE(StartWorkCrew(k.asked, &crew));
        EXPECT_LE(crew.helperCount, asked);
        // Three rounds, the first while the helpers still start one another.
        for (int r = 0; r < 3; r++) {
            Round round;
            round.items = 4000;
            RunOnCrew(&crew, TakeItems, &round);
            ExpectEveryItemOnce(round);
            EXPECT_EQ(round.runs[0], 1);
            for (int m = 1; m <= kMaxCrewHelpers; m++)
                EXPECT_TRUE(lives[m] || round.runs[m] == 0) << "helper " << m << " ran";
        }
        EXPECT_EQ(AwaitCrewStarted(&crew), expected);
        EXPECT_EQ(crew.helperCount, expected);
        EXPECT_EQ(ThreadsOfThisProcess(), before + expected);
        Round last;
        last.items = 4000;
        RunFinalRoundOnCrew(&crew, TakeItems, &last);
        ExpectEveryItemOnce(last);
        // Each helper takes one run of a final round and ends: every one ran once.
        for (int m = 0; m <= kMaxCrewHelpers; m++)
            EXPECT_EQ(last.runs[m], lives[m] ? 1 : 0) << "member " << m;
        // After it the caller runs alone.
        Round after;
        after.items = 10;
        RunOnCrew(&crew, TakeItems, &after);
        ExpectEveryItemOnce(after);
        StopWorkCrew(&crew);
        EXPECT_EQ(crew.state, nullptr);
        EXPECT_EQ(ThreadsOnceThereAre(before), before);
    }
}

struct EndingCase {
    int asked;
    int roots;
    uint64_t failing;
    int keep;
};

// A round that ends the helpers above keep: each of those that ran it ran it once and is
// gone; the next round and the final one run the helpers that remain, each once in the
// final one, and every round does every item once.
TEST(WorkCrew, HelpersEndingAboveTheKeptOnesLeaveTheLaterRoundsToTheRest) {
    const EndingCase cases[] = {
        {6, 1, 0, 1},
        {14, 1, 0, 3},
        {14, 1, HelpersNumbered({2}), 3},  // helper 1's first subtree missing
        {14, 1, HelpersNumbered({14}), 13},
        {14, 14, HelpersNumbered({5, 9}), 3},  // the caller starts them all
        {kMaxCrewHelpers, 1, 0, 2},
    };
    for (const EndingCase& k : cases) {
        SCOPED_TRACE("asked " + std::to_string(k.asked) + ", roots " + std::to_string(k.roots) +
                     ", failing " + std::to_string(k.failing) + ", keep " +
                     std::to_string(k.keep));
        const ScopedSeam seam(&gCrewStartSeam, CrewStartSeam{k.failing, k.roots, true});
        const std::vector<bool> lives = LivingMembers(k.asked, k.roots, k.failing);
        const int existing = static_cast<int>(std::count(lives.begin(), lives.end(), true)) - 1;
        const int before = ThreadsBeforeACrew();
        WorkCrew crew;
        ASSERT_TRUE(StartWorkCrew(k.asked, &crew));
        Round first;
        first.items = 4000;
        RunOnCrewEndingAbove(&crew, TakeItems, &first, k.keep);
        ExpectEveryItemOnce(first);
        int gone = 0;
        for (int m = 1; m <= kMaxCrewHelpers; m++) {
            EXPECT_TRUE(lives[m] || first.runs[m] == 0) << "helper " << m << " ran";
            if (m > k.keep) {
                EXPECT_LE(first.runs[m], 1) << "helper " << m << " ran twice";
            }
            gone += m > k.keep && first.runs[m] > 0;
        }
        EXPECT_EQ(AwaitCrewStarted(&crew), existing);
        EXPECT_EQ(ThreadsOnceThereAre(before + existing - gone), before + existing - gone);
        Round second;
        second.items = 4000;
        RunOnCrew(&crew, TakeItems, &second);
        ExpectEveryItemOnce(second);
        Round last;
        last.items = 4000;
        RunFinalRoundOnCrew(&crew, TakeItems, &last);
        ExpectEveryItemOnce(last);
        for (int m = 1; m <= kMaxCrewHelpers; m++) {
            const bool remains = lives[m] && !(m > k.keep && first.runs[m] > 0);
            if (!remains) {
                EXPECT_EQ(second.runs[m], 0) << "helper " << m << " came back";
            }
            EXPECT_EQ(last.runs[m], remains ? 1 : 0) << "member " << m;
        }
        StopWorkCrew(&crew);
        EXPECT_EQ(ThreadsOnceThereAre(before), before);
    }
}

// Without helper 1 the helpers of the caller's other trees may not all end early (the
// counts of the missing ones need a helper that stays); the rounds still end, once each.
TEST(WorkCrew, WithoutTheFirstHelperEndingEarlyNeverLeavesARoundWaiting) {
    for (int keep : {1, 2, 5}) {
        SCOPED_TRACE("keep " + std::to_string(keep));
        const ScopedSeam seam(&gCrewStartSeam, CrewStartSeam{HelpersNumbered({1}), 3, true});
        const int before = ThreadsBeforeACrew();
        WorkCrew crew;
        ASSERT_TRUE(StartWorkCrew(14, &crew));
        for (int r = 0; r < 3; r++) {
            Round round;
            round.items = 4000;
            RunOnCrewEndingAbove(&crew, TakeItems, &round, keep);
            ExpectEveryItemOnce(round);
            EXPECT_EQ(round.runs[1], 0);
        }
        Round last;
        last.items = 4000;
        RunFinalRoundOnCrew(&crew, TakeItems, &last);
        ExpectEveryItemOnce(last);
        StopWorkCrew(&crew);
        EXPECT_EQ(ThreadsOnceThereAre(before), before);
    }
}

TEST(WorkCrew, AStopAtAnyMomentOfTheStartsLeavesNoThread) {
    const int before = ThreadsBeforeACrew();
    for (int run = 0; run < 40; run++) {
        SCOPED_TRACE("run " + std::to_string(run));
        // Trees of one, two and three roots, and the platform's own choice.
        const ScopedSeam shape(&gCrewStartSeam, CrewStartSeam{0, run % 4, false});
        WorkCrew crew;
        ASSERT_TRUE(StartWorkCrew(3 + run % 12, &crew));
        if (run % 2) {
            Round round;
            round.items = run * 10;
            RunOnCrew(&crew, TakeItems, &round);
            ExpectEveryItemOnce(round);
        }
        StopWorkCrew(&crew);
        EXPECT_EQ(ThreadsOnceThereAre(before), before);
    }
}

// Passes over one picture whose helpers start late, partly or not at all write what
// the pass on the caller's thread alone writes, and leave no thread.
struct PassCase {
    int32_t members;
    int32_t roots;  // 0: the platform's choice
    uint64_t failing;
    bool antialias;
};

std::vector<uint8_t> RenderOnce(const PictureShape& shape, bool antialias, int32_t members,
                                const ToneCheckPoint& checkPoint, TonePassResult expected) {
    TestPicture picture = MakeTestPicture(shape);
    FillInput(&picture,
              [](int r, int c, int p) { return uint32_t((r * 7 + c * 3 + p * 85) & 255); });
    TonePassOptions options = DefaultTonePassOptions();
    options.members = PassMemberSettings{members, 0};
    const ToneField field = {10.0 * 0.5 / 71, 3.0, -5.0, antialias};
    EXPECT_EQ(RunTonePass(WholeViewOf(&picture), field, checkPoint, options), expected);
    return picture.output;
}

TEST(WorkCrew, PassesWithHelpersThatFailToStartWriteTheOneThreadBytes) {
    const PictureShape shape = {700, 260, 3, 1};
    const PassCase cases[] = {
        {15, 0, 0, false},
        {15, 1, 0, true},
        {15, 1, HelpersNumbered({1}), true},
        {15, 1, HelpersNumbered({2}), false},
        {15, 1, HelpersFrom(2, 14), true},
        {9, 1, HelpersNumbered({3, 8}), true},
        {9, 0, HelpersNumbered({3, 8}), false},
    };
    const ToneCheckPoint none = {nullptr, nullptr};
    for (const PassCase& k : cases) {
        SCOPED_TRACE("members " + std::to_string(k.members) + ", roots " +
                     std::to_string(k.roots) + ", failing " + std::to_string(k.failing) +
                     (k.antialias ? ", antialiased" : ""));
        const std::vector<uint8_t> alone = RenderOnce(shape, k.antialias, 1, none,
                                                      kTonePassFinished);
        // Helpers ending as the rows run out, natively too.
        const ScopedSeam refuse(&gCrewStartSeam, CrewStartSeam{k.failing, k.roots, true});
        const int before = ThreadsBeforeACrew();
        EXPECT_EQ(RenderOnce(shape, k.antialias, k.members, none, kTonePassFinished), alone);
        EXPECT_EQ(ThreadsOnceThereAre(before), before);
    }
}

bool StopAtOnce(void* context, int32_t, int32_t) {
    ++*static_cast<int*>(context);
    return false;
}

TEST(WorkCrew, ManyShortPassesInARowAndCancelsWhileHelpersStartLeaveNoThread) {
    const int before = ThreadsBeforeACrew();
    const PictureShape small = {90, 64, 3, 1};
    const std::vector<uint8_t> alone = RenderOnce(small, true, 1, {nullptr, nullptr},
                                                  kTonePassFinished);
    for (int pass = 0; pass < 60; pass++) {
        SCOPED_TRACE("pass " + std::to_string(pass));
        const int32_t members = 2 + pass % 14;
        // As a tree every other pass, else as the platform starts them.
        const ScopedSeam shape(&gCrewStartSeam, CrewStartSeam{0, pass % 2, pass % 4 < 2});
        if (pass % 3 == 2) {
            // Cancelled at the first check point, before any round, its helpers still
            // starting one another: nothing written, nothing left.
            int calls = 0;
            const std::vector<uint8_t> output = RenderOnce(
                small, true, members, {StopAtOnce, &calls}, kTonePassCancelled);
            EXPECT_EQ(calls, 1);
            EXPECT_EQ(output, std::vector<uint8_t>(output.size(), small.untouched));
        } else {
            EXPECT_EQ(RenderOnce(small, true, members, {nullptr, nullptr}, kTonePassFinished),
                      alone);
        }
        EXPECT_EQ(ThreadsOnceThereAre(before), before);
    }
}

}  // namespace
