/*
 * Runs the preview's opening request against a fake host. SetUpPreview fills in the request fields
 * and calls the record's advanceState, which here is RecordingAdvance: it notes the planes asked
 * for and returns a prepared answer. With a transparency plane there are two requests, one that
 * includes the plane so it can be copied out, and one without it. The callback delivers no pixels,
 * so a test has to place its samples in the picture beforehand. Log and host pointer are globals
 * shared with the callback.
 */
#include <gtest/gtest.h>

#include "preview_fixture.h"
#include "ui/preview_geometry.h"

namespace {

// What the host saw at each advanceState, and what it answers.
struct AdvanceLog {
    // Goes on counting past 4, while the arrays keep only the first four calls.
    int calls = 0;
    int16_t planesSeen[4] = {};
    int16_t hiPlaneSeen[4] = {};
    OSErr answers[4] = {};
};

// advanceState is a plain function pointer without a context argument, so the callback reaches the
// host under test through this pointer.
PreviewHost* gHost = nullptr;
AdvanceLog gLog;

OSErr RecordingAdvance() {
    const int n = gLog.calls++;
    if (n < 4) {
        gLog.planesSeen[n] = gHost->record.planes;
        gLog.hiPlaneSeen[n] = gHost->record.inHiPlane;
        return gLog.answers[n];
    }
    return noErr;
}

class PreviewSetUp : public ::testing::Test {
protected:
    void SetUp() override {
        // Clears the counts and answers left by the previous test; a test sets its answers after
        // this.
        gLog = AdvanceLog();
        gHost = &host;
    }
    void TearDown() override {
        // Runs before the host is destroyed, and also after tests that allocated nothing.
        FreePreviewBuffers(&host.globals);
        gHost = nullptr;
    }
    // A 16-bit grey image with its transparency plane behind the grey samples, as
    // the host delivers it while the request includes that plane.
    void SetUpGrey16WithTransparency(const uint16_t* alpha, int count) {
        // The delivered rows hold two samples per pixel.
        host.SetUp(2, count, 2, 2);
        for (int r = 0; r < 2; ++r) {
            for (int c = 0; c < count; ++c) {
                SetInputSample(&host.picture, r, c, 0, 1000);
                SetInputSample(&host.picture, r, c, 1, alpha[c]);
            }
        }
        // SetUp laid the rows out with two samples per pixel, but the record names only the grey
        // plane. SetUpPreview adds the transparency plane to the request itself.
        host.record.planes = 1;
        host.record.imageMode = plugInModeGray16;
        host.record.advanceState = RecordingAdvance;
        host.globals.hasTransparencyPlane = 1;
        // Comes after hasTransparencyPlane is set, since without that flag no transparency copy is
        // allocated.
        AllocPreviewBuffers(&host.globals);
    }
    PreviewHost host;
};

TEST_F(PreviewSetUp, RequestsTheWholeImageAndCentresOnTheFilterRectangle) {
    host.SetUp(500, 300, 3, 1);
    host.record.advanceState = RecordingAdvance;
    host.record.filterRect = Rect{10, 20, 111, 71};
    host.globals.zoomLevel = 5;
    // The request fails, yet the fields below are still checked: rectangles, planes, centre and
    // zoom are in place even when the host refuses.
    gLog.answers[0] = -42;
    EXPECT_EQ(-42, SetUpPreview(&host.globals));
    EXPECT_EQ(-42, host.result);
    EXPECT_EQ(1, gLog.calls);
    for (const Rect* r : {&host.record.inRect, &host.record.outRect, &host.record.maskRect}) {
        EXPECT_EQ(0, r->top);
        EXPECT_EQ(0, r->left);
        EXPECT_EQ(500, r->bottom);
        EXPECT_EQ(300, r->right);
    }
    EXPECT_EQ(60.0, host.globals.panRow);     // 10 + 101 div 2
    EXPECT_EQ(45.0, host.globals.panColumn);  // 20 + 51 div 2
    EXPECT_EQ(1, host.globals.zoomLevel);
    // 1.0 in 16.16 fixed point, meaning the image is requested unscaled.
    EXPECT_EQ(0x10000, host.record.inputRate);
    EXPECT_EQ(0x10000, host.record.maskRate);
    EXPECT_EQ(0, host.record.inLoPlane);
    EXPECT_EQ(0, host.record.outLoPlane);
    EXPECT_EQ(2, host.record.inHiPlane);
    EXPECT_EQ(2, host.record.outHiPlane);
    EXPECT_EQ(255, host.record.inputPadding);
    EXPECT_EQ(255, host.record.outputPadding);
    EXPECT_EQ(255, host.record.maskPadding);
}

TEST_F(PreviewSetUp, SixteenBitTransparencyMapsToEightBits) {
    const uint16_t alpha[] = {32768, 32767, 255, 127, 65535, 128};
    // The values match a division by 128 without remainder, capped at 255: 127 gives 0, 128 and
    // 255 give 1, and 32768 gives 256, which becomes 255. The cap also covers 65535, above the
    // 16-bit mode's full value of 32768.
    const uint8_t expected[] = {255, 255, 1, 0, 255, 1};
    SetUpGrey16WithTransparency(alpha, 6);
    EXPECT_EQ(noErr, SetUpPreview(&host.globals));
    ASSERT_EQ(2, gLog.calls);
    EXPECT_EQ(2, gLog.planesSeen[0]);  // the first request includes the extra plane
    EXPECT_EQ(1, gLog.hiPlaneSeen[0]);
    EXPECT_EQ(1, gLog.planesSeen[1]);  // the second does not
    EXPECT_EQ(0, gLog.hiPlaneSeen[1]);
    EXPECT_EQ(1, host.record.planes);
    for (int r = 0; r < 2; ++r) {
        for (int c = 0; c < 6; ++c) {
            // The copy has no row padding: row r starts at r times the image width.
            EXPECT_EQ(expected[c], host.globals.transparencyCopy[r * 6 + c]) << r << "," << c;
        }
    }
}

TEST_F(PreviewSetUp, EightBitTransparencyIsCopiedFromBehindTheColourSamples) {
    host.SetUp(3, 4, 4, 1);
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 4; ++c) {
            // 7 occurs nowhere among the transparency values (0 to 3, 10 to 13, 20 to 23), so a
            // colour sample copied by mistake would be noticed.
            for (int k = 0; k < 3; ++k) SetInputSample(&host.picture, r, c, k, 7);
            SetInputSample(&host.picture, r, c, 3, uint8_t(r * 10 + c));
        }
    host.record.planes = 3;
    host.record.advanceState = RecordingAdvance;
    host.globals.hasTransparencyPlane = 1;
    AllocPreviewBuffers(&host.globals);
    SetUpPreview(&host.globals);
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 4; ++c)
            EXPECT_EQ(r * 10 + c, host.globals.transparencyCopy[r * 4 + c]);
}

// The first request only serves the transparency copy, so its failure isn't passed on; the second
// request's answer becomes the result. The input transparency is 0 throughout, so the 255s can't
// have been copied from it.
TEST_F(PreviewSetUp, FailedFirstRequestLeavesTheCopyOpaqueAndStillAsksAgain) {
    const uint16_t alpha[] = {0, 0, 0};
    SetUpGrey16WithTransparency(alpha, 3);
    gLog.answers[0] = -108;
    EXPECT_EQ(noErr, SetUpPreview(&host.globals));
    EXPECT_EQ(2, gLog.calls);
    EXPECT_EQ(noErr, host.result);
    EXPECT_EQ(1, host.record.planes);
    for (int i = 0; i < 6; ++i) EXPECT_EQ(255, host.globals.transparencyCopy[i]);
}

}  // namespace
