// filterhost as a host of big documents: the record's 32-bit sizes, the requests read
// in the coordinates the plug-in chose, the old host's record, zero column strides;
// and the module's PluginMain run through both kinds of host.
#include <gtest/gtest.h>

#include <stddef.h>
#include <string.h>

#include <vector>

#include "entry/plugin_main.h"
#include "filter_record.h"
#include "host/handles.h"
#include "image_buffers.h"
#include "memory/block_heap.h"
#include "plugin_requests.h"
#include "run_sequence.h"

namespace {

HostImage StripRgb(int width, int height) {
    HostImage image;
    image.width = width;
    image.height = height;
    image.colourPlanes = 3;
    image.pixels.resize(size_t(image.RowBytes()) * size_t(height));
    for (size_t i = 0; i < image.pixels.size(); ++i)
        image.pixels[i] = uint8_t((i * 131 + i / 3 * 29) % 251);
    return image;
}

// A session for image as RunFilter sets one up, the record filled by the host of
// options.
struct HostFor {
    HostFor(const HostImage& picture, const HostOptions& hostOptions, const VRect& filter)
        : options(hostOptions), image(picture) {
        session.options = &options;
        session.source = &image;
        session.result = image;
        session.mask = &noMask;
        session.filterRect = filter;
        FillFilterRecord(session, HostSuites(), nullptr, &record);
        session.record = &record;
    }
    ~HostFor() { ReleaseBuffers(&session); }
    HostOptions options;
    HostImage image;
    HostImage noMask;
    HostSession session;
    FilterRecord record;
};

bool SameVRect(const VRect& a, const VRect& b) { return SameRect(a, b); }

TEST(BigDocumentHost, RecordCarriesThe32BitSizesAndSaturatedOldFields) {
    HostFor host(StripRgb(40000, 3), HostOptions(), VRect{1, 30000, 3, 40000});
    const FilterRecord& record = host.record;
    ASSERT_NE(record.bigDocumentData, nullptr);
    const BigDocumentStruct& big = *record.bigDocumentData;
    EXPECT_EQ(big.PluginUsing32BitCoordinates, 0) << "the plug-in sets it, not the host";
    EXPECT_EQ(big.imageSize32.v, 3);
    EXPECT_EQ(big.imageSize32.h, 40000);
    EXPECT_TRUE(SameVRect(big.filterRect32, VRect{1, 30000, 3, 40000}));
    EXPECT_EQ(big.wholeSize32.h, 40000);
    EXPECT_EQ(big.floatCoord32.h, 0);
    // The 16-bit fields hold what they can; a plug-in of 16-bit coordinates never gets
    // a picture this size (its property list has no 'ms32').
    EXPECT_EQ(record.imageSize.h, 32767);
    EXPECT_EQ(record.filterRect.left, 30000);
    EXPECT_EQ(record.filterRect.right, 32767);
    EXPECT_EQ(record.maxSpace64, record.maxSpace);
}

TEST(BigDocumentHost, OldHostLeavesEveryByteAfterDepthZero) {
    HostOptions old;
    old.oldHost = true;
    HostFor host(StripRgb(300, 2), old, VRect{0, 0, 2, 300});
    EXPECT_EQ(host.record.bigDocumentData, nullptr);
    const uint8_t* bytes = reinterpret_cast<const uint8_t*>(&host.record);
    const size_t afterDepth = offsetof(FilterRecord, depth) + sizeof host.record.depth;
    for (size_t i = afterDepth; i < sizeof host.record; ++i) ASSERT_EQ(bytes[i], 0) << i;
    EXPECT_EQ(host.record.imageSize.h, 300);
    EXPECT_EQ(host.record.depth, 8);
}

struct CoordinateCase {
    const char* name;
    bool oldHost;
    bool flag;       // the plug-in sets PluginUsing32BitCoordinates
    VRect expected;  // the rectangle delivered: the 32-bit one or the 16-bit one
};

// The 32-bit request crosses column 32767; the 16-bit one lies elsewhere, so that the
// delivery tells which one the host read.
const VRect kWide = {0, 32760, 2, 32800};
const Rect kNarrow = {1, 5, 2, 9};

class RequestCoordinates : public ::testing::TestWithParam<CoordinateCase> {};

TEST_P(RequestCoordinates, FollowThePluginsChoice) {
    const CoordinateCase& c = GetParam();
    HostOptions options;
    options.oldHost = c.oldHost;
    HostFor host(StripRgb(40000, 2), options, VRect{0, 0, 2, 40000});
    FilterRecord& record = host.record;
    record.inRect = kNarrow;
    record.inLoPlane = 0;
    record.inHiPlane = 2;
    if (record.bigDocumentData) {
        record.bigDocumentData->PluginUsing32BitCoordinates = c.flag ? 1 : 0;
        record.bigDocumentData->inRect32 = kWide;
    }
    ASSERT_EQ(DeliverRequestedBuffers(&host.session), noErr);
    EXPECT_TRUE(SameVRect(host.session.in.rect, c.expected));
    EXPECT_EQ(UsesBigCoordinates(record), c.flag && !c.oldHost);
    const uint8_t* data = static_cast<const uint8_t*>(static_cast<void*>(record.inData));
    ASSERT_NE(data, nullptr);
    for (int r = 0; r < c.expected.bottom - c.expected.top; ++r)
        for (int k = 0; k < c.expected.right - c.expected.left; ++k)
            for (int p = 0; p < 3; ++p)
                ASSERT_EQ(data[ptrdiff_t(r) * record.inRowBytes +
                               ptrdiff_t(k) * record.inColumnBytes + p],
                          GetSample(host.image, c.expected.top + r, c.expected.left + k, p))
                    << r << "," << k << "," << p;
}

INSTANTIATE_TEST_SUITE_P(Cases, RequestCoordinates,
                         ::testing::Values(CoordinateCase{"FlagSet", false, true, kWide},
                                           CoordinateCase{
                                               "FlagClear", false, false, {1, 5, 2, 9}},
                                           CoordinateCase{"OldHost", true, true, {1, 5, 2, 9}}),
                         [](const ::testing::TestParamInfo<CoordinateCase>& param_info) {
                             return std::string(param_info.param.name);
                         });

TEST(BigDocumentHost, ZeroColumnStridesAreGivenAsZero) {
    for (bool zero : {false, true}) {
        HostOptions options;
        options.zeroColumnStrides = zero;
        HostFor host(StripRgb(20, 4), options, VRect{0, 0, 4, 20});
        host.record.inRect = Rect{1, 3, 3, 9};
        host.record.outRect = Rect{1, 3, 3, 9};
        host.record.inHiPlane = host.record.outHiPlane = 2;
        ASSERT_EQ(DeliverRequestedBuffers(&host.session), noErr);
        EXPECT_EQ(host.record.inColumnBytes, zero ? 0 : 3);
        EXPECT_EQ(host.record.outColumnBytes, zero ? 0 : 3);
        EXPECT_EQ(host.record.inRowBytes, 60) << "the row stride stays";
    }
}

// The module's own globals and parameter handle, given back as it is unloaded.
void ReleaseKept(PluginKeep* keep) {
    DisposeOwnHandle(keep->parameters);
    ReleaseBlock(reinterpret_cast<void*>(keep->data));
}

struct ModuleRun {
    RunOutcome outcome;
    HostImage result;
};

ModuleRun RunModule(const HostImage& picture, const HostOptions& options) {
    HostSession session;
    PluginKeep keep;
    std::vector<DescriptorEntry> descriptor(2);
    descriptor[0] = {MakeFourCC('C', 'o', 'a', 'r'), MakeFourCC('l', 'o', 'n', 'g'), -30};
    descriptor[1] = {MakeFourCC('x', 'p', 'o', 's'), MakeFourCC('l', 'o', 'n', 'g'), 13};
    ModuleRun run;
    run.outcome = RunFilter(PluginMain, options, picture, HostImage(), descriptor, nullptr,
                            &session, &keep);
    run.result = session.result;
    ReleaseKept(&keep);
    return run;
}

HostImage Columns(const HostImage& image, int left, int right) {
    HostImage part = image;
    part.width = right - left;
    part.pixels.clear();
    for (int r = 0; r < image.height; ++r) {
        const uint8_t* row = image.pixels.data() + size_t(r) * size_t(image.RowBytes());
        part.pixels.insert(part.pixels.end(), row + size_t(left) * 3, row + size_t(right) * 3);
    }
    return part;
}

struct SelectionCase {
    const char* name;
    int left;
    int right;
};

class ModuleOnAWideStrip : public ::testing::TestWithParam<SelectionCase> {};

// The pattern starts at the selection's corner: the columns a selection of the 40,000
// wide strip renders equal an old host's render of those columns as a picture of
// their own, which fits its 16-bit coordinates.
TEST_P(ModuleOnAWideStrip, RendersAsAnOldHostRendersTheSameColumns) {
    const SelectionCase& c = GetParam();
    const HostImage strip = StripRgb(40000, 3);
    HostOptions big;
    big.quiet = true;
    big.haveRect = true;
    big.rect[0] = 0;
    big.rect[1] = c.left;
    big.rect[2] = 3;
    big.rect[3] = c.right;
    const ModuleRun wide = RunModule(strip, big);
    ASSERT_EQ(wide.outcome.result, noErr) << wide.outcome.failedSelector;
    EXPECT_TRUE(wide.outcome.bigCoordinates);

    HostOptions old;
    old.quiet = true;
    old.oldHost = true;
    const HostImage columns = Columns(strip, c.left, c.right);
    const ModuleRun narrow = RunModule(columns, old);
    ASSERT_EQ(narrow.outcome.result, noErr) << narrow.outcome.failedSelector;
    EXPECT_FALSE(narrow.outcome.bigCoordinates);
    EXPECT_FALSE(narrow.outcome.wrotePastDepth);
    EXPECT_NE(narrow.result.pixels, columns.pixels);
    EXPECT_EQ(Columns(wide.result, c.left, c.right).pixels, narrow.result.pixels);
    // Outside the selection the strip is as it was.
    EXPECT_EQ(Columns(wide.result, 0, c.left).pixels, Columns(strip, 0, c.left).pixels);
}

INSTANTIATE_TEST_SUITE_P(Cases, ModuleOnAWideStrip,
                         ::testing::Values(SelectionCase{"FirstColumns", 0, 29000},
                                           SelectionCase{"RightEdgePast32767", 30000, 40000},
                                           SelectionCase{"Across32767", 32000, 33500}),
                         [](const ::testing::TestParamInfo<SelectionCase>& param_info) {
                             return std::string(param_info.param.name);
                         });

struct HostKindCase {
    const char* name;
    bool oldHost;
    bool zeroColumnStrides;
    int rect[4];  // all 0: the whole picture
};

class ModuleThroughHostKinds : public ::testing::TestWithParam<HostKindCase> {};

// Below 30,000 pixels an old host, a host of big documents and a host that zeroes the
// column strides give the same bytes, whole picture or a selection away from column 0.
TEST_P(ModuleThroughHostKinds, GiveTheSameBytesAsTheBigDocumentHost) {
    const HostKindCase& c = GetParam();
    const HostImage picture = StripRgb(2900, 5);
    HostOptions options;
    options.quiet = true;
    options.haveRect = c.rect[2] > 0;
    for (int i = 0; i < 4; ++i) options.rect[i] = c.rect[i];
    const ModuleRun reference = RunModule(picture, options);
    ASSERT_EQ(reference.outcome.result, noErr);
    EXPECT_TRUE(reference.outcome.bigCoordinates);
    options.oldHost = c.oldHost;
    options.zeroColumnStrides = c.zeroColumnStrides;
    const ModuleRun other = RunModule(picture, options);
    ASSERT_EQ(other.outcome.result, noErr) << other.outcome.failedSelector;
    EXPECT_EQ(other.outcome.bigCoordinates, !c.oldHost);
    EXPECT_FALSE(other.outcome.wrotePastDepth);
    EXPECT_NE(other.result.pixels, picture.pixels);
    EXPECT_EQ(other.result.pixels, reference.result.pixels);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ModuleThroughHostKinds,
    ::testing::Values(HostKindCase{"OldHostWhole", true, false, {0, 0, 0, 0}},
                      HostKindCase{"OldHostSelection", true, false, {1, 7, 4, 2000}},
                      HostKindCase{"ZeroStridesWhole", false, true, {0, 0, 0, 0}},
                      HostKindCase{"ZeroStridesSelection", false, true, {1, 7, 4, 2000}},
                      HostKindCase{
                          "OldHostZeroStridesSelection", true, true, {2, 300, 5, 2900}}),
    [](const ::testing::TestParamInfo<HostKindCase>& param_info) {
        return std::string(param_info.param.name);
    });

}  // namespace
