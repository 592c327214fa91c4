// The pass's helper threads in a real Windows process: they exist while the pass
// runs, the check points come on the calling thread, and none is left once the pass
// has ended, finished or cancelled.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "engine/tone_pass.h"
#include "engine/tone_workspace.h"
#include "engine/work_crew.h"
#include "process_threads.h"
#include "test_picture.h"

namespace {

// The helpers start one another while the pass goes on: with a count to wait for,
// the check points wait until there are that many threads, once.
struct Watch {
    DWORD caller = 0;
    int offCallerCalls = 0;
    int mostThreads = 0;
    int stopAt = 0;  // 0: never stop
    int calls = 0;
    int waitForAt = 0;  // 0: count at once
};

bool WatchCheckPoint(void* context, int32_t, int32_t) {
    Watch* watch = static_cast<Watch*>(context);
    watch->offCallerCalls += GetCurrentThreadId() != watch->caller;
    // Once every helper has been seen the rest may end as the rows run out.
    const bool waits = watch->waitForAt && watch->mostThreads < watch->waitForAt;
    const int n = waits ? ThreadsOnceThereAre(watch->waitForAt) : ThreadsOfThisProcess();
    if (n > watch->mostThreads) watch->mostThreads = n;
    return ++watch->calls != watch->stopAt;
}

TEST(RenderThreads, HelpersWorkDuringThePassAndNoneOutlivesIt) {
    TonePassOptions options = DefaultTonePassOptions();
    options.members = PassMemberSettings{6, 0};
    // Coarseness 0, scale 1, antialiased.
    const ToneField field = {10.0 * 0.5 / 101, 0.0, 0.0, true};
    for (int stopAt : {0, 2, 5}) {
        SCOPED_TRACE("stop at check point " + std::to_string(stopAt));
        TestPicture picture = MakeTestPicture({450, 300, 3, 1});
        FillInput(&picture,
                  [](int r, int c, int p) { return uint32_t((r + 3 * c + 5 * p) & 255); });
        Watch watch;
        watch.caller = GetCurrentThreadId();
        watch.stopAt = stopAt;
        // Wine may start threads of its own (when the buffers are made, say): the
        // count to come back to is the one just before the pass.
        const int before = ThreadsOfThisProcess();
        ASSERT_GT(before, 0);
        watch.waitForAt = before + 5;
        const TonePassResult result = RunTonePass(
            WholeViewOf(&picture), field, ToneCheckPoint{WatchCheckPoint, &watch}, options);
        EXPECT_EQ(result, stopAt ? kTonePassCancelled : kTonePassFinished);
        EXPECT_EQ(watch.offCallerCalls, 0);
        EXPECT_EQ(watch.mostThreads, before + 5) << "five helpers beside the caller";
        // A crew not joined would leave its five helpers waiting for a next round.
        EXPECT_EQ(ThreadsOnceThereAre(before), before);
    }
}

// Puts the process's processors back however the test ends.
struct ScopedProcessAffinity {
    DWORD_PTR saved = 0;
    DWORD_PTR system = 0;
    bool held = false;
    ScopedProcessAffinity() {
        held = GetProcessAffinityMask(GetCurrentProcess(), &saved, &system) != 0;
    }
    ~ScopedProcessAffinity() {
        if (held) SetProcessAffinityMask(GetCurrentProcess(), saved);
    }
};

TEST(RenderThreads, UnderAOneProcessorAffinityThePassStartsNoHelper) {
    const ScopedProcessAffinity restore;
    ASSERT_TRUE(restore.held);
    const DWORD_PTR lowest = restore.saved & (~restore.saved + 1);
    ASSERT_TRUE(SetProcessAffinityMask(GetCurrentProcess(), lowest));
    EXPECT_EQ(UsableProcessorCount(), 1);
    // Work enough for many members, had the machine's count been taken.
    TestPicture picture = MakeTestPicture({1200, 1000, 3, 1});
    FillInput(&picture, [](int r, int c, int p) { return uint32_t((r + 3 * c + 5 * p) & 255); });
    Watch watch;
    watch.caller = GetCurrentThreadId();
    const int before = ThreadsOfThisProcess();
    const ToneField field = {10.0 * 0.5 / 101, 0.0, 0.0, true};
    EXPECT_EQ(RunTonePass(WholeViewOf(&picture), field, ToneCheckPoint{WatchCheckPoint, &watch},
                          DefaultTonePassOptions()),
              kTonePassFinished);
    EXPECT_EQ(watch.mostThreads, before);
}

TEST(RenderThreads, AWorkspaceKeepsItsHelpersBetweenPassesAndReleasingItEndsThem) {
    TonePassOptions options = DefaultTonePassOptions();
    options.members = PassMemberSettings{5, 0};
    ToneWorkspace workspace;
    OpenToneWorkspace(&workspace);
    options.workspace = &workspace;
    const ToneField field = {10.0 / 101, 0.0, 0.0, false};
    const int before = ThreadsOfThisProcess();
    for (int pass = 0; pass < 3; pass++) {
        TestPicture picture = MakeTestPicture({400, 300, 3, 1});
        FillInput(&picture, [](int r, int c, int p) { return uint32_t((r + c + p) & 255); });
        Watch watch;
        watch.caller = GetCurrentThreadId();
        watch.waitForAt = before + 4;
        EXPECT_EQ(RunTonePass(WholeViewOf(&picture), field,
                              ToneCheckPoint{WatchCheckPoint, &watch}, options),
                  kTonePassFinished);
        EXPECT_EQ(watch.offCallerCalls, 0);
        EXPECT_EQ(watch.mostThreads, before + 4);
        EXPECT_EQ(AwaitCrewStarted(&workspace.crew), 4);
        EXPECT_EQ(ThreadsOfThisProcess(), before + 4) << "the helpers wait for the next pass";
    }
    ReleaseToneWorkspace(&workspace);
    EXPECT_EQ(ThreadsOnceThereAre(before), before);
}

}  // namespace
