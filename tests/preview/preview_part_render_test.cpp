// A preview renders only the part of the filter rectangle that the pane shows; every
// byte it writes must be the byte a render of the whole rectangle writes there.
#include <gtest/gtest.h>

#include <vector>

#include "preview_fixture.h"
#include "render/render_tone.h"

namespace {

// One set of filter parameters; name becomes the suffix of the generated test's name.
struct PartCase {
    const char* name;
    int16_t scale, coarseness, xOffset, yOffset, antialias;
};

// The offsets take both signs and reach far past the picture's size, and antialiasing is tried
// near and far, since a part must sample the same positions as the whole render in each of these
// settings.
const PartCase kCases[] = {
    {"Plain", 3, 0, 0, 0, 0},
    {"OffsetsAndCoarseness", 7, -40, 333, -912, 0},
    {"Antialias", 2, 25, -17, 5, 1},
    {"AntialiasFarOffsets", 10, 100, 1000, -1000, 1},
};

// 100 rows by 120 columns inside a 120 × 150 picture, so there is a margin on all four sides where
// a stray write can be seen.
const Rect kFilter = {10, 20, 110, 140};
const VRect kParts[] = {
    {10, 20, 110, 140},  // the whole rectangle
    {10, 20, 50, 70},    // its top-left corner
    {37, 61, 110, 140},  // reaching its bottom-right
    {50, 99, 51, 100},   // a single pixel
    {11, 21, 109, 139},  // one pixel in from every edge
};

class PartRender : public ::testing::TestWithParam<PartCase> {
protected:
    // The input differs between neighbours, by 3 per column, 7 per row and 50 per plane modulo
    // 256, so a part that reads its input shifted by a pixel or a plane meets other values.
    void SetUp() override {
        host.SetUp(120, 150, 3, 1);
        for (int r = 0; r < 120; ++r)
            for (int c = 0; c < 150; ++c)
                for (int k = 0; k < 3; ++k)
                    SetInputSample(&host.picture, r, c, k,
                                   uint8_t((r * 7 + c * 3 + k * 50) % 256));
        const PartCase& p = GetParam();
        host.params.scale = p.scale;
        host.params.coarseness = p.coarseness;
        host.params.xOffset = p.xOffset;
        host.params.yOffset = p.yOffset;
        host.params.antialias = p.antialias;
        host.record.filterRect = kFilter;
    }
    PreviewHost host;
};

TEST_P(PartRender, EveryPartWritesTheBytesOfTheWholeRender) {
    // The reference render covers the whole filter rectangle. renderRect keeps that value through
    // the loop, because RenderTonePart receives its rectangle as an argument.
    host.globals.renderRect = VRect{kFilter.top, kFilter.left, kFilter.bottom, kFilter.right};
    RenderTone(&host.globals);
    ASSERT_EQ(noErr, host.result);
    // A copy, not a reference: the loop overwrites the output buffer for each part.
    const std::vector<uint8_t> whole = host.picture.output;
    for (const VRect& part : kParts) {
        SCOPED_TRACE(testing::Message()
                     << part.top << "," << part.left << "," << part.bottom << "," << part.right);
        // The fill removes the previous render's bytes. Without it, a sample the part failed to
        // write would still hold the right value and pass.
        std::fill(host.picture.output.begin(), host.picture.output.end(), uint8_t(0xA5));
        ASSERT_TRUE(RenderTonePart(&host.globals, part));
        // Counting gives one message per part instead of up to 120 × 150 × 3 = 54,000.
        int mismatches = 0, outside = 0;
        for (int r = 0; r < 120; ++r)
            for (int c = 0; c < 150; ++c)
                for (int k = 0; k < 3; ++k) {
                    const size_t at = SampleOffset(host.picture.shape, r, c, k);
                    // Bottom and right are exclusive, so {50, 99, 51, 100} covers just row 50,
                    // column 99.
                    const bool inside = r >= part.top && r < part.bottom && c >= part.left &&
                                        c < part.right;
                    if (inside)
                        mismatches += host.picture.output[at] != whole[at];
                    else
                        outside += host.picture.output[at] != 0xA5;
                }
        EXPECT_EQ(0, mismatches);
        EXPECT_EQ(0, outside) << "the pass wrote outside its part";
    }
}

// Each parameter set becomes its own test. GoogleTest requires the generated suffixes to be unique
// and free of spaces and punctuation.
INSTANTIATE_TEST_SUITE_P(Fields, PartRender, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<PartCase>& param) {
                             return std::string(param.param.name);
                         });

}  // namespace
