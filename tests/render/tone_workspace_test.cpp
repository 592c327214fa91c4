// Passes through a kept workspace, as the dialog's previews run them: the same bytes
// as passes that take their own storage, whatever the order of sizes, modes and
// cancels; no block taken again while what is held is enough; helpers kept between
// passes and gone, with every block, once the workspace is released.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <map>
#include <string>
#include <vector>

#include "engine/tone_pass.h"
#include "engine/tone_workspace.h"
#include "memory/block_heap.h"
#include "process_threads.h"
#include "reference_render_tone.h"
#include "scoped_seam.h"
#include "test_picture.h"

namespace {

struct HeapWatch {
    int calls = 0;
    std::map<void*, size_t> live;
};
HeapWatch gHeap;

void* CountedAllocate(size_t bytes) {
    gHeap.calls++;
    void* block = malloc(bytes);
    if (block) gHeap.live[block] = bytes;
    return block;
}

void CountedRelease(void* block) {
    EXPECT_EQ(gHeap.live.erase(block), 1u) << "a block released twice or never taken";
    free(block);
}

ToneField FieldOf(bool antialias, int16_t coarseness) {
    ToneParams params;
    SetDefaultParams(&params);
    params.antialias = antialias ? 1 : 0;
    params.coarseness = coarseness;
    return ReferenceField(ClampedParams(params), 1.0);
}

void FillPattern(TestPicture* picture) {
    const uint32_t full = FullScaleOf(picture->shape);
    FillInput(picture, [&](int r, int c, int p) {
        return uint32_t((r * 29 + c * 13 + p * 71) % (full + 1));
    });
}

bool StopAtSecond(void* context, int32_t, int32_t) { return ++*static_cast<int*>(context) != 2; }

struct Step {
    PictureShape shape;
    bool antialias;
    int16_t coarseness;
    bool cancel;  // stopped at its second check point
    bool takes;   // takes blocks: what the workspace holds is not enough
};

TEST(ToneWorkspace, PassesWriteWhatFreshPassesWriteAndTakeBlocksOnlyWhenTheyNeedMore) {
    const ScopedSeam heap(&gBlockHeapHooks, BlockHeapHooks{CountedAllocate, CountedRelease});
    gHeap = HeapWatch();
    const int threadsBefore = ThreadsOfThisProcess();
    // 3000 rows of 700 RGB pixels need several bands.
    const Step steps[] = {
        {{3000, 700, 3, 1}, false, 0, false, true},
        {{3000, 700, 3, 1}, false, 40, false, false},
        {{3000, 700, 3, 1}, true, 0, false, true},      // larger map rows
        {{3000, 700, 3, 1}, false, -30, false, false},  // smaller map rows fit
        {{3000, 700, 3, 1}, true, 0, true, false},
        {{3000, 700, 3, 1}, true, 0, false, false},
        {{3100, 700, 3, 1}, true, 0, false, true},    // a longer last band
        {{1000, 300, 4, 2}, false, 0, false, false},  // fewer, shorter bands
        {{500, 2000, 8, 2}, true, 20, false, true},   // wider rows
        {{3000, 700, 3, 1}, false, 0, false, true},
    };
    ToneWorkspace workspace;
    OpenToneWorkspace(&workspace);
    TonePassOptions kept = DefaultTonePassOptions();
    kept.members = PassMemberSettings{4, 0};
    kept.workspace = &workspace;
    TonePassOptions fresh = kept;
    fresh.workspace = nullptr;
    for (size_t n = 0; n < sizeof steps / sizeof steps[0]; n++) {
        const Step& step = steps[n];
        SCOPED_TRACE("step " + std::to_string(n));
        const ToneField field = FieldOf(step.antialias, step.coarseness);
        TestPicture expected = MakeTestPicture(step.shape);
        FillPattern(&expected);
        TestPicture picture = expected;
        int freshCalls = 0, keptCalls = 0;
        const ToneCheckPoint freshStop = {step.cancel ? StopAtSecond : nullptr, &freshCalls};
        const ToneCheckPoint keptStop = {step.cancel ? StopAtSecond : nullptr, &keptCalls};
        const TonePassResult result = RunTonePass(WholeViewOf(&expected), field, freshStop,
                                                  fresh);
        const int callsBefore = gHeap.calls;
        EXPECT_EQ(RunTonePass(WholeViewOf(&picture), field, keptStop, kept), result);
        EXPECT_EQ(result, step.cancel ? kTonePassCancelled : kTonePassFinished);
        EXPECT_EQ(gHeap.calls > callsBefore, step.takes);
        ASSERT_EQ(picture.output, expected.output);
        // Once they have all started, whenever that is.
        EXPECT_EQ(AwaitCrewStarted(&workspace.crew), 3);
        EXPECT_EQ(ThreadsOfThisProcess(), threadsBefore + 3) << "the helpers wait for more";
    }
    ReleaseToneWorkspace(&workspace);
    EXPECT_EQ(ThreadsOnceThereAre(threadsBefore), threadsBefore);
    EXPECT_TRUE(gHeap.live.empty()) << gHeap.live.size() << " blocks left";
}

TEST(ToneWorkspace, AnEmptyWorkspaceReleasesNothingAndAPassWithoutHelpersStartsNone) {
    const int threadsBefore = ThreadsOfThisProcess();
    ToneWorkspace workspace;
    OpenToneWorkspace(&workspace);
    ReleaseToneWorkspace(&workspace);
    TonePassOptions options = DefaultTonePassOptions();
    options.members = PassMemberSettings{1, 0};
    options.workspace = &workspace;
    TestPicture picture = MakeTestPicture({300, 200, 1, 1});
    FillPattern(&picture);
    EXPECT_EQ(RunTonePass(WholeViewOf(&picture), FieldOf(false, 0),
                          ToneCheckPoint{nullptr, nullptr}, options),
              kTonePassFinished);
    EXPECT_EQ(ThreadsOnceThereAre(threadsBefore), threadsBefore);
    EXPECT_TRUE(workspace.holdsStorage);
    ReleaseToneWorkspace(&workspace);
    EXPECT_FALSE(workspace.holdsStorage);
}

}  // namespace
