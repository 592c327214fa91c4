// A host that cannot deliver the image the dialog's preview asks for (filterhost's
// suites with --fail-advance-state): Parameters, then Start with the dialog, whose
// stand-in opens the preview as the real dialog does, redraws it with a render and
// presses OK.
#include <gtest/gtest.h>

#include <vector>

#include "entry/plugin_main.h"
#include "entry_host.h"
#include "host/handles.h"
#include "tone_dialog_stand_in.h"
#include "ui/dialog_confirm.h"
#include "ui/preview_build.h"
#include "ui/preview_geometry.h"

namespace {

constexpr int kPane = 40;

// What the stand-in saw of the pane after each build, and what OK answered.
struct DialogLog {
    int opened = 0;
    std::vector<uint8_t> paneAfterOpen;
    std::vector<uint8_t> paneAfterRender;
    std::vector<uint8_t> maskAfterRender;
    int progressBeforeOk = -1;
    int advanceCallsBeforeOk = -1;
};
DialogLog gDialog;

std::vector<uint8_t> Copy(const uint8_t* bytes, size_t count) {
    return bytes ? std::vector<uint8_t>(bytes, bytes + count) : std::vector<uint8_t>();
}

// The steps of the real dialog: measure the pane, allocate, set up the preview,
// draw without a render, then the posted redraw with a render, then OK.
Boolean OpenRedrawAndConfirm(FilterGlobals* globals) {
    ++gDialog.opened;
    globals->paneRect = Rect{0, 0, kPane, kPane};
    AllocPreviewBuffers(globals);
    SetUpPreview(globals);
    const size_t paneBytes = PreviewBufferSize(kPane, kPane, PreviewPixelBytes(globals));
    // Stale bytes, as a fresh heap block may hold, so that "black" is a real check.
    if (globals->previewPixels) memset(globals->previewPixels, 0x5A, paneBytes);
    if (globals->previewMask) memset(globals->previewMask, 0x5A, size_t(kPane) * kPane);
    BuildPreview(globals, false);
    gDialog.paneAfterOpen = Copy(globals->previewPixels, paneBytes);
    BuildPreview(globals, true);
    gDialog.paneAfterRender = Copy(globals->previewPixels, paneBytes);
    gDialog.maskAfterRender = Copy(globals->previewMask, size_t(kPane) * kPane);
    gDialog.progressBeforeOk = gSession->progressCalls;
    gDialog.advanceCallsBeforeOk = gSession->advanceStateCalls;
    *globals->result = ConfirmedResult(globals);
    FreePreviewBuffers(globals);
    return *globals->result == noErr;
}

bool AllZero(const std::vector<uint8_t>& bytes) {
    for (uint8_t b : bytes)
        if (b != 0) return false;
    return true;
}

bool IsEmpty(const Rect& r) {
    return r.top == 0 && r.left == 0 && r.bottom == 0 && r.right == 0;
}

struct FailureCase {
    const char* name;
    int16_t planes;
    bool transparency;  // an alpha plane behind the colour planes, inTransparencyMask set
    bool staleBuffers;  // the record still points at an earlier call's buffers
};

// With the dialog, the alpha plane (if any) behind the planes the record counts, as
// the module can use it, and every advanceState failing with -108.
HostOptions FailingDialogHost() {
    HostOptions options;
    options.dialog = true;
    options.alphaInPlanes = false;
    options.failAdvanceState = true;
    return options;
}

class DialogWithoutImage : public ::testing::TestWithParam<FailureCase> {
protected:
    void SetUp() override {
        gDialog = DialogLog();
        gHostKind = hostOther;
        if (GetParam().staleBuffers) {
            // An earlier request of the whole image, served as advanceState serves it.
            host.record.inRect = host.record.outRect = host.record.filterRect;
            host.record.inHiPlane = host.record.outHiPlane = int16_t(GetParam().planes - 1);
            ASSERT_EQ(noErr, DeliverRequestedBuffers(&host.session));
            // Copies: the packed record's pointers may not bind to references.
            ASSERT_NE(nullptr, static_cast<void*>(host.record.inData));
            ASSERT_NE(nullptr, static_cast<void*>(host.record.outData));
        }
    }
    void TearDown() override {
        if (host.record.parameters) DisposeOwnHandle(host.record.parameters);
        if (slot) free(reinterpret_cast<void*>(slot));
    }
    int16_t Call(int16_t selector) {
        PluginMain(selector, &host.record, &slot, &result);
        return result;
    }

