#include <gtest/gtest.h>
#include <math.h>

#include <vector>

#include "fake_image_host.h"
#include "reference_plane_transfer.h"
#include "render/plane_transfer.h"

namespace {

// Working planes for the host's renderRect.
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

// Reads a whole image and writes it back unchanged.
void RoundTrip(FakeHost& host) {
    const Rect& r = host.globals.renderRect;
    const size_t samples = size_t(r.bottom - r.top) * size_t(r.right - r.left);
    Planes planes(host.record.planes, samples);
    ReadPlanes(&host.globals, host.bytesPerSample, host.record.planes, planes.pointers.data());
    WritePlanes(&host.globals, host.bytesPerSample, host.record.planes, planes.pointers.data());
}

TEST(PlaneTransfer, EveryEightBitValueComesBack) {
    FakeHost host(FakeImage{16, 16, 1, plugInModeGrayScale});
    host.FillIn([](int r, int c, int) { return uint32_t(r * 16 + c); });
    RoundTrip(host);
    for (int r = 0; r < 16; r++)
        for (int c = 0; c < 16; c++) ASSERT_EQ(host.Out(r, c, 0), uint32_t(r * 16 + c));
}

TEST(PlaneTransfer, SixteenBitValuesComeBackAndAboveFullScaleClamps) {
    FakeHost host(FakeImage{3, 257, 1, plugInModeGray16});
    // Row 0 and 1: 0..32767 spread over the columns; row 2: above full scale.
    host.FillIn([](int r, int c, int) {
        return uint32_t(r < 2 ? (c * 128 + r * 64) : 32768 + c * 127);
    });
    host.SetIn(2, 0, 0, 40000);
    RoundTrip(host);
    for (int c = 0; c < 257; c++) {
        EXPECT_EQ(host.Out(0, c, 0), std::min<uint32_t>(c * 128, 32768));
        EXPECT_EQ(host.Out(2, c, 0), 32768u) << c;
    }
    for (uint32_t v = 0; v <= 32768; v++)
        ASSERT_EQ(PlaneToSample16(SampleToPlane16(uint16_t(v))), v);
}

TEST(PlaneTransfer, FewerPlanesKeepTheFullPixelStrideAndTouchNoOthers) {
    FakeHost host(FakeImage{4, 5, 4, plugInModeRGBColor});
    host.FillIn([](int r, int c, int p) { return uint32_t(10 * r + 3 * c + 50 * p); });
    Planes planes(2, 20);
    ReadPlanes(&host.globals, 1, 2, planes.pointers.data());
    for (int r = 0; r < 4; r++)
        for (int c = 0; c < 5; c++)
            for (int p = 0; p < 2; p++)
                EXPECT_EQ(planes.storage[p][r * 5 + c],
                          SampleToPlane8(uint8_t(host.In(r, c, p))));
    WritePlanes(&host.globals, 1, 2, planes.pointers.data());
    for (int r = 0; r < 4; r++)
        for (int c = 0; c < 5; c++) {
            EXPECT_EQ(host.Out(r, c, 0), host.In(r, c, 0));
            EXPECT_EQ(host.Out(r, c, 1), host.In(r, c, 1));
            EXPECT_EQ(host.Out(r, c, 2), 0xA5u);
            EXPECT_EQ(host.Out(r, c, 3), 0xA5u);
        }
}

TEST(PlaneTransfer, RectangleAwayFromOriginUsesRowsAndLeftEdge) {
    FakeHost host(FakeImage{6, 7, 3, plugInModeRGB48});
    host.FillIn([](int r, int c, int p) { return uint32_t(1000 * r + 100 * c + p); });
    host.globals.renderRect = {2, 3, 5, 6};  // rows 2-4, columns 3-5
    Planes planes(3, 9);
    ReadPlanes(&host.globals, 2, 3, planes.pointers.data());
    for (int r = 0; r < 3; r++)
        for (int c = 0; c < 3; c++)
            for (int p = 0; p < 3; p++)
                EXPECT_EQ(planes.storage[p][r * 3 + c],
                          SampleToPlane16(uint16_t(host.In(r + 2, c + 3, p))));
    WritePlanes(&host.globals, 2, 3, planes.pointers.data());
    for (int r = 0; r < 6; r++)
        for (int c = 0; c < 7; c++) {
            const bool inside = r >= 2 && r < 5 && c >= 3 && c < 6;
            EXPECT_EQ(host.Out(r, c, 1), inside ? host.In(r, c, 1) : 0xA5A5u) << r << "," << c;
        }
}

TEST(PlaneTransfer, EmptyRectangleTransfersNothing) {
    FakeHost host(FakeImage{4, 4, 1, plugInModeGrayScale});
    const std::vector<uint8_t> before = host.output;
    const Rect empties[] = {{2, 1, 2, 3}, {1, 3, 2, 3}, {3, 1, 1, 3}, {1, 3, 2, 0}};
    for (const Rect& r : empties) {
        host.globals.renderRect = r;
        Planes planes(1, 1);
        ReadPlanes(&host.globals, 1, 1, planes.pointers.data());
        WritePlanes(&host.globals, 1, 1, planes.pointers.data());
        EXPECT_EQ(planes.storage[0][0], -7.0f);
        EXPECT_EQ(host.output, before);
    }
}

}  // namespace
