// Every allocation of the module fails in turn: the whole host sequence from
// filterhost's suites (with the dialog's preview played by a stand-in, and silently),
// and a preview build without a dialog. Each run must end either as the run without failures did, or with -108 at
// the call that could not get its memory, the host's output untouched; and once the
// host has let go, nothing the module took may be left.
#include <gtest/gtest.h>

#include <stdlib.h>
#include <string.h>

#include <map>
#include <string>
#include <vector>

#include "entry/plugin_main.h"
#include "entry_host.h"
#include "host/global_heap.h"
#include "host/handles.h"
#include "memory/block_heap.h"
#include "params/tone_params.h"
#include "render/render_tone.h"
#include "tone_dialog_stand_in.h"
#include "ui/dialog_confirm.h"
#include "ui/preview_build.h"
#include "ui/preview_geometry.h"

namespace {

// The block heap of these tests: counts, fails the chosen allocation, and knows what
// is still taken. Each allocation is labelled with the step that asked for it.
struct WatchedHeap {
    int allocations = 0;
    int failAt = 0;  // 1-based; 0: none fails
    std::map<void*, size_t> live;
    std::string step;
    std::vector<std::string> steps;  // per allocation, in order
};
WatchedHeap gHeap;

void* WatchedAllocate(size_t bytes) {
    ++gHeap.allocations;
    gHeap.steps.push_back(gHeap.step);
    if (gHeap.allocations == gHeap.failAt) return nullptr;
    void* block = malloc(bytes);
    if (block) gHeap.live[block] = bytes;
    return block;
}

void WatchedRelease(void* block) {
    EXPECT_EQ(1u, gHeap.live.erase(block)) << "a block released twice or never taken";
    free(block);
}

struct HeapGuard {
    HeapGuard() { gHeap = WatchedHeap(); }
    const ScopedSeam<BlockHeapHooks> heap{&gBlockHeapHooks,
                                          BlockHeapHooks{WatchedAllocate, WatchedRelease}};
};

// The dialog as the stand-in plays it: the preview is set up, drawn, drawn with a
// render, and OK pressed.
Boolean PreviewAndConfirm(FilterGlobals* globals) {
    const std::string outer = gHeap.step;
    gHeap.step = "dialog";
    globals->paneRect = Rect{0, 0, 30, 40};
    AllocPreviewBuffers(globals);
    SetUpPreview(globals);
    BuildPreview(globals, false);
    BuildPreview(globals, true);
    *globals->result = ConfirmedResult(globals);
    FreePreviewBuffers(globals);
    gHeap.step = outer;
    return *globals->result == noErr;
}

struct Outcome {
    std::vector<uint8_t> output;
    std::vector<uint8_t> beforeFailedCall;  // the output as the failing call found it
    std::string failedStep;                 // empty when every call succeeded
    int16_t failure = noErr;
};

struct Call {
    const char* step;
    int16_t selector;
};

const int kRows = 23, kColumns = 31;

// One host run: calls until one fails, as a host does, then lets go of the
// module's parameter handle and globals as unloading would.
Outcome RunSequence(const std::vector<Call>& calls, bool dialog) {
    HostOptions options;
    options.dialog = dialog;
    EntryHost host(ScatteredPicture(kRows, kColumns, 3), options);
    host.record.filterRect = Rect{4, 5, 19, 27};
    intptr_t slot = 0;
    Outcome outcome;
    for (const Call& call : calls) {
        gHeap.step = call.step;
        int16_t result = -1;
        const std::vector<uint8_t> before = host.Output();
        PluginMain(call.selector, &host.record, &slot, &result);
        if (result != noErr) {
            outcome.beforeFailedCall = before;
            outcome.failedStep = call.step;
            outcome.failure = result;
            break;
        }
        if (call.selector == filterSelectorContinue) {
            // The host's Continue loop ends once nothing more is asked for.
            EXPECT_EQ(0, host.record.inRect.bottom - host.record.inRect.top);
        }
    }
    gHeap.step = "unload";
    outcome.output = host.Output();
    if (host.record.parameters) DisposeOwnHandle(host.record.parameters);
    if (slot) GlobalBlockFreeLocked(reinterpret_cast<void*>(slot));
    return outcome;
}

struct SequenceCase {
    const char* name;
    bool dialog;
};

class AllocationFailure : public ::testing::TestWithParam<SequenceCase> {
protected:
    void SetUp() override { gHostKind = hostOther; }
    const ScopedSeam<ToneDialogStandIn> dialog{&gToneDialogStandIn, PreviewAndConfirm};

