// The selector handlers called from filterhost's suites (entry_host.h): what each asks
// of the host and how the run goes on or stops.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "entry/lifecycle.h"
#include "entry_host.h"
#include "host/handles.h"
#include "params/script_params.h"
#include "params/tone_params.h"
#include "tone_dialog_stand_in.h"

namespace {

// These tests call the selector handlers directly on a FilterGlobals whose record and result word
// belong to the fixture, then read back what changed: the record's request rectangles, the
// globals, the result and the counters kept by the host's session. Every test starts from cleared
// globals and a result of 0, so a non-zero result can only come from a handler. The parameter
// block a handler makes stays in the record for later steps, and TearDown frees it. DoContinue is
// run only after DoStart, because Start makes the request that Continue renders and then empties.
class Lifecycle : public ::testing::Test {
protected:
    void SetUp() override {
        globals = {};
        globals.result = &result;
        globals.filterRecord = &host.record;
    }
    void TearDown() override {
        if (host.record.parameters) DisposeOwnHandle(host.record.parameters);
    }
    // Goes through the record's handle on each call and keeps no pointer, so it sees the block
    // that is there now. Tests that dereference it run SetUpParameters first.
    ToneParams* Params() { return ParamsOfHandle(host.record.parameters); }

    // 12 rows, 9 columns and 3 planes; the rectangles and plane numbers expected below follow from
    // these sizes.
    EntryHost host{ScatteredPicture(12, 9, 3)};
    FilterGlobals globals;
    int16_t result = 0;
};

// Stricter than "covers no pixels": all four sides must be 0. {0, 4, 12, 4} has no width, yet it
// is not empty here.
bool IsEmpty(const Rect& r) {
    return r.top == 0 && r.left == 0 && r.bottom == 0 && r.right == 0;
}
// A template, so that the record's 16-bit Rect and the module's VRect can both be compared, each
// with its own kind.
template <typename R>
bool Same(const R& a, const R& b) {
    return a.top == b.top && a.left == b.left && a.bottom == b.bottom && a.right == b.right;
}

TEST_F(Lifecycle, SetUpMakesDefaultsAndForgetsPreviewBuffers) {
    uint8_t dummy;
    // Only a non-null marker: the three pointers must differ from null beforehand, or the checks
    // below would prove nothing.
    globals.previewPixels = globals.previewMask = globals.transparencyCopy = &dummy;
    // Both flags start true, so the test tells the one that set-up clears from the one it must
    // leave alone.
    host.record.supportsPadding = true;
    host.record.cannotUndo = true;
    SetUpParameters(&globals);
    EXPECT_FALSE(host.record.supportsPadding);
    EXPECT_TRUE(host.record.cannotUndo);
    EXPECT_EQ(globals.previewPixels, nullptr);
    EXPECT_EQ(globals.previewMask, nullptr);
    EXPECT_EQ(globals.transparencyCopy, nullptr);
    ASSERT_NE(Params(), nullptr);
    EXPECT_EQ(Params()->scale, 1);
    // The OR is 0 only if each of the four fields is 0, since a bit set in one of them survives.
    EXPECT_EQ(Params()->coarseness | Params()->xOffset | Params()->yOffset | Params()->antialias,
              0);
}

TEST_F(Lifecycle, SetUpKeepsTheBlockOfAnEarlierRun) {
    SetUpParameters(&globals);
    // 42 and 7 differ from the defaults 0 and 1, so a block that was made anew or reset would
    // show.
    Params()->coarseness = 42;
    Params()->scale = 7;
    Handle first = host.record.parameters;
    // Raised again to show that the second set-up still clears the flag, although it keeps the
    // block.
    host.record.supportsPadding = true;
    SetUpParameters(&globals);
    // Compared as a copy: on 64-bit targets the packed record's pointers are not
    // 8-byte aligned, so no reference may bind to them.
    EXPECT_EQ(Handle(host.record.parameters), first);
    EXPECT_EQ(Params()->coarseness, 42);
    EXPECT_EQ(Params()->scale, 7);
    EXPECT_FALSE(host.record.supportsPadding);
}

TEST_F(Lifecycle, TransparencyPlaneNeedsOneOrThreeColourPlanesAndTheHostsFlag) {
    struct Case {
        int16_t planes, transparency, expected;
    };
    // The rows share one set of globals. The third row expects 0 right after a 1, so the flag must
    // be worked out afresh on each set-up and not merely raised.
    const Case cases[] = {{1, 1, 1}, {3, 1, 1}, {3, 0, 0}, {2, 1, 0}, {4, 1, 0}, {1, 0, 0}};
    for (const Case& c : cases) {
        host.record.planes = c.planes;
        host.record.inTransparencyMask = c.transparency;
        SetUpParameters(&globals);
        EXPECT_EQ(globals.hasTransparencyPlane, c.expected) << c.planes << "/" << c.transparency;
    }
}

// Print documents: the host's flag, and planes that are exactly the inks, so that the
// plane behind them is the transparency (CMYK's four, a duotone's one, or the layer
// planes the host names; a multichannel document names none by itself).
TEST_F(Lifecycle, TransparencyPlaneOfPrintModesFollowsTheirInks) {
    struct Case {
        int16_t mode, planes, layerPlanes, transparency, expected;
    };
    // The ink count is layerPlanes if the host gives one, else 4 for CMYK and 1 for duotone. So
    // CMYK with 3 planes gives 0 when layerPlanes is 0 (3 is not 4), but 1 when layerPlanes is 3.
    // Five planes over four layer planes give 0, as the plane behind the inks is then an extra
    // channel.
    const Case cases[] = {
        {plugInModeCMYKColor, 4, 4, 1, 1},
        {plugInModeCMYKColor, 4, 0, 1, 1},
        {plugInModeCMYK64, 4, 4, 1, 1},
        {plugInModeCMYKColor, 4, 4, 0, 0},
        {plugInModeCMYKColor, 3, 0, 1, 0},
        {plugInModeCMYKColor, 5, 4, 1, 0},
        {plugInModeCMYKColor, 3, 3, 1, 1},
        {plugInModeDuotone, 1, 0, 1, 1},
        {plugInModeDuotone16, 1, 1, 1, 1},
        {plugInModeDuotone, 2, 1, 1, 0},
        {plugInModeMultichannel, 3, 0, 1, 0},
        {plugInModeMultichannel, 3, 3, 1, 1},
        {plugInModeDeepMultichannel, 1, 1, 1, 1},
        {plugInModeDeepMultichannel, 2, 2, 0, 0},
        // Grey and RGB keep their rule whatever the layer fields say.
        {plugInModeRGBColor, 3, 2, 1, 1},
        {plugInModeRGB48, 4, 4, 1, 0},
        {plugInModeGray16, 1, 0, 1, 1},
        {plugInModeGrayScale, 2, 2, 1, 0},
    };
    for (const Case& c : cases) {
        host.record.imageMode = c.mode;
        host.record.planes = c.planes;
        host.record.inLayerPlanes = c.layerPlanes;
        host.record.inTransparencyMask = c.transparency;
        SetUpParameters(&globals);
        EXPECT_EQ(globals.hasTransparencyPlane, c.expected)
            << "mode " << c.mode << " planes " << c.planes << " layer " << c.layerPlanes << "/"
            << c.transparency;
    }
}

TEST_F(Lifecycle, ParametersAsksForTheDialogAndPrepareNeedsNoMemory) {
    DoParameters(&globals);
    EXPECT_EQ(globals.showDialog, 1);
    // Non-zero beforehand, so the zeros below must have been written by DoPrepare.
    host.record.bufferSpace = 5;
    host.record.maxSpace = 6;
    DoPrepare(&globals);
    EXPECT_EQ(host.record.bufferSpace, 0);
    EXPECT_EQ(host.record.maxSpace, 0);
}

TEST_F(Lifecycle, SilentStartRequestsExactlyTheFilterRect) {
    host.record.filterRect = {3, 2, 10, 8};
    DoStart(&globals);
    const FilterRecord& r = host.record;
    EXPECT_EQ(result, 0);
    EXPECT_EQ(host.session.advanceStateCalls, 1);
    EXPECT_TRUE(Same(r.inRect, r.filterRect));
    EXPECT_TRUE(Same(r.outRect, r.filterRect));
    EXPECT_TRUE(Same(r.maskRect, r.filterRect));
    // The render rectangle is counted from the filter rectangle's corner: 10 - 3 = 7 rows and 8 -
    // 2 = 6 columns, starting at 0, 0.
    EXPECT_TRUE(Same(globals.renderRect, VRect{0, 0, 7, 6}));
    // The rates are 16.16 fixed-point numbers, so 0x10000 is 1.0, the picture at its full size.
    EXPECT_EQ(r.inputRate, 0x10000);
    EXPECT_EQ(r.maskRate, 0x10000);
    EXPECT_EQ(r.inLoPlane, 0);
    // Plane bounds are inclusive: 0 to 2 asks for all three planes.
    EXPECT_EQ(r.inHiPlane, 2);
    EXPECT_EQ(r.outLoPlane, 0);
    EXPECT_EQ(r.outHiPlane, 2);
    EXPECT_EQ(r.inputPadding, 255);
    EXPECT_EQ(r.outputPadding, 255);
    EXPECT_EQ(r.maskPadding, 255);
}

// As filterhost --no-advance-state fills the record.
TEST_F(Lifecycle, StartWithoutAdvanceStateCancels) {
    host.record.advanceState = nullptr;
    // A request left over from before, which Start has to empty even though it gives up at once.
    host.record.inRect = {1, 1, 5, 5};
    DoStart(&globals);
    EXPECT_EQ(result, userCanceledErr);
    EXPECT_TRUE(IsEmpty(host.record.inRect));
    EXPECT_TRUE(IsEmpty(host.record.outRect));
    EXPECT_TRUE(IsEmpty(host.record.maskRect));
    EXPECT_EQ(Handle(host.record.parameters), nullptr) << "nothing else is done";
}

// An error no step of the module makes itself, so that the result can only be the
// host's answer.
OSErr HOSTCALL RefuseWithMinus42() { return -42; }

TEST_F(Lifecycle, AdvanceStateErrorIsTheResultAndEmptiesTheRequest) {
    // Replaces the host's own callback, so Start gets as far as asking for the image and is
    // refused there.
    host.record.advanceState = RefuseWithMinus42;
    DoStart(&globals);
    EXPECT_EQ(result, -42);
    EXPECT_TRUE(IsEmpty(host.record.inRect));
    EXPECT_TRUE(IsEmpty(host.record.outRect));
    EXPECT_TRUE(IsEmpty(host.record.maskRect));
}

TEST_F(Lifecycle, StartWithoutADialogToShowNeverGoesOnAsConfirmed) {
    // The native build has no dialog; the run must stop rather than render unasked.
    // The host's play mode asks for the dialog, as filterhost --dialog does.
    host.descriptorParameters.playInfo = plugInDialogDisplay;
    // Sets showDialog, without which Start would take the silent path and render.
    DoParameters(&globals);
    DoStart(&globals);
    EXPECT_NE(result, 0);
    // Start uses up the request for the dialog even when none could be shown.
    EXPECT_EQ(globals.showDialog, 0);
    EXPECT_EQ(host.session.advanceStateCalls, 0);
    EXPECT_TRUE(IsEmpty(host.record.inRect));
    EXPECT_TRUE(IsEmpty(host.record.outRect));
    EXPECT_TRUE(IsEmpty(host.record.maskRect));
}

TEST_F(Lifecycle, ContinueRendersOnceAndEndsTheLoop) {
    DoStart(&globals);
    // Continue works on the image Start obtained, so the test stops here if Start failed.
    ASSERT_EQ(result, 0);
    std::vector<uint8_t> before = host.Output();
    DoContinue(&globals);
    EXPECT_EQ(result, 0);
    EXPECT_NE(host.Output(), before) << "the render wrote the output";
    // The tone is two-level: no sample may hold a value between 0 and 255.
    for (uint8_t v : host.Output()) EXPECT_TRUE(v == 0 || v == 255);
    EXPECT_GT(host.session.progressCalls, 0);
    // Three empty rectangles tell the host that nothing more is wanted; otherwise it would call
    // Continue again.
    EXPECT_TRUE(IsEmpty(host.record.inRect));
    EXPECT_TRUE(IsEmpty(host.record.outRect));
    EXPECT_TRUE(IsEmpty(host.record.maskRect));
}

TEST_F(Lifecycle, ZeroWidthFilterRectRendersNothing) {
    // Full height but no width. The sides are not all 0, so the empty outRect at the end shows
    // that Continue cleared the request although it had nothing to render.
    host.record.filterRect = {0, 4, 12, 4};
    DoStart(&globals);
    std::vector<uint8_t> before = host.Output();
    DoContinue(&globals);
    EXPECT_EQ(result, 0);
    EXPECT_EQ(host.Output(), before);
    EXPECT_EQ(host.session.progressCalls, 0);
    EXPECT_TRUE(IsEmpty(host.record.outRect));
}

// Finish hands the parameters to the host's scripting system; that the host's
// close of the descriptor fails (filterhost's never does: this one makes the
// descriptor, then answers an error) is not the run's failure.
struct FailingClose {
    int calls = 0;
    PIDescriptorHandle made = nullptr;
};
// Global because the callback's signature has no room for a pointer to the test's own data.
FailingClose gFailingClose;

OSErr HOSTCALL MakeTheDescriptorAndFail(PIWriteDescriptor token, PIDescriptorHandle* made) {
    ++gFailingClose.calls;
    // The host's real close runs first, so that a descriptor exists to be handed over despite the
    // error returned afterwards.
    HostWriteDescriptorProcs()->closeWriteDescriptorProc(token, made);
    gFailingClose.made = *made;
    return -1;
}

TEST_F(Lifecycle, FinishWritesTheParametersBackAndReportsNoWriteError) {
    gFailingClose = FailingClose();
    // A copy of the host's table, so that replacing one entry leaves the table itself unchanged.
    // It has to live until DoFinish has returned.
    WriteDescriptorProcs write = *host.descriptorParameters.writeDescriptorProcs;
    write.closeWriteDescriptorProc = MakeTheDescriptorAndFail;
    host.descriptorParameters.writeDescriptorProcs = &write;
    SetUpParameters(&globals);
    ASSERT_NE(Params(), nullptr);
    *Params() = ToneParams{12, 3, -4, 5, 1};
    DoFinish(&globals);
    // Order and types count as well as values: the entries are compared one by one. The -4 shows
    // that the sign survives, and antialias goes out as a boolean, not an integer.
    const std::vector<DescriptorEntry> wanted = {
        {keyCoarseness, typeInteger, 12}, {keyScale, typeInteger, 3},
        {keyXOffset, typeInteger, -4},    {keyYOffset, typeInteger, 5},
        {keyAntialias, typeBoolean, 1},
    };
    const std::vector<DescriptorEntry> written = DescriptorHandleEntries(
        host.descriptorParameters.descriptor);
    // The loop indexes both lists by the length of wanted, so a shorter written list must stop the
    // test here.
    ASSERT_EQ(written.size(), wanted.size());
    for (size_t i = 0; i < wanted.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(written[i].key, wanted[i].key);
        EXPECT_EQ(written[i].type, wanted[i].type);
        EXPECT_EQ(written[i].value, wanted[i].value);
    }
    EXPECT_EQ(gFailingClose.calls, 1);
    // The descriptor is kept for the host although closing it answered -1.
    EXPECT_EQ(host.descriptorParameters.descriptor, gFailingClose.made);
    EXPECT_EQ(result, noErr);
}

// Without memory for the parameter block the step reports -108; Parameters still
// asks for the dialog, Start ends before the dialog or any request of the image.
struct NoParameterBlockCase {
    // Becomes the end of the test's name, so it may hold only letters, digits and underscores and
    // must differ from case to case.
    const char* what;
    void (*handler)(FilterGlobals*);
    int16_t showDialogBefore;
    int16_t showDialogAfter;
    // False for Parameters, which must leave the rectangles as they were; true for Start, which
    // empties them when it fails.
    bool requestsEmptied;
};

int gDialogsShown;
// Confirms at once, so a Start that wrongly reached the dialog would be counted and would go on to
// ask for the image.
Boolean ConfirmAtOnce(FilterGlobals*) {
    ++gDialogsShown;
    return true;
}

class LifecycleWithoutParameterBlock
    : public Lifecycle,
      public ::testing::WithParamInterface<NoParameterBlockCase> {
protected:
    void SetUp() override {
        Lifecycle::SetUp();
        // The counter is global and would otherwise carry over from one case to the next.
        gDialogsShown = 0;
    }
    // A member, so it is in place before SetUp and lasts until the fixture is destroyed.
    const ScopedSeam<ToneDialogStandIn> dialog{&gToneDialogStandIn, ConfirmAtOnce};
};

TEST_P(LifecycleWithoutParameterBlock, ReportsMemFull) {
    const NoParameterBlockCase& c = GetParam();
    const Rect earlier = {1, 1, 5, 5};
    // Not empty beforehand, so that both outcomes can be seen: emptied by Start, untouched by
    // Parameters.
    host.record.inRect = host.record.outRect = host.record.maskRect = earlier;
    globals.showDialog = c.showDialogBefore;
    {
        // Grants no block at all. The inner braces end the refusal as soon as the handler returns,
        // before the checks run.
        BlockHeapRefusal refusal(0);
        c.handler(&globals);
    }
    EXPECT_EQ(result, memFullErr);
    EXPECT_EQ(Handle(host.record.parameters), nullptr);
    // With the dialog asked for, Start leaves the flag at 1 here, as it ends before the step that
    // uses it up.
    EXPECT_EQ(globals.showDialog, c.showDialogAfter);
    EXPECT_EQ(gDialogsShown, 0);
    EXPECT_EQ(host.session.advanceStateCalls, 0);
    EXPECT_EQ(IsEmpty(host.record.inRect), c.requestsEmptied);
    EXPECT_EQ(IsEmpty(host.record.outRect), c.requestsEmptied);
    EXPECT_EQ(IsEmpty(host.record.maskRect), c.requestsEmptied);
}

INSTANTIATE_TEST_SUITE_P(
    Steps, LifecycleWithoutParameterBlock,
    ::testing::Values(NoParameterBlockCase{"Parameters", DoParameters, 0, 1, false},
                      NoParameterBlockCase{"SilentStart", DoStart, 0, 0, true},
                      NoParameterBlockCase{"StartWithTheDialog", DoStart, 1, 1, true}),
    [](const ::testing::TestParamInfo<NoParameterBlockCase>& param) {
        return std::string(param.param.what);
    });

}  // namespace
