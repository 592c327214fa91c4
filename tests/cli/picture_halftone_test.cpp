// kestrane's engine run against the plug-in's: the module's PluginMain driven natively
// as filterhost drives it, on the same picture, parameters and selection, in every
// document mode filterhost presents. Every byte must agree, and so must the parameters
// recorded afterwards.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "document_modes.h"
#include "entry/plugin_main.h"
#include "host/handles.h"
#include "memory/block_heap.h"
#include "picture_halftone.h"
#include "pipl_reader.h"
#include "resource_description.h"
#include "run_sequence.h"

namespace {

// Every sample differs from its neighbours and the values run the whole range.
HostImage Scattered(int width, int height, int colourPlanes, bool alpha, int bytesPerSample) {
    HostImage image;
    image.width = width;
    image.height = height;
    image.colourPlanes = colourPlanes;
    image.hasAlpha = alpha;
    image.bytesPerSample = bytesPerSample;
    image.pixels.resize(size_t(image.RowBytes()) * size_t(height));
    const uint32_t full = bytesPerSample == 2 ? 32768 : 255;
    for (int r = 0; r < height; ++r)
        for (int c = 0; c < width; ++c)
            for (int p = 0; p < image.TotalPlanes(); ++p)
                SetSample(&image, r, c, p,
                          (uint32_t(r * 53 + c * 17 + p * 71) * 977u + uint32_t(r * c)) %
                              (full + 1));
    return image;
}

HostImage GreyMask(int width, int height) {
    HostImage mask = Scattered(width, height, 1, false, 1);
    // Fully in and fully out too, not only the values between.
    for (int c = 0; c < width; ++c) {
        SetSample(&mask, 0, c, 0, 255);
        SetSample(&mask, height - 1, c, 0, 0);
    }
    return mask;
}

// The descriptor of a --replay file's lines, which may hold any value (--set keeps to
// the parameters' ranges).
std::vector<DescriptorEntry> Descriptor(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines) text += line + "\n";
    std::vector<DescriptorEntry> entries;
    std::string error;
    EXPECT_TRUE(ParseDescriptorText(text, &entries, &error)) << error;
    return entries;
}

struct PictureCase {
    const char* name;
    int colourPlanes;
    bool alpha;
    int bytesPerSample;
    int presentation;
    std::vector<std::string> settings;  // descriptor lines
    bool rect;                          // a rectangle away from the corner
    bool mask;
};

// Grey, RGB and CMYK with and without alpha in both depths, the print presentations,
// and parameters past their ranges, of the wrong type and wrapping in 16 bits.
const PictureCase kPictureCases[] = {
    {"Grey8Defaults", 1, false, 1, presentAsPicture, {}, false, false},
    {"GreyAlpha8",
     1,
     true,
     1,
     presentAsPicture,
     {"coarseness long -60", "scale long 2"},
     false,
     false},
    {"Rgb8Antialiased",
     3,
     false,
     1,
     presentAsPicture,
     {"antialias bool true", "xOffset long 7"},
     false,
     false},
    {"Rgba8InARect",
     3,
     true,
     1,
     presentAsPicture,
     {"coarseness long -90", "yOffset long -3"},
     true,
     false},
    {"Rgb16Masked",
     3,
     false,
     2,
     presentAsPicture,
     {"coarseness long -80", "antialias bool true"},
     true,
     true},
    {"Rgba16",
     3,
     true,
     2,
     presentAsPicture,
     {"scale long 3", "xOffset long -999"},
     false,
     false},
    {"Cmyk8", 4, false, 1, presentAsPicture, {"coarseness long -70"}, false, false},
    {"CmykAlpha16InARect",
     4,
     true,
     2,
     presentAsPicture,
     {"coarseness long -97", "antialias bool true"},
     true,
     false},
    {"MultichannelRgb8",
     3,
     false,
     1,
     presentAsMultichannel,
     {"coarseness long -55"},
     false,
     true},
    {"MultichannelCmykAlpha16",
     4,
     true,
     2,
     presentAsMultichannel,
     {"coarseness long -20", "scale long 4"},
     false,
     false},
    {"DuotoneGrey8",
     1,
     false,
     1,
     presentAsDuotone,
     {"coarseness long -90", "antialias bool true"},
     true,
     false},
    {"DuotoneGreyAlpha16",
     1,
     true,
     2,
     presentAsDuotone,
     {"coarseness long 100", "scale long 10"},
     false,
     false},
    {"PastEveryRange",
     3,
     false,
     1,
     presentAsPicture,
     {"Coar long 500", "Scl  long 0", "xpos long -5000", "ypos long 5000"},
     false,
     false},
    {"WrappingInSixteenBits",
     3,
     false,
     1,
     presentAsPicture,
     {"Coar long 65476", "Scl  long 65538", "xpos long -65536"},
     false,
     false},
    {"KeysOfTheWrongType",
     1,
     false,
     1,
     presentAsPicture,
     {"Coar bool true", "Anti long 5", "Scl  long 2", "Junk long 3"},
     false,
     false},
};

