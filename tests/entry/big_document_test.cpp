// Big documents: with bigDocumentData the module says so before its first request,
// then asks and renders through the 32-bit rectangles, past 32,767 rows or columns,
// as the engine renders the same pixels; without it the 16-bit fields serve as ever.
#include <gtest/gtest.h>

#include <string>

#include "entry/host_kind.h"
#include "host/filter_globals.h"
#include "host/record_geometry.h"
#include "strip_host.h"
#include "ui/preview_geometry.h"

namespace {

struct StripCase {
    const char* what;
    int32_t rows, columns;
    VRect filter;
    bool big;  // the host offers bigDocumentData
};

const StripCase kStrips[] = {
    {"WideStripRightEdgePast32767", 4, 40000, {1, 30000, 4, 40000}, true},
    {"WideStripWhole", 4, 40000, {0, 0, 4, 40000}, true},
    {"TallStripBottomPast32767", 40000, 4, {30000, 1, 40000, 4}, true},
    {"WideStripSelectionInside", 4, 40000, {0, 32760, 3, 32780}, true},
    {"SmallPictureThroughBigRecord", 6, 300, {1, 30, 6, 300}, true},
    {"SmallPictureThroughOldRecord", 6, 300, {1, 30, 6, 300}, false},
};

class StripRun : public ::testing::TestWithParam<StripCase> {
protected:
    void SetUp() override { gHostKind = hostOther; }
    void TearDown() override { ReleaseStripHost(&host); }
    StripHost host;
};

TEST_P(StripRun, RequestsTheFilterRectangleAndRendersAsTheEngine) {
    const StripCase& c = GetParam();
    SetUpStripHost(&host, c.rows, c.columns, c.filter, c.big);
    ASSERT_TRUE(RunStripFilter(&host)) << host.result;

    EXPECT_EQ(host.big.PluginUsing32BitCoordinates, c.big ? 1 : 0);
    ASSERT_EQ(host.requests.size(), 1u) << "one delivery, at Start";
    EXPECT_EQ(host.requests[0].in32, c.big) << "the flag was set before the request";
    EXPECT_TRUE(SameVRect(host.requests[0].in, c.filter)) << "no more than the filter rectangle";
    if (c.big) {
        // The 16-bit request fields keep the host's marks: nothing was written there.
        EXPECT_TRUE(SameRect(host.record.inRect, kMarkRect));
        EXPECT_TRUE(SameRect(host.record.outRect, kMarkRect));
        EXPECT_TRUE(SameRect(host.record.maskRect, kMarkRect));
        // Continue's empty request, in the 32-bit rectangles.
        EXPECT_TRUE(VRectIsEmpty(host.big.inRect32));
        EXPECT_TRUE(VRectIsEmpty(host.big.outRect32));
    } else {
        EXPECT_TRUE(VRectIsEmpty(WidenedRect(host.record.inRect)));
    }
    EXPECT_TRUE(host.output == EngineOutput(host, c.filter, DefaultToneParams()));
}

INSTANTIATE_TEST_SUITE_P(Strips, StripRun, ::testing::ValuesIn(kStrips),
                         [](const ::testing::TestParamInfo<StripCase>& strip) {
                             return std::string(strip.param.what);
                         });

// A host without bigDocumentData finds no byte after depth written: the fields there
// are the newer hosts' business.
TEST(OldHostRecord, NothingAfterDepthIsWritten) {
    gHostKind = hostOther;
    StripHost host;
    SetUpStripHost(&host, 6, 300, VRect{0, 0, 6, 300}, false);
    ASSERT_TRUE(RunStripFilter(&host));
    const uint8_t* bytes = reinterpret_cast<const uint8_t*>(&host.record);
    const size_t afterDepth = offsetof(FilterRecord, depth) + sizeof(int32_t);
    for (size_t at = afterDepth; at < sizeof(FilterRecord); ++at) {
        ASSERT_EQ(bytes[at], 0) << "offset " << at;
    }
    ReleaseStripHost(&host);
}

// Premiere's correction of wholeSize goes where the module reads it.
TEST(BigDocumentRecord, PremiereWholeSizeIsCorrectedInTheCoordinatesInUse) {
    gHostKind = hostPremiere;
    StripHost host;
    SetUpStripHost(&host, 4, 40000, VRect{0, 0, 4, 40000}, true);
    host.big.wholeSize32 = VPoint{1, 1};
    CallStripHost(&host, filterSelectorPrepare);
    EXPECT_EQ(host.big.wholeSize32.v, 4);
    EXPECT_EQ(host.big.wholeSize32.h, 40000);
    EXPECT_TRUE(host.record.wholeSize.v == kMarkRect.top &&
                host.record.wholeSize.h == kMarkRect.left);
    gHostKind = hostOther;
    ReleaseStripHost(&host);
}

// The preview over a 10 × 40,000 picture: the dialog's request is the whole image in
// 32-bit rectangles, and panning reaches the far end at every zoom level.
struct FarEndCase {
    int16_t zoomLevel;
    int32_t dx;           // mouse movement in pane pixels
    double panColumn;     // where the centre stops
    int32_t left, right;  // the columns the pane shows
};

const FarEndCase kFarEnds[] = {
    {1, -100000, 39952, 39904, 40000},   // 96 columns at 100 %
    {3, -100000, 39856, 39712, 40000},   // 288 columns at 33 %
    {-2, -100000, 39988, 39976, 40000},  // 24 columns at 400 %
    {1, 100000, 48, 0, 96},              // and back to the near end
};

class PreviewOfBigDocument : public ::testing::TestWithParam<FarEndCase> {};

TEST_P(PreviewOfBigDocument, PansToTheFarEnd) {
    const FarEndCase& c = GetParam();
    StripHost host;
    SetUpStripHost(&host, 10, 40000, VRect{0, 0, 10, 40000}, true);
    FilterGlobals globals = {};
    int16_t result = 0;
    globals.result = &result;
    globals.filterRecord = &host.record;
    globals.paneRect = Rect{0, 0, 96, 96};
    ChooseRecordCoordinates(&host.record);
    ASSERT_EQ(SetUpPreview(&globals), noErr);
    ASSERT_EQ(host.requests.size(), 1u);
    EXPECT_TRUE(host.requests[0].in32);
    EXPECT_TRUE(SameVRect(host.requests[0].in, VRect{0, 0, 10, 40000}));
    EXPECT_EQ(globals.panColumn, 20000.0);

    globals.zoomLevel = c.zoomLevel;
    PanPreview(&globals, c.dx, 0);
    EXPECT_EQ(globals.panColumn, c.panColumn);
    VRect visible;
    VisibleSourceRect(&globals, &visible);
    EXPECT_EQ(visible.left, c.left);
    EXPECT_EQ(visible.right, c.right);
}

INSTANTIATE_TEST_SUITE_P(ZoomLevels, PreviewOfBigDocument, ::testing::ValuesIn(kFarEnds),
                         [](const ::testing::TestParamInfo<FarEndCase>& farEnd) {
                             return std::string("Case") + std::to_string(farEnd.index);
                         });

}  // namespace
