#include <gtest/gtest.h>
#include <math.h>

#include <algorithm>
#include <vector>

#include "engine/sample_values.h"
#include "reference_plane_transfer.h"
#include "test_picture.h"

namespace {

// Working planes for a view's rectangle.
struct Planes {
    std::vector<std::vector<float>> storage;
    std::vector<float*> pointers;
    Planes(int count, size_t samples) : storage(count, std::vector<float>(samples, -7.0f)) {
        for (auto& plane : storage) pointers.push_back(plane.data());
    }
};

TEST(PlaneTransfer, EightBitReadIsTheCorrectlyRoundedQuotient) {
    for (int v = 0; v < 256; v++) {
        const float x = SampleToPlane8(static_cast<uint8_t>(v));
        // x * 255 is exact in double, so the distances compare exactly.
        const double err = fabs(double(x) * 255 - v);
        EXPECT_LE(err, fabs(double(nextafterf(x, 2.0f)) * 255 - v)) << v;
        EXPECT_LE(err, fabs(double(nextafterf(x, -1.0f)) * 255 - v)) << v;
    }
}

TEST(PlaneTransfer, LevelsMapToHostValues) {
    struct Case {
        float x;
        uint8_t eight;
        uint16_t sixteen;
    };
    const Case cases[] = {{0.0f, 0, 0},        {0.25f, 64, 8192},  {0.5f, 128, 16384},
                          {0.75f, 191, 24576}, {1.0f, 255, 32768}, {1.5f, 255, 32768},
                          {-0.3f, 0, 0},       {NAN, 0, 0},        {1e30f, 255, 32768},
                          {-1e30f, 0, 0}};
    for (const Case& c : cases) {
        EXPECT_EQ(PlaneToSample8(c.x), c.eight) << c.x;
        EXPECT_EQ(PlaneToSample16(c.x), c.sixteen) << c.x;
    }
}

// Reads a whole picture and writes it back unchanged.
void RoundTrip(TestPicture* picture) {
    const PixelView view = WholeViewOf(picture);
    const size_t samples = size_t(picture->shape.rows) * size_t(picture->shape.columns);
    Planes planes(picture->shape.planes, samples);
    ReadPlanes(view, picture->shape.planes, planes.pointers.data());
    WritePlanes(view, picture->shape.planes, planes.pointers.data());
}

TEST(PlaneTransfer, EveryEightBitValueComesBack) {
    TestPicture picture = MakeTestPicture({16, 16, 1, 1});
    FillInput(&picture, [](int r, int c, int) { return uint32_t(r * 16 + c); });
    RoundTrip(&picture);
    for (int r = 0; r < 16; r++)
        for (int c = 0; c < 16; c++)
            ASSERT_EQ(OutputSample(picture, r, c, 0), uint32_t(r * 16 + c));
}

TEST(PlaneTransfer, SixteenBitValuesComeBackAndAboveFullScaleClamps) {
    TestPicture picture = MakeTestPicture({3, 257, 1, 2});
    // Row 0 and 1: 0..32767 spread over the columns; row 2: above full scale.
    FillInput(&picture, [](int r, int c, int) {
        return uint32_t(r < 2 ? (c * 128 + r * 64) : 32768 + c * 127);
    });
    SetInputSample(&picture, 2, 0, 0, 40000);
    RoundTrip(&picture);
    for (int c = 0; c < 257; c++) {
        EXPECT_EQ(OutputSample(picture, 0, c, 0), std::min<uint32_t>(c * 128, 32768));
        EXPECT_EQ(OutputSample(picture, 2, c, 0), 32768u) << c;
    }
    for (uint32_t v = 0; v <= 32768; v++)
        ASSERT_EQ(PlaneToSample16(SampleToPlane16(uint16_t(v))), v);
}

TEST(PlaneTransfer, FewerPlanesKeepTheFullPixelStrideAndTouchNoOthers) {
    TestPicture picture = MakeTestPicture({4, 5, 4, 1});
    FillInput(&picture, [](int r, int c, int p) { return uint32_t(10 * r + 3 * c + 50 * p); });
    const PixelView view = WholeViewOf(&picture);
    Planes planes(2, 20);
    ReadPlanes(view, 2, planes.pointers.data());
    for (int r = 0; r < 4; r++)
        for (int c = 0; c < 5; c++)
            for (int p = 0; p < 2; p++)
                EXPECT_EQ(planes.storage[p][r * 5 + c],
                          SampleToPlane8(uint8_t(InputSample(picture, r, c, p))));
    WritePlanes(view, 2, planes.pointers.data());
    for (int r = 0; r < 4; r++)
        for (int c = 0; c < 5; c++) {
            EXPECT_EQ(OutputSample(picture, r, c, 0), InputSample(picture, r, c, 0));
            EXPECT_EQ(OutputSample(picture, r, c, 1), InputSample(picture, r, c, 1));
            EXPECT_EQ(OutputSample(picture, r, c, 2), 0xA5u);
            EXPECT_EQ(OutputSample(picture, r, c, 3), 0xA5u);
        }
}

TEST(PlaneTransfer, RectangleAwayFromOriginUsesRowsAndLeftEdge) {
    TestPicture picture = MakeTestPicture({6, 7, 3, 2});
    FillInput(&picture, [](int r, int c, int p) { return uint32_t(1000 * r + 100 * c + p); });
    const PixelView view = ViewOf(&picture, {2, 3, 5, 6}, 3);  // rows 2-4, columns 3-5
    Planes planes(3, 9);
    ReadPlanes(view, 3, planes.pointers.data());
    for (int r = 0; r < 3; r++)
        for (int c = 0; c < 3; c++)
            for (int p = 0; p < 3; p++)
                EXPECT_EQ(planes.storage[p][r * 3 + c],
                          SampleToPlane16(uint16_t(InputSample(picture, r + 2, c + 3, p))));
    WritePlanes(view, 3, planes.pointers.data());
    for (int r = 0; r < 6; r++)
        for (int c = 0; c < 7; c++) {
            const bool inside = r >= 2 && r < 5 && c >= 3 && c < 6;
            EXPECT_EQ(OutputSample(picture, r, c, 1),
                      inside ? InputSample(picture, r, c, 1) : 0xA5A5u)
                << r << "," << c;
        }
}

TEST(PlaneTransfer, EmptyRectangleTransfersNothing) {
    TestPicture picture = MakeTestPicture({4, 4, 1, 1});
    const std::vector<uint8_t> before = picture.output;
    const PixelRect empties[] = {{2, 1, 2, 3}, {1, 3, 2, 3}, {3, 1, 1, 3}, {1, 3, 2, 0}};
    for (const PixelRect& r : empties) {
        const PixelView view = ViewOf(&picture, r, 1);
        Planes planes(1, 1);
        ReadPlanes(view, 1, planes.pointers.data());
        WritePlanes(view, 1, planes.pointers.data());
        EXPECT_EQ(planes.storage[0][0], -7.0f);
        EXPECT_EQ(picture.output, before);
    }
}

}  // namespace
