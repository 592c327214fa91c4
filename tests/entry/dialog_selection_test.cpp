// A run with the dialog over a selection away from the image's corner: the preview
// asked for the whole image, so Start must render the selection's own rows and
// columns of those buffers, and the result is what the silent run gives.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <string>
#include <vector>

#include "entry/plugin_main.h"
#include "entry_host.h"
#include "host/handles.h"
#include "params/tone_params.h"
#include "tone_dialog_stand_in.h"
#include "ui/dialog_confirm.h"
#include "ui/preview_build.h"
#include "ui/preview_geometry.h"

namespace {

const int16_t kRows = 23, kColumns = 31, kPlanes = 3;
const Rect kSelection = {4, 5, 19, 27};

bool gRenderBeforeOk;

// The real dialog's steps up to OK: the preview is set up (the whole-image request)
// and drawn, and, when the user waits for it, drawn again with a render.
Boolean PreviewAndConfirm(FilterGlobals* globals) {
    globals->paneRect = Rect{0, 0, 30, 40};
    AllocPreviewBuffers(globals);
    SetUpPreview(globals);
    BuildPreview(globals, false);
    if (gRenderBeforeOk) BuildPreview(globals, true);
    *globals->result = ConfirmedResult(globals);
    FreePreviewBuffers(globals);
    return *globals->result == noErr;
}

// One run from the first call to Finish, from filterhost's suites; the host's output
// afterwards.
std::vector<uint8_t> RunFilter(bool withDialog) {
    HostOptions options;
    options.dialog = withDialog;
    EntryHost host(ScatteredPicture(kRows, kColumns, kPlanes), options);
    host.record.filterRect = kSelection;
    intptr_t slot = 0;
    int16_t result = -1;
    std::vector<int16_t> selectors = {filterSelectorPrepare, filterSelectorStart,
                                      filterSelectorContinue, filterSelectorFinish};
    if (withDialog) selectors.insert(selectors.begin(), filterSelectorParameters);
    for (int16_t selector : selectors) {
        PluginMain(selector, &host.record, &slot, &result);
        EXPECT_EQ(noErr, result) << "selector " << selector;
        // Parameters that show in every pixel, the same for both runs.
        if (ParamsOfHandle(host.record.parameters)) {
            ParamsOfHandle(host.record.parameters)->scale = 2;
            ParamsOfHandle(host.record.parameters)->coarseness = 30;
        }
    }
    if (host.record.parameters) DisposeOwnHandle(host.record.parameters);
    free(reinterpret_cast<void*>(slot));
    return host.Output();
}

struct DialogCase {
    const char* name;
    bool renderBeforeOk;
};

class DialogSelection : public ::testing::TestWithParam<DialogCase> {
protected:
    void SetUp() override {
        gHostKind = hostOther;
        gRenderBeforeOk = GetParam().renderBeforeOk;
    }
};

TEST_P(DialogSelection, RendersTheSelectionAsTheSilentRunDoes) {
    const std::vector<uint8_t> silent = RunFilter(false);
    const ScopedSeam dialog(&gToneDialogStandIn, PreviewAndConfirm);
    const std::vector<uint8_t> withDialog = RunFilter(true);

    const HostImage untouched = ScatteredPicture(kRows, kColumns, kPlanes);
    int changedInside = 0, changedOutside = 0, differing = 0;
    for (int r = 0; r < kRows; ++r) {
        for (int c = 0; c < kColumns; ++c) {
            const bool inside = r >= kSelection.top && r < kSelection.bottom &&
                                c >= kSelection.left && c < kSelection.right;
            for (int p = 0; p < kPlanes; ++p) {
                const size_t at = (size_t(r) * kColumns + c) * kPlanes + p;
                const bool changed = silent[at] != untouched.pixels[at];
                (inside ? changedInside : changedOutside) += changed;
                differing += withDialog[at] != silent[at];
            }
        }
    }
    ASSERT_GT(changedInside, 0) << "the silent run rendered nothing";
    ASSERT_EQ(0, changedOutside) << "the silent run wrote outside the selection";
    EXPECT_EQ(0, differing) << "samples where the dialog run differs from the silent run";
}

INSTANTIATE_TEST_SUITE_P(Confirmations, DialogSelection,
                         ::testing::Values(DialogCase{"OkAfterTheRenderedPreview", true},
                                           DialogCase{"OkBeforeThePreviewRendered", false}),
                         [](const ::testing::TestParamInfo<DialogCase>& param) {
                             return std::string(param.param.name);
                         });

}  // namespace