    const ScopedSeam<ToneDialogStandIn> dialog{&gToneDialogStandIn, OpenRedrawAndConfirm};
    EntryHost host{ScatteredPicture(24, 30, GetParam().planes, GetParam().transparency),
                   FailingDialogHost()};
    intptr_t slot = 0;
    int16_t result = -1;
};

TEST_P(DialogWithoutImage, PaneStaysBlackAndOkEndsStartWithTheRequestsError) {
    EXPECT_EQ(host.record.inTransparencyMask, GetParam().transparency ? 1 : 0);
    const std::vector<uint8_t> outputBefore = host.Output();
    ASSERT_EQ(noErr, Call(filterSelectorParameters));
    ASSERT_EQ(noErr, Call(filterSelectorPrepare));
    EXPECT_EQ(memFullErr, Call(filterSelectorStart));

    ASSERT_EQ(1, gDialog.opened);
    ASSERT_FALSE(gDialog.paneAfterOpen.empty());
    EXPECT_TRUE(AllZero(gDialog.paneAfterOpen)) << "the first picture is black";
    EXPECT_TRUE(AllZero(gDialog.paneAfterRender)) << "the rendered picture is black";
    EXPECT_TRUE(AllZero(gDialog.maskAfterRender));
    EXPECT_EQ(0, gDialog.progressBeforeOk) << "no render pass ran";
    // OK did not confirm: Start asked nothing more of the host and requests nothing.
    EXPECT_GT(gDialog.advanceCallsBeforeOk, 0) << "the preview asked for the image";
    EXPECT_EQ(gDialog.advanceCallsBeforeOk, host.session.advanceStateCalls);
    EXPECT_TRUE(IsEmpty(host.record.inRect));
    EXPECT_TRUE(IsEmpty(host.record.outRect));
    EXPECT_TRUE(IsEmpty(host.record.maskRect));
    EXPECT_EQ(host.Output(), outputBefore);
    FilterGlobals* globals = reinterpret_cast<FilterGlobals*>(slot);
    EXPECT_EQ(nullptr, globals->previewPixels);
    EXPECT_EQ(nullptr, globals->previewMask);
    EXPECT_EQ(nullptr, globals->transparencyCopy);
}

INSTANTIATE_TEST_SUITE_P(Hosts, DialogWithoutImage,
                         ::testing::Values(FailureCase{"Rgb", 3, false, false},
                                           FailureCase{"Grey", 1, false, false},
                                           FailureCase{"RgbWithTransparency", 3, true, false},
                                           FailureCase{"RgbWithStaleBuffers", 3, false, true}),
                         [](const ::testing::TestParamInfo<FailureCase>& param) {
                             return std::string(param.param.name);
                         });

// When the image does arrive, the same stand-in confirms and Start goes on.
TEST(DialogWithImage, OkConfirmsAndTheRenderedPaneShowsTheImage) {
    gDialog = DialogLog();
    const ScopedSeam dialog(&gToneDialogStandIn, OpenRedrawAndConfirm);
    gHostKind = hostOther;
    HostOptions withDialog;
    withDialog.dialog = true;
    EntryHost host(ScatteredPicture(24, 30, 3), withDialog);
    intptr_t slot = 0;
    int16_t result = -1;
    PluginMain(filterSelectorParameters, &host.record, &slot, &result);
    PluginMain(filterSelectorPrepare, &host.record, &slot, &result);
    PluginMain(filterSelectorStart, &host.record, &slot, &result);
    EXPECT_EQ(noErr, result);
    EXPECT_FALSE(AllZero(gDialog.paneAfterRender));
    EXPECT_GT(gDialog.progressBeforeOk, 0);
    DisposeOwnHandle(host.record.parameters);
    free(reinterpret_cast<void*>(slot));
}

struct ConfirmCase {
    const char* name;
    bool input;
    bool output;
    int16_t rows;
    int16_t request;  // what advanceState answered the preview's request
    int16_t resultBefore;
    int16_t confirmed;
};

class Confirm : public ::testing::TestWithParam<ConfirmCase> {};

TEST_P(Confirm, NeedsTheDeliveredImage) {
    const ConfirmCase c = GetParam();
    uint8_t byte = 0;
    FilterRecord record = {};
    record.imageSize = {c.rows, 5};
    record.inData = c.input ? &byte : nullptr;
    record.outData = c.output ? &byte : nullptr;
    int16_t result = c.resultBefore;
    FilterGlobals globals = {};
    globals.filterRecord = &record;
    globals.result = &result;
    globals.previewImageResult = c.request;
    EXPECT_EQ(c.confirmed, ConfirmedResult(&globals));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Confirm,
    ::testing::Values(ConfirmCase{"Delivered", true, true, 4, noErr, noErr, noErr},
                      // a render cancelled in the preview is no reason to refuse OK
                      ConfirmCase{"DeliveredAfterCancelledPreviewRender", true, true, 4, noErr,
                                  userCanceledErr, noErr},
                      ConfirmCase{"OutOfMemory", false, false, 4, memFullErr, memFullErr,
                                  memFullErr},
                      ConfirmCase{"BadParameters", false, false, 4, filterBadParameters,
                                  filterBadParameters, filterBadParameters},
                      // buffers left from an earlier call are not this request's delivery
                      ConfirmCase{"StaleBuffersFailedRequest", true, true, 4, memFullErr,
                                  memFullErr, memFullErr},
                      ConfirmCase{"StaleBuffersFailedRequestResultCleared", true, true, 4,
                                  memFullErr, noErr, memFullErr},
                      ConfirmCase{"NoOutputBuffer", true, false, 4, noErr, noErr, memFullErr},
                      ConfirmCase{"NoInputBuffer", false, true, 4, noErr, noErr, memFullErr},
                      // an image without pixels needs no buffers
                      ConfirmCase{"EmptyImage", false, false, 0, noErr, noErr, noErr}),
    [](const ::testing::TestParamInfo<ConfirmCase>& param) {
        return std::string(param.param.name);
    });

}  // namespace