class PictureHalftone : public ::testing::TestWithParam<PictureCase> {};

TEST_P(PictureHalftone, EqualsThePlugInRunByFilterhostsSuites) {
    const PictureCase& c = GetParam();
    const HostImage picture = Scattered(61, 37, c.colourPlanes, c.alpha, c.bytesPerSample);
    const HostImage mask = c.mask ? GreyMask(61, 37) : HostImage();
    const std::vector<DescriptorEntry> descriptor = Descriptor(c.settings);

    HostOptions options;
    options.quiet = true;
    options.presentation = c.presentation;
    if (c.rect) {
        options.haveRect = true;
        const int rect[4] = {5, 9, 30, 52};
        for (int i = 0; i < 4; ++i) options.rect[i] = rect[i];
    }
    HostSession session;
    PluginKeep keep;
    const RunOutcome outcome = RunFilter(PluginMain, options, picture, mask, descriptor, nullptr,
                                         &session, &keep);
    ASSERT_EQ(outcome.result, noErr) << outcome.failedSelector;

    HostImage filtered = picture;
    HalftoneRequest request;
    request.params = ParamsOfDescriptor(descriptor);
    request.presentation = c.presentation;
    request.haveRect = options.haveRect;
    for (int i = 0; i < 4; ++i) request.rect[i] = options.rect[i];
    request.mask = &mask;
    ASSERT_EQ(HalftonePicture(&filtered, request), halftoneDone);

    EXPECT_NE(filtered.pixels, picture.pixels) << "nothing was filtered";
    EXPECT_TRUE(filtered.pixels == session.result.pixels)
        << "the bytes differ from the plug-in's";
    ASSERT_TRUE(outcome.haveRecorded);
    EXPECT_EQ(FormatDescriptorText(RecordedDescriptor(request.params)),
              FormatDescriptorText(outcome.recorded));
    DisposeOwnHandle(keep.parameters);
    ReleaseBlock(reinterpret_cast<void*>(keep.data));
}

INSTANTIATE_TEST_SUITE_P(Cases, PictureHalftone, ::testing::ValuesIn(kPictureCases),
                         [](const ::testing::TestParamInfo<PictureCase>& param) {
                             return std::string(param.param.name);
                         });

// A stop at a check point leaves the picture as it was.
TEST(PictureHalftoneStop, AStopLeavesEveryByte) {
    const HostImage picture = Scattered(300, 420, 3, true, 1);
    HostImage filtered = picture;
    HalftoneRequest request;
    SetDefaultParams(&request.params);
    request.stop = [] { return true; };
    EXPECT_EQ(HalftonePicture(&filtered, request), halftoneStopped);
    EXPECT_TRUE(filtered.pixels == picture.pixels);
}

std::string ReadWholeFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// kestrane takes what the plug-in announces it takes: every document mode filterhost
// presents, and pictures up to the largest size of its property list.
TEST(PictureHalftoneLimits, AreThoseThePropertyListAnnounces) {
    const GeneratedResources resources = GenerateResources(ReadWholeFile(KESTRANE_DESCRIPTION),
                                                           ModuleWidth::bits32);
    ASSERT_EQ(resources.error, "");
    PiplInfo pipl;
    std::string error;
    ASSERT_TRUE(ParsePipl(resources.pipl.data(), resources.pipl.size(), &pipl, &error)) << error;
    ASSERT_TRUE(pipl.haveMaxSize);
    EXPECT_EQ(pipl.maxWidth, LargestPictureSide());
    EXPECT_EQ(pipl.maxHeight, LargestPictureSide());
    for (int colour : {1, 3, 4})
        for (int bytes : {1, 2})
            for (int presentation :
                 {presentAsPicture, presentAsMultichannel, presentAsDuotone}) {
                const HostImage picture = Scattered(2, 2, colour, false, bytes);
                const int mode = DocumentModeOf(picture, presentation);
                EXPECT_TRUE(PiplSupportsMode(pipl, mode)) << DocumentModeName(mode);
            }
    HostImage wide;
    wide.width = LargestPictureSide() + 1;
    wide.height = 1;
    EXPECT_EQ(PictureRefusal(wide, "w.png"),
              "w.png: kestrane takes pictures of at most 300000 pixels a side, as the plug-in "
              "does; this one is 300001x1");
    wide.width = LargestPictureSide();
    EXPECT_EQ(PictureRefusal(wide, "w.png"), "");
}

}  // namespace
