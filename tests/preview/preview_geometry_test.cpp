/*
 * Pins down the arithmetic between the preview pane and the image: which source rectangle a zoom
 * level and pan centre show, how far a drag moves that centre, and how large the preview's buffers
 * are. The fixture holds a host whose globals carry pane, zoom and pan. A test changes those
 * fields and then calls the geometry functions, which read them afresh, so the fields have to be
 * set before the call. Expected values are literals worked out for a 96 × 96 pane, so a change of
 * pane or image size in the fixture invalidates them.
 */
#include <gtest/gtest.h>

#include "preview_fixture.h"
#include "ui/preview_geometry.h"
#include "ui/zoom_steps.h"

namespace {

// The rectangle is written top, left, bottom, right, with the bottom and right edges exclusive.
struct VisibleCase {
    int zoomLevel;
    VRect expected;
};

class PreviewGeometry : public ::testing::Test {
protected:
    // 500 rows × 300 columns, pan centre on the image centre, 96 × 96 pane.
    void SetUp() override { host.SetUp(500, 300, 1, 1); }
    // Recomputed from the globals on each call, so a test may change zoom or pan between two
    // calls.
    VRect Visible() {
        VRect r;
        VisibleSourceRect(&host.globals, &r);
        return r;
    }
    PreviewHost host;
};

void ExpectRect(const VRect& expected, const VRect& actual) {
    EXPECT_EQ(expected.top, actual.top);
    EXPECT_EQ(expected.left, actual.left);
    EXPECT_EQ(expected.bottom, actual.bottom);
    EXPECT_EQ(expected.right, actual.right);
}

// The span is pane side times zoom factor, laid around the centre (250, 150). Level 2 spans 192,
// so rows run from 250 - 96 = 154 to 346. At level 4 the span of 384 exceeds the 300 columns, and
// the rectangle is centred on the image instead: (300 - 384) / 2 = -42.
TEST_F(PreviewGeometry, VisibleRectangleAtEachZoomLevel) {
    const VisibleCase cases[] = {
        {1, {202, 102, 298, 198}},   {2, {154, 54, 346, 246}},  {3, {106, 6, 394, 294}},
        {4, {58, -42, 442, 342}},    {0, {226, 126, 274, 174}}, {-1, {234, 134, 266, 166}},
        {-10, {246, 146, 254, 154}},
    };
    for (const VisibleCase& c : cases) {
        SCOPED_TRACE(c.zoomLevel);
        host.globals.zoomLevel = int16_t(c.zoomLevel);
        ExpectRect(c.expected, Visible());
    }
}

TEST_F(PreviewGeometry, ZoomFactorsAndLabels) {
    const struct {
        int level;
        double factor;
        int percent;
    } cases[] = {
        {-10, 1.0 / 12, 1200},
        {-9, 1.0 / 11, 1100},
        {-8, 0.1, 1000},
        {-7, 1.0 / 9, 900},
        {-6, 0.125, 800},
        {-5, 1.0 / 7, 700},
        {-4, 1.0 / 6, 600},
        {-3, 0.2, 500},
        {-2, 0.25, 400},
        {-1, 1.0 / 3, 300},
        {0, 0.5, 200},
        {1, 1, 100},
        {2, 2, 50},
        {3, 3, 33},
        {4, 4, 25},
        {5, 5, 20},
        {6, 6, 17},
        {7, 7, 14},
        {8, 8, 13},
        {9, 9, 11},
        {10, 10, 10},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.level);
        host.globals.zoomLevel = int16_t(c.level);
        EXPECT_DOUBLE_EQ(c.factor, ZoomFactor(&host.globals));
        EXPECT_EQ(c.percent, ZoomPercentOfLevel(c.level));
    }
}

TEST_F(PreviewGeometry, PanStaysWithinTheImageAtZoomOne) {
    PanPreview(&host.globals, -10000, -10000);  // drag right and down: centre moves up-left
    // Half the pane covers 48 image pixels at zoom 1, so the centre stops 48 short of each edge:
    // 500 - 48 = 452 and 300 - 48 = 252.
    EXPECT_EQ(452.0, host.globals.panRow);
    EXPECT_EQ(252.0, host.globals.panColumn);
    PanPreview(&host.globals, 10000, 10000);
    EXPECT_EQ(48.0, host.globals.panRow);
    EXPECT_EQ(48.0, host.globals.panColumn);
}

TEST_F(PreviewGeometry, PanMovesByTheZoomFactorPerPanePixel) {
    const struct {
        int level;
        int dx, dy;
        double column, row;
    } cases[] = {
        {2, 10, 0, 130.0, 250.0},  // zoom 2: 10 pane pixels are 20 image columns
        {1, 5, 3, 145.0, 247.0},
        {0, 5, 3, 147.5, 248.5},  // zoom 0: half an image pixel per pane pixel
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.level);
        // Zoom and centre are set again for each case because PanPreview changes the centre in
        // place. The moves are small enough that the edge limits don't interfere.
        host.globals.zoomLevel = int16_t(c.level);
        host.globals.panRow = 250;
        host.globals.panColumn = 150;
        PanPreview(&host.globals, c.dx, c.dy);
        EXPECT_DOUBLE_EQ(c.column, host.globals.panColumn);
        EXPECT_DOUBLE_EQ(c.row, host.globals.panRow);
    }
}

