// Which planes of a document become levels and which are carried, by mode, plane count
// and the layer fields a host fills; and when asking for one plane more delivers the
// transparency.
#include <gtest/gtest.h>

#include <string.h>

#include "render/plane_roles.h"

namespace {

struct Layers {
    int16_t layerPlanes, transparency, layerMasks, invertedMasks, nonLayer;
};

struct RoleCase {
    const char* name;
    int16_t mode;
    int16_t planes;
    Layers layers;
    int32_t thresholded;
    bool transparencyBehind;
};

FilterRecord RecordOf(const RoleCase& c) {
    FilterRecord record;
    memset(&record, 0, sizeof record);
    record.imageMode = c.mode;
    record.planes = c.planes;
    record.inLayerPlanes = c.layers.layerPlanes;
    record.inTransparencyMask = c.layers.transparency;
    record.inLayerMasks = c.layers.layerMasks;
    record.inInvertedLayerMasks = c.layers.invertedMasks;
    record.inNonLayerPlanes = c.layers.nonLayer;
    return record;
}

const Layers kNone = {0, 0, 0, 0, 0};

const RoleCase kCases[] = {
    // Grey and RGB by their plane count alone: the last of two or four is transparency.
    {"Grey", plugInModeGrayScale, 1, kNone, 1, false},
    {"GreyAlpha", plugInModeGrayScale, 2, kNone, 1, false},
    {"Rgb", plugInModeRGBColor, 3, kNone, 3, false},
    {"RgbAlpha", plugInModeRGBColor, 4, kNone, 3, false},
    {"Rgb48Alpha", plugInModeRGB48, 4, kNone, 3, false},
    {"RgbByItsPlaneCountAlone", plugInModeRGBColor, 5, {3, 1, 1, 0, 0}, 5, false},
    {"GreyTransparencyLeftOut", plugInModeGrayScale, 1, {1, 1, 0, 0, 0}, 1, true},
    {"RgbTransparencyLeftOut", plugInModeRGBColor, 3, {3, 1, 0, 0, 0}, 3, true},
    {"RgbTransparencyDelivered", plugInModeRGBColor, 4, {3, 1, 0, 0, 0}, 3, false},
    // Print modes from an older host: one plane past the inks is transparency.
    {"CmykOld", plugInModeCMYKColor, 4, kNone, 4, false},
    {"CmykAlphaOld", plugInModeCMYKColor, 5, kNone, 4, false},
    {"Cmyk64AlphaOld", plugInModeCMYK64, 5, kNone, 4, false},
    {"CmykSpotsOld", plugInModeCMYKColor, 6, kNone, 6, false},
    {"DuotoneOld", plugInModeDuotone, 1, kNone, 1, false},
    {"DuotoneAlphaOld", plugInModeDuotone16, 2, kNone, 1, false},
    {"MultichannelOld", plugInModeMultichannel, 3, kNone, 3, false},
    // Print modes from a host that names its planes: the inks up to the first mask.
    {"CmykAlpha", plugInModeCMYKColor, 5, {4, 1, 0, 0, 0}, 4, false},
    {"CmykSpots", plugInModeCMYKColor, 6, {4, 0, 0, 0, 2}, 6, false},
    {"CmykAlphaThenSpots", plugInModeCMYKColor, 7, {4, 1, 0, 0, 2}, 4, false},
    {"CmykLayerMask", plugInModeCMYKColor, 5, {4, 0, 1, 0, 0}, 4, false},
    {"DeepMultichannelInvertedMask", plugInModeDeepMultichannel, 4, {3, 0, 0, 1, 0}, 3, false},
    {"CmykTransparencyLeftOut", plugInModeCMYKColor, 4, {4, 1, 0, 0, 0}, 4, true},
    {"MultichannelTransparencyLeftOut", plugInModeMultichannel, 3, {3, 1, 0, 0, 0}, 3, true},
    {"DuotoneTransparencyLeftOut", plugInModeDuotone, 1, {1, 1, 0, 0, 0}, 1, true},
};

class PlaneRoles : public ::testing::TestWithParam<RoleCase> {};

TEST_P(PlaneRoles, ThresholdTheInksAndCarryTheRest) {
    const RoleCase& c = GetParam();
    const FilterRecord record = RecordOf(c);
    EXPECT_EQ(ThresholdedPlanesOf(&record), c.thresholded);
    EXPECT_EQ(HasTransparencyBehindPlanes(&record), c.transparencyBehind);
}

INSTANTIATE_TEST_SUITE_P(Cases, PlaneRoles, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<RoleCase>& param_info) {
                             return std::string(param_info.param.name);
                         });

TEST(PlaneRoles, ThePrintModesAreTheInkModesOfBothDepths) {
    for (int16_t mode : {plugInModeCMYKColor, plugInModeMultichannel, plugInModeDuotone,
                         plugInModeCMYK64, plugInModeDeepMultichannel, plugInModeDuotone16})
        EXPECT_TRUE(IsPrintMode(mode)) << mode;
    for (int16_t mode :
         {plugInModeBitmap, plugInModeGrayScale, plugInModeIndexedColor, plugInModeRGBColor,
          plugInModeLabColor, plugInModeGray16, plugInModeRGB48, plugInModeLab48})
        EXPECT_FALSE(IsPrintMode(mode)) << mode;
}

}  // namespace