    std::vector<Call> Calls() const {
        std::vector<Call> calls;
        if (GetParam().dialog) calls.push_back({"Parameters", filterSelectorParameters});
        calls.push_back({"Prepare", filterSelectorPrepare});
        calls.push_back({"Start", filterSelectorStart});
        calls.push_back({"Continue", filterSelectorContinue});
        calls.push_back({"Finish", filterSelectorFinish});
        return calls;
    }
};

TEST_P(AllocationFailure, EndsAsWithoutFailureOrWithMemFullAndTheOutputUntouched) {
    HeapGuard guard;
    const std::vector<uint8_t> untouched = ScatteredPicture(kRows, kColumns, 3).pixels;
    const bool withDialog = GetParam().dialog;
    const Outcome reference = RunSequence(Calls(), withDialog);
    ASSERT_EQ("", reference.failedStep) << reference.failure;
    ASSERT_NE(reference.output, untouched) << "the run renders nothing";
    EXPECT_TRUE(gHeap.live.empty());
    const std::vector<std::string> steps = gHeap.steps;
    const int count = gHeap.allocations;
    ASSERT_GE(count, withDialog ? 7 : 4);

    for (int k = 1; k <= count; ++k) {
        const std::string step = steps[size_t(k - 1)];
        SCOPED_TRACE("allocation " + std::to_string(k) + " of " + std::to_string(count) +
                     ", asked for in " + step);
        gHeap = WatchedHeap();
        gHeap.failAt = k;
        const Outcome outcome = RunSequence(Calls(), withDialog);
        EXPECT_TRUE(gHeap.live.empty()) << gHeap.live.size() << " blocks left";
        if (outcome.failedStep.empty()) {
            // Only the dialog's preview may do without a block: its pane stays black,
            // or its render waits for the next redraw, and the run goes on.
            EXPECT_TRUE(step == "dialog" || step == "Prepare" || step == "Parameters") << step;
            EXPECT_EQ(outcome.output, reference.output);
        } else {
            EXPECT_EQ(memFullErr, outcome.failure);
            EXPECT_NE("dialog", step);
            // The failing call wrote nothing. The dialog's preview renders into the
            // host's output buffer as it runs; without it nothing was written at all.
            EXPECT_EQ(outcome.output, outcome.beforeFailedCall);
            if (!withDialog) {
                EXPECT_EQ(outcome.output, untouched);
            }
        }
        if (step == "Continue") {
            EXPECT_EQ("Continue", outcome.failedStep);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Runs, AllocationFailure,
                         ::testing::Values(SequenceCase{"WithTheDialog", true},
                                           SequenceCase{"Silent", false}),
                         [](const ::testing::TestParamInfo<SequenceCase>& param_info) {
                             return std::string(param_info.param.name);
                         });

// A preview built without a dialog, from filterhost's suites, over an image with a
// transparency plane behind the three colour planes the record counts.
TEST(AllocationFailure, APreviewBuildWithoutTheDialogLeavesNothingBehind) {
    HeapGuard guard;
    const int rows = 17, columns = 21;
    const HostImage picture = ScatteredPicture(rows, columns, 3, true);
    HostOptions alphaBehind;
    alphaBehind.alphaInPlanes = false;
    std::vector<uint8_t> output;
    auto build = [&]() {
        EntryHost host(picture, alphaBehind);
        host.record.filterRect = {2, 3, int16_t(rows), int16_t(columns - 1)};
        FilterGlobals globals;
        int16_t result = noErr;
        ToneParams params;
        SetDefaultParams(&params);
        ToneParams* address = &params;
        host.record.parameters = reinterpret_cast<Handle>(&address);
        memset(&globals, 0, sizeof globals);
        globals.filterRecord = &host.record;
        globals.result = &result;
        globals.hasTransparencyPlane = 1;
        globals.paneRect = Rect{0, 0, 25, 33};
        AllocPreviewBuffers(&globals);
        SetUpPreview(&globals);
        BuildPreview(&globals, true);
        const int16_t afterBuild = result;
        FreePreviewBuffers(&globals);
        output = host.Output();
        return afterBuild;
    };

    ASSERT_EQ(noErr, build());
    const int count = gHeap.allocations;
    ASSERT_EQ(6, count) << "three preview buffers and the render's map rows, band table and one "
                           "band";
    const std::vector<uint8_t> rendered = output;
    for (int k = 1; k <= count; ++k) {
        SCOPED_TRACE("allocation " + std::to_string(k));
        gHeap = WatchedHeap();
        gHeap.failAt = k;
        const int16_t result = build();
        EXPECT_TRUE(gHeap.live.empty());
        if (k <= 3) {
            // A pane without its buffers shows nothing and renders nothing.
            EXPECT_EQ(noErr, result);
            EXPECT_EQ(output, picture.pixels);
        } else {
            EXPECT_EQ(memFullErr, result);
            EXPECT_EQ(output, picture.pixels) << "the output was written";
        }
    }
    EXPECT_NE(rendered, picture.pixels);
}

}  // namespace
