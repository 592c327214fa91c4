/*
 * Checks how the preview's pixel buffer is described to the host for display: bounds and strides
 * come from the pane and the plane count, the image mode from the record, and an optional mask
 * from the layer's transparency or the floating selection. Each test prepares the host, calls
 * Describe once the fields are in place, and reads the two structures it filled. No pixels are
 * drawn; the buffers matter here for their addresses.
 */
#include <gtest/gtest.h>

#include "preview_fixture.h"
#include "ui/preview_geometry.h"
#include "ui/preview_pixel_map.h"

namespace {

// map and mask have no initialisers, so the fields a test reads must have been written by
// Describe. pixels and maskBytes are far smaller than a pane and stand in as base addresses to
// compare.
class PreviewPixelMap : public ::testing::Test {
protected:
    void Describe() { DescribePreviewPixels(&host.globals, &map, &mask); }
    PreviewHost host;
    PSPixelMap map;
    PSPixelMask mask;
    uint8_t pixels[4] = {};
    uint8_t maskBytes[4] = {};
};

TEST_F(PreviewPixelMap, GreyWithoutMaskDescribesOneBytePixels) {
    // Pane width and height differ, so a swap of the two would show: right is 80 and bottom is 60.
    // The 10 × 10 image has no influence on either.
    host.SetUp(10, 10, 1, 1, 80, 60);
    host.globals.previewPixels = pixels;
    Describe();
    EXPECT_EQ(1, map.version);
    EXPECT_EQ(0, map.bounds.top);
    EXPECT_EQ(0, map.bounds.left);
    EXPECT_EQ(60, map.bounds.bottom);
    EXPECT_EQ(80, map.bounds.right);
    EXPECT_EQ(plugInModeGrayScale, map.imageMode);
    EXPECT_EQ(80, map.rowBytes);
    EXPECT_EQ(1, map.colBytes);
    EXPECT_EQ(1, map.planeBytes);
    EXPECT_EQ(pixels, map.baseAddr);
    EXPECT_EQ(nullptr, map.mat);
    EXPECT_EQ(nullptr, map.masks);
    EXPECT_EQ(0, map.maskPhaseRow);
    EXPECT_EQ(0, map.maskPhaseCol);
}

// The preview buffer holds one byte per sample whatever the document's depth, so a 16-bit mode has
// to be shown as its 8-bit counterpart.
TEST_F(PreviewPixelMap, SixteenBitModesAreDescribedAsTheirEightBitModes) {
    const struct {
        int planes;
        int16_t mode;
        int32_t shown;
    } cases[] = {
        {1, plugInModeGray16, plugInModeGrayScale},
        {3, plugInModeRGB48, plugInModeRGBColor},
        {3, plugInModeRGBColor, plugInModeRGBColor},
        {4, plugInModeCMYKColor, plugInModeCMYKColor},
        {4, plugInModeCMYK64, plugInModeCMYKColor},
        {5, plugInModeMultichannel, plugInModeMultichannel},
        {5, plugInModeDeepMultichannel, plugInModeMultichannel},
        {1, plugInModeDuotone, plugInModeDuotone},
        {1, plugInModeDuotone16, plugInModeDuotone},
    };
    for (const auto& c : cases) {
        host.SetUp(10, 10, c.planes, 1);
        // SetUp picks a mode from the picture's shape, so the case's own mode goes in after it.
        host.record.imageMode = c.mode;
        Describe();
        EXPECT_EQ(c.shown, map.imageMode) << c.mode;
        // No transparency plane is announced here, so a pixel is as wide as its planes: 5 planes
        // give 5 × 96 = 480 bytes per row.
        EXPECT_EQ(c.planes * 96, map.rowBytes);
    }
}

// Colour and transparency are interleaved, so a pixel takes 3 + 1 = 4 bytes. The mask shares the
// buffer: it starts 3 bytes in and uses the same strides, which puts the transparency of pixel x
// in row y at y × 384 + x × 4 + 3.
TEST_F(PreviewPixelMap, LayerTransparencyIsTheLastByteOfEachPixel) {
    host.SetUp(10, 10, 3, 1);
    host.globals.hasTransparencyPlane = 1;
    host.globals.previewPixels = pixels;
    host.record.inLayerPlanes = 3;
    host.record.inTransparencyMask = 1;
    Describe();
    EXPECT_EQ(4 * 96, map.rowBytes);
    EXPECT_EQ(4, map.colBytes);
    // The map points at the caller's mask structure instead of holding a copy, so the mask must
    // live as long as the map is in use.
    ASSERT_EQ(&mask, map.masks);
    EXPECT_EQ(pixels + 3, mask.maskData);
    EXPECT_EQ(4 * 96, mask.rowBytes);
    EXPECT_EQ(4, mask.colBytes);
    EXPECT_EQ(nullptr, mask.next);
    EXPECT_EQ(kSimplePSMask, mask.maskDescription);
}

// A CMYK layer's transparency, fetched behind its four inks, is the fifth byte.
TEST_F(PreviewPixelMap, CMYKLayerTransparencyIsTheByteBehindTheInks) {
    // One byte longer than the fixture's array, so that the address of the fifth byte lies inside
    // it.
    uint8_t cmykPixels[5] = {};
    host.SetUp(10, 10, 4, 1);
    host.record.imageMode = plugInModeCMYK64;
    host.globals.hasTransparencyPlane = 1;
    host.globals.previewPixels = cmykPixels;
    host.record.inLayerPlanes = 4;
    host.record.inTransparencyMask = 1;
    Describe();
    EXPECT_EQ(plugInModeCMYKColor, map.imageMode);
    EXPECT_EQ(5, map.colBytes);
    ASSERT_EQ(&mask, map.masks);
    EXPECT_EQ(cmykPixels + 4, mask.maskData);
    EXPECT_EQ(5, mask.colBytes);
}

// The layer's transparency fields are set as well, so this shows that a floating selection's mask
// takes precedence. That mask is a separate buffer of one byte per pane pixel, hence a row stride
// of 96 and a step of 1.
TEST_F(PreviewPixelMap, FloatingSelectionUsesThePreviewMask) {
    host.SetUp(10, 10, 3, 1);
    host.globals.hasTransparencyPlane = 1;
    host.globals.previewPixels = pixels;
    host.globals.previewMask = maskBytes;
    host.record.isFloating = 1;
    host.record.inLayerPlanes = 3;
    host.record.inTransparencyMask = 1;
    Describe();
    ASSERT_EQ(&mask, map.masks);
    EXPECT_EQ(maskBytes, mask.maskData);
    EXPECT_EQ(96, mask.rowBytes);
    EXPECT_EQ(1, mask.colBytes);
}

TEST_F(PreviewPixelMap, LayerWithoutTransparencyHasNoMask) {
    host.SetUp(10, 10, 3, 1);
    host.record.inLayerPlanes = 3;
    Describe();
    EXPECT_EQ(nullptr, map.masks);
}

}  // namespace
