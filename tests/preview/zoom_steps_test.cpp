#include <gtest/gtest.h>

#include "preview_fixture.h"
#include "ui/preview_geometry.h"
#include "ui/zoom_steps.h"

namespace {

// Up to level 4 a step is 1. Beyond that the rungs shown grow by a half and a third in turn (4, 6,
// 8, 12, 16), so each second step doubles the level.
TEST(ZoomSteps, OutClimbsTheLadderBelowOneHundredAndSingleStepsAbove) {
    // Each level and the next one out; "+" goes back the same way.
    const int32_t pairs[][2] = {{-10, -9}, {-1, 0},  {0, 1},    {1, 2},    {2, 3},   {3, 4},
                                {4, 6},    {6, 8},   {8, 12},   {12, 16},  {16, 24}, {24, 32},
                                {32, 48},  {48, 64}, {96, 128}, {128, 192}};
    for (const auto& p : pairs) {
        EXPECT_EQ(p[1], ZoomLevelOut(p[0])) << p[0];
        EXPECT_EQ(p[0], ZoomLevelIn(p[1])) << p[1];
    }
    // Between the rungs (a level Fit chose) the next rung either way.
    EXPECT_EQ(16, ZoomLevelOut(13));
    EXPECT_EQ(12, ZoomLevelIn(13));
    EXPECT_EQ(6, ZoomLevelOut(5));
    EXPECT_EQ(4, ZoomLevelIn(5));
}

// A 400-pixel pane needs level 20 for 8000 pixels. The ladder passes 2, 3, 4, 6, 8, 12 and 16,
// then reaches 24 on the eighth step; single steps would take 19.
TEST(ZoomSteps, APhotographsWidthIsAFewStepsFromOneHundred) {
    int32_t level = 1;
    int steps = 0;
    while (level * 400 < 8000) {
        level = ZoomLevelOut(level);
        ++steps;
    }
    EXPECT_LE(steps, 8);
}

// The host starts with an empty 0 × 0 image, so each test calls SetUp before using it.
class ZoomOnHost : public ::testing::Test {
protected:
    PreviewHost host;
};

// Fit takes the smallest level whose span holds the rectangle in both directions, so 12.5 becomes
// 13 even though 13 isn't a rung of the ladder. Several rectangles lie off the image's centre, so
// the pan has to move too.
TEST_F(ZoomOnHost, FitGivesTheLargestPictureOfTheWholeFilterRectangle) {
    const struct {
        int rows, columns;
        Rect filter;
        int paneW, paneH;
        int level;
    } cases[] = {
        {4000, 6000, {0, 0, 4000, 6000}, 500, 400, 12},  // 6000/500 = 12, 4000/400 = 10
        {4000, 6000, {0, 0, 4000, 6000}, 480, 400, 13},  // 6000/480 = 12.5
        {300, 400, {100, 100, 200, 150}, 96, 96, 2},     // 50 × 100 in 96 × 96
        {300, 400, {0, 0, 30, 32}, 96, 96, -1},          // magnified 3 ×
        {300, 400, {0, 0, 30, 40}, 96, 96, 0},           // 3 × would be 120 wide
        {300, 400, {0, 0, 2, 2}, 96, 96, -10},           // at most 1200 %
        {96, 96, {0, 0, 96, 96}, 96, 96, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.level);
        host.SetUp(c.rows, c.columns, 1, 1, c.paneW, c.paneH);
        host.record.filterRect = c.filter;
        FitFilterRect(&host.globals);
        EXPECT_EQ(c.level, host.globals.zoomLevel);
        VRect v;
        VisibleSourceRect(&host.globals, &v);
        // The pane can show more than the image has, so its rectangle is clipped first. In the
        // first case 400 pane rows at level 12 span 4800, from -400 to 4400, which clips to 0 to
        // 4000.
        const int rows = host.record.imageSize.v;
        const int columns = host.record.imageSize.h;
        // The filter rectangle is inside what the pane shows of the image.
        EXPECT_LE(v.top > 0 ? v.top : 0, c.filter.top);
        EXPECT_LE(v.left > 0 ? v.left : 0, c.filter.left);
        EXPECT_GE(v.bottom < rows ? v.bottom : rows, c.filter.bottom);
        EXPECT_GE(v.right < columns ? v.right : columns, c.filter.right);
    }
}

// The longer pane side sets the limit: 32 × 1000 = 32000 fits in a signed 16-bit value, 33 × 1000
// does not.
TEST_F(ZoomOnHost, NoLevelPastTheRectangleArithmeticOrTwelveHundredPercent) {
    host.SetUp(4000, 6000, 1, 1, 1000, 800);
    EXPECT_TRUE(ZoomLevelAllowed(&host.globals, 32));
    EXPECT_FALSE(ZoomLevelAllowed(&host.globals, 33));
    EXPECT_TRUE(ZoomLevelAllowed(&host.globals, -10));
    EXPECT_FALSE(ZoomLevelAllowed(&host.globals, -11));
    // A tiny pane spans far less per level, so the last level allowed is now kZoomLevelMax itself.
    host.SetUp(4000, 6000, 1, 1, 4, 4);
    EXPECT_TRUE(ZoomLevelAllowed(&host.globals, kZoomLevelMax));
    EXPECT_FALSE(ZoomLevelAllowed(&host.globals, kZoomLevelMax + 1));
}

// "+", "-" and the wheel stop where the pane may show no further level: at 1200 % in,
// at the rectangle arithmetic's bound out; elsewhere they take the next step.
TEST_F(ZoomOnHost, ButtonStepsStopAtTheLevelsThePaneMayShow) {
    host.SetUp(4000, 6000, 1, 1, 1000, 800);
    const struct {
        int from;
        bool in;
        int to;
    } cases[] = {{1, true, 0},     {0, true, -1},    {-9, true, -10},
                 {-10, true, -10}, {-10, false, -9}, {1, false, 2},
                 {24, false, 32},  {32, false, 32},  {32, true, 24}};
    for (const auto& c : cases)
        EXPECT_EQ(ZoomStepFrom(&host.globals, c.from, c.in), c.to)
            << c.from << (c.in ? " in" : " out");
}

// From level 1 to 2 at x = 10, the left edge starts at 1400 - 48 = 1352 and the point is near
// column 1362. Ten pane pixels then cover 20 columns, so the left edge must move to about 1342.
// The image is large enough that no case runs into an edge.
TEST_F(ZoomOnHost, ZoomingAroundAPanePointKeepsTheImagePointUnderIt) {
    const struct {
        int from, to, x, y;
    } cases[] = {{1, 2, 10, 80},  {2, 4, 90, 5},   {4, 1, 50, 50}, {1, 0, 3, 3},
                 {0, -3, 95, 95}, {-3, 1, 20, 70}, {8, 12, 0, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.from << " to " << c.to);
        host.SetUp(2000, 3000, 3, 1, 96, 96);
        host.globals.zoomLevel = int16_t(c.from);
        host.globals.panRow = 1000.5;
        host.globals.panColumn = 1400;
        // A reference, so the ZoomFactor calls after the zoom already use the new level.
        const FilterGlobals& g = host.globals;
        VRect v;
        VisibleSourceRect(&g, &v);
        const double row = ImageCoordinateOfPanePixel(96, ZoomFactor(&g), 2000, v.top, c.y);
        const double column = ImageCoordinateOfPanePixel(96, ZoomFactor(&g), 3000, v.left, c.x);
        ZoomAroundPanePoint(&host.globals, c.to, c.x, c.y);
        EXPECT_EQ(c.to, g.zoomLevel);
        VisibleSourceRect(&g, &v);
        const double slack = ZoomFactor(&g) + 1.0;  // the rectangle starts on a whole pixel
        EXPECT_NEAR(row, ImageCoordinateOfPanePixel(96, ZoomFactor(&g), 2000, v.top, c.y),
                    slack);
        EXPECT_NEAR(column, ImageCoordinateOfPanePixel(96, ZoomFactor(&g), 3000, v.left, c.x),
                    slack);
    }
}

// Centre 48 at zoom 1 puts the pane's corner on the image's corner. At zoom 2 half the span is 96,
// and an unmoved centre would start the rectangle at -48, so the centre has to move inward.
TEST_F(ZoomOnHost, ZoomingAroundAPointNearTheEdgeStaysInsideTheImage) {
    host.SetUp(500, 300, 3, 1, 96, 96);
    host.globals.panRow = 48;
    host.globals.panColumn = 48;
    ZoomAroundPanePoint(&host.globals, 2, 0, 0);
    VRect v;
    VisibleSourceRect(&host.globals, &v);
    EXPECT_EQ(0, v.top);
    EXPECT_EQ(0, v.left);
}

}  // namespace