// With 20 rows in a 96-row pane there is nothing to pan: the rectangle starts at (20 - 96) / 2 =
// -38 whatever panRow says. PanPreview also writes the middle row, 10, back into panRow, even for
// a drag of 0.
TEST_F(PreviewGeometry, ShortImageIsCentredAndIgnoresThePan) {
    host.SetUp(20, 300, 1, 1);
    host.globals.panRow = 3;
    VRect r = Visible();
    EXPECT_EQ(-38, r.top);
    EXPECT_EQ(58, r.bottom);
    for (int dy : {-50, 0, 7, 400}) {
        host.globals.panRow = 3;
        PanPreview(&host.globals, 0, dy);
        EXPECT_EQ(10.0, host.globals.panRow) << dy;
    }
}

// The unrounded top is 100.5 - 48 = 52.5. Rounding half to even would give 52. The bottom follows
// the rounded top, so the height stays 96.
TEST_F(PreviewGeometry, FractionalPanRoundsHalfAwayFromZero) {
    host.globals.panRow = 100.5;
    EXPECT_EQ(53, Visible().top);
    EXPECT_EQ(149, Visible().bottom);
}

TEST_F(PreviewGeometry, ZoomOutStopsWhereTheSpanLeavesSixteenBits) {
    // 96-pixel pane: 341 × 96 = 32736 still fits, 342 × 96 does not.
    EXPECT_TRUE(ZoomLevelAllowed(&host.globals, 341));
    EXPECT_FALSE(ZoomLevelAllowed(&host.globals, 342));
    EXPECT_TRUE(ZoomLevelAllowed(&host.globals, -9));
    // At the last allowed level the rectangle is still the centred span.
    host.globals.zoomLevel = 341;
    VRect r = Visible();
    EXPECT_EQ(32736, r.bottom - r.top);
    EXPECT_EQ((500 - 32736) / 2, r.top);
}

// A result of 0 means refusal.
TEST(PreviewBufferSize, RefusesEmptyAndOversizedProducts) {
    EXPECT_EQ(4u * 96 * 96, PreviewBufferSize(4, 96, 96));
    EXPECT_EQ(0u, PreviewBufferSize(0, 96, 96));
    EXPECT_EQ(0u, PreviewBufferSize(4, -96, 96));
    // This product, about 805 million, is smaller than the 32767 × 32767 accepted below, so the
    // total alone can't be what decides the refusal.
    EXPECT_EQ(0u, PreviewBufferSize(4, 96, int64_t(1) << 21));
    EXPECT_EQ(size_t(32767) * 32767, PreviewBufferSize(1, 32767, 32767));
    // A big document's transparency copy: a side of up to 300,000.
    EXPECT_EQ(size_t(300000) * 4, PreviewBufferSize(1, 300000, 4));
    EXPECT_EQ(size_t(4) * 96 * 100000, PreviewBufferSize(4, 96, 100000));
}

TEST_F(PreviewGeometry, BuffersAreAllocatedOnlyWhereMissingAndFreedTogether) {
    host.SetUp(50, 40, 3, 1, 10, 20);
    host.globals.hasTransparencyPlane = 1;
    // 200 bytes is one per pixel of the 10 × 20 pane. The block is left to FreePreviewBuffers,
    // which clears its pointer with the others.
    uint8_t* existingMask = static_cast<uint8_t*>(malloc(200));
    host.globals.previewMask = existingMask;
    AllocPreviewBuffers(&host.globals);
    ASSERT_NE(nullptr, host.globals.previewPixels);
    ASSERT_NE(nullptr, host.globals.transparencyCopy);
    EXPECT_EQ(existingMask, host.globals.previewMask);
    // Room for (planes + 1) × paneW × paneH and C × R bytes.
    memset(host.globals.previewPixels, 1, 4 * 10 * 20);
    // Filling the full 800 and 2000 bytes lets a memory checker catch an allocation that is too
    // short.
    memset(host.globals.transparencyCopy, 1, 50 * 40);
    FreePreviewBuffers(&host.globals);
    EXPECT_EQ(nullptr, host.globals.previewPixels);
    EXPECT_EQ(nullptr, host.globals.previewMask);
    EXPECT_EQ(nullptr, host.globals.transparencyCopy);
}

TEST_F(PreviewGeometry, NoTransparencyCopyWithoutTransparency) {
    AllocPreviewBuffers(&host.globals);
    EXPECT_EQ(nullptr, host.globals.transparencyCopy);
    FreePreviewBuffers(&host.globals);
}

}  // namespace
