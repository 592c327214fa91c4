// The host's PNG files natively: what it writes reads back the same in every layout,
// a damaged photograph is refused, and an image too large for memory is refused early.
#include <gtest/gtest.h>

#include <stdio.h>
#include <stdlib.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "png_image.h"

namespace {

std::string TempPath(const char* name) {
    return (::testing::TempDir().empty() ? std::string("/tmp/") : ::testing::TempDir()) +
           "kestrane_png_" + std::to_string(getpid()) + "_" + name;
}

std::string ReadBytes(const std::string& path) {
    std::string bytes;
    FILE* file = fopen(path.c_str(), "rb");
    if (!file) return bytes;
    char block[65536];
    size_t got;
    while ((got = fread(block, 1, sizeof block, file)) > 0) bytes.append(block, got);
    fclose(file);
    return bytes;
}

void WriteBytes(const std::string& path, const std::string& bytes) {
    FILE* file = fopen(path.c_str(), "wb");
    ASSERT_NE(file, nullptr);
    fwrite(bytes.data(), 1, bytes.size(), file);
    fclose(file);
}

struct Layout {
    const char* name;
    int colourPlanes;
    bool alpha;
    int bytesPerSample;
};

class PngRoundTrip : public ::testing::TestWithParam<Layout> {};

TEST_P(PngRoundTrip, WhatIsWrittenReadsBackTheSame) {
    const Layout layout = GetParam();
    HostImage image;
    image.width = 13;
    image.height = 7;
    image.colourPlanes = layout.colourPlanes;
    image.hasAlpha = layout.alpha;
    image.bytesPerSample = layout.bytesPerSample;
    image.pixels.resize(size_t(image.RowBytes()) * image.height);
    const uint32_t full = layout.bytesPerSample == 2 ? 32768 : 255;
    for (int r = 0; r < image.height; ++r)
        for (int c = 0; c < image.width; ++c)
            for (int p = 0; p < image.TotalPlanes(); ++p)
                SetSample(&image, r, c, p,
                          (uint32_t(r * 131 + c * 17 + p * 71) * 977u) % (full + 1));
    const std::string path = TempPath(layout.name);
    std::string error;
    ASSERT_TRUE(WritePng(path, image, &error)) << error;
    HostImage back;
    ASSERT_TRUE(ReadPng(path, &back, &error)) << error;
    EXPECT_EQ(back.width, image.width);
    EXPECT_EQ(back.height, image.height);
    EXPECT_EQ(back.colourPlanes, image.colourPlanes);
    EXPECT_EQ(back.hasAlpha, image.hasAlpha);
    EXPECT_EQ(back.bytesPerSample, image.bytesPerSample);
    EXPECT_EQ(back.pixels, image.pixels);
    remove(path.c_str());
}

INSTANTIATE_TEST_SUITE_P(
    Layouts, PngRoundTrip,
    ::testing::Values(Layout{"Grey8", 1, false, 1}, Layout{"GreyAlpha8", 1, true, 1},
                      Layout{"Rgb8", 3, false, 1}, Layout{"Rgba8", 3, true, 1},
                      Layout{"Grey16", 1, false, 2}, Layout{"Rgba16", 3, true, 2}),
    [](const ::testing::TestParamInfo<Layout>& param_info) {
        return std::string(param_info.param.name);
    });

// Noise does not compress: its data spans several IDAT chunks, each checked on reading.
TEST(PngFiles, APictureOfManyChunksReadsBackTheSame) {
    HostImage image;
    image.width = 1021;
    image.height = 1100;
    image.colourPlanes = 3;
    image.pixels.resize(size_t(image.RowBytes()) * image.height);
    uint32_t state = 1;
    for (uint8_t& byte : image.pixels) {
        state = state * 214013u + 2531011u;
        byte = uint8_t(state >> 16);
    }
    const std::string path = TempPath("Chunks");
    std::string error;
    ASSERT_TRUE(WritePng(path, image, &error)) << error;
    const std::string bytes = ReadBytes(path);
    size_t chunks = 0;
    for (size_t at = bytes.find("IDAT"); at != std::string::npos;
         at = bytes.find("IDAT", at + 4))
        ++chunks;
    EXPECT_GE(chunks, 3u);
    HostImage back;
    ASSERT_TRUE(ReadPng(path, &back, &error)) << error;
    EXPECT_EQ(back.pixels, image.pixels);
    remove(path.c_str());
}

// The tree's own sample: every checkout has it, so a test that reads it never skips.
std::string SamplePath(const char* name) {
    const char* root = getenv("KESTRANE_ROOT");
    return std::string(root ? root : ".") + "/samples/" + name;
}

TEST(PngFiles, ADamagedPhotographIsRefusedWithItsReason) {
    const std::string whole = ReadBytes(SamplePath("astronaut.png"));
    ASSERT_FALSE(whole.empty()) << "cannot read " << SamplePath("astronaut.png");
    HostImage image;
    std::string error;
    ASSERT_TRUE(ReadPng(SamplePath("astronaut.png"), &image, &error)) << error;
    EXPECT_GT(image.width, 0);

    std::string damaged = whole;
    for (size_t i = 0; i < 300; ++i) damaged[damaged.size() / 2 + i] ^= 0x5A;
    const std::string path = TempPath("damaged.png");
    WriteBytes(path, damaged);
    HostImage refused;
    EXPECT_FALSE(ReadPng(path, &refused, &error));
    EXPECT_NE(error.find("is a corrupt PNG image (wrong checksum in chunk IDAT"),
              std::string::npos)
        << error;
    EXPECT_TRUE(refused.pixels.empty());

    WriteBytes(path, whole.substr(0, whole.size() / 3));
    EXPECT_FALSE(ReadPng(path, &refused, &error));
    EXPECT_NE(error.find("is a corrupt PNG image (truncated: the file ends at byte"),
              std::string::npos)
        << error;
    remove(path.c_str());
}

// The 512x512 RGB sample needs about 4.5 MB as the host holds it.
TEST(PngFiles, TooLargeForTheBudgetIsRefusedBeforeDecoding) {
    const std::string whole = ReadBytes(SamplePath("astronaut.png"));
    ASSERT_FALSE(whole.empty()) << "cannot read " << SamplePath("astronaut.png");
    HostImage image;
    std::string error;
    EXPECT_FALSE(ReadPng(SamplePath("astronaut.png"), &image, &error, 1 << 20));
    EXPECT_NE(error.find("image too large: "), std::string::npos) << error;
    EXPECT_NE(error.find("1 MB available"), std::string::npos) << error;
    EXPECT_TRUE(image.pixels.empty());
}

}  // namespace
