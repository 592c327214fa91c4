// The host's own PNG decoding (one inflate, unfiltered in place) against stb_image, an
// independent decoder: files made here with every filter type on the rows of every
// layout it takes, in 8 and 16 bits, decode to the same samples.
#include <gtest/gtest.h>

#include <stdlib.h>
#include <string.h>

#include <string>
#include <vector>

#include <zlib.h>

#include "png_chunks.h"
#include "png_image.h"

#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#define STBI_NO_LINEAR
#define STBI_NO_HDR
#define STBI_NO_STDIO
#include <stb_image.h>

namespace {

int Predict(int type, int left, int above, int aboveLeft) {
    switch (type) {
    case 1:
        return left;
    case 2:
        return above;
    case 3:
        return (left + above) / 2;
    case 4: {
        const int p = left + above - aboveLeft;
        const int pa = abs(p - left), pb = abs(p - above), pc = abs(p - aboveLeft);
        if (pa <= pb && pa <= pc) return left;
        return pb <= pc ? above : aboveLeft;
    }
    default:
        return 0;
    }
}

// The raw rows filtered as an encoder does, row r with filter type filterOfRow(r).
Bytes Filtered(const Bytes& raw, size_t rowBytes, size_t step, int rows,
               int (*filterOfRow)(int)) {
    Bytes out;
    for (int r = 0; r < rows; ++r) {
        const int type = filterOfRow(r);
        out.push_back(uint8_t(type));
        const uint8_t* row = raw.data() + size_t(r) * rowBytes;
        const uint8_t* above = r > 0 ? row - rowBytes : nullptr;
        for (size_t i = 0; i < rowBytes; ++i) {
            const int left = i >= step ? row[i - step] : 0;
            const int up = above ? above[i] : 0;
            const int upLeft = above && i >= step ? above[i - step] : 0;
            out.push_back(uint8_t(row[i] - Predict(type, left, up, upLeft)));
        }
    }
    return out;
}

struct DecodeCase {
    const char* name;
    int colourType;  // 0 grey, 2 RGB, 4 grey+alpha, 6 RGBA
    int depth;
    int (*filterOfRow)(int);
};

int NoFilter(int) { return 0; }
int SubFilter(int) { return 1; }
int UpFilter(int) { return 2; }
int AverageFilter(int) { return 3; }
int PaethFilter(int) { return 4; }
int EveryFilter(int row) { return row % 5; }

int ChannelsOf(int colourType) {
    return colourType == 0 ? 1 : colourType == 2 ? 3 : colourType == 4 ? 2 : 4;
}

// A width x height file of the case's layout, its data over several IDAT chunks.
Bytes MakeFile(const DecodeCase& c, int width, int height) {
    const size_t step = size_t(ChannelsOf(c.colourType)) * size_t(c.depth / 8);
    const size_t rowBytes = size_t(width) * step;
    Bytes raw(rowBytes * size_t(height));
    uint32_t state = 7;
    for (size_t i = 0; i < raw.size(); ++i) {
        // Smooth ramps with noise on top, so that every predictor has work to do.
        state = state * 1103515245u + 12345u;
        raw[i] = uint8_t((i % rowBytes) / 3 + (i / rowBytes) * 5 + ((state >> 16) & 15));
    }
    const Bytes lines = Filtered(raw, rowBytes, step, height, c.filterOfRow);
    uLongf size = compressBound(uLong(lines.size()));
    Bytes compressed(size);
    EXPECT_EQ(Z_OK, compress(compressed.data(), &size, lines.data(), uLong(lines.size())));
    compressed.resize(size);
    Bytes png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    Bytes header;
    Put32(&header, uint32_t(width));
    Put32(&header, uint32_t(height));
    header.insert(header.end(), {uint8_t(c.depth), uint8_t(c.colourType), 0, 0, 0});
    PutChunk(&png, "IHDR", header);
    const size_t part = compressed.size() / 3 + 1;
    for (size_t at = 0; at < compressed.size(); at += part)
        PutChunk(&png, "IDAT",
                 Bytes(compressed.begin() + long(at),
                       compressed.begin() +
                           long(at + part < compressed.size() ? at + part : compressed.size())));
    PutChunk(&png, "IEND", Bytes());
    return png;
}

// stb_image's samples, 16-bit ones moved into the host's range as the host does.
std::vector<uint32_t> SamplesByStb(const Bytes& png, const DecodeCase& c) {
    int width = 0, height = 0, channels = 0;
    const int want = ChannelsOf(c.colourType);
    std::vector<uint32_t> samples;
    if (c.depth == 16) {
        stbi_us* p = stbi_load_16_from_memory(png.data(), int(png.size()), &width, &height,
                                              &channels, want);
        if (!p) return samples;
        for (size_t i = 0; i < size_t(width) * size_t(height) * size_t(want); ++i)
            samples.push_back(FileToHost16(p[i]));
        stbi_image_free(p);
    } else {
        stbi_uc* p = stbi_load_from_memory(png.data(), int(png.size()), &width, &height,
                                           &channels, want);
        if (!p) return samples;
        samples.assign(p, p + size_t(width) * size_t(height) * size_t(want));
        stbi_image_free(p);
    }
    return samples;
}

std::vector<uint32_t> SamplesOf(const HostImage& image) {
    std::vector<uint32_t> samples;
    for (int r = 0; r < image.height; ++r)
        for (int x = 0; x < image.width; ++x)
            for (int p = 0; p < image.TotalPlanes(); ++p)
                samples.push_back(GetSample(image, r, x, p));
    return samples;
}

class PngDecoding : public ::testing::TestWithParam<DecodeCase> {};

TEST_P(PngDecoding, GivesTheSamplesAnotherDecoderGives) {
    const DecodeCase c = GetParam();
    const Bytes png = MakeFile(c, 37, 23);
    HostImage image;
    std::string error;
    ASSERT_TRUE(DecodePngBytes(png.data(), png.size(), "made.png", false, kNoMemoryLimit, &image,
                               &error))
        << error;
    EXPECT_EQ(image.width, 37);
    EXPECT_EQ(image.height, 23);
    EXPECT_EQ(image.TotalPlanes(), ChannelsOf(c.colourType));
    EXPECT_EQ(image.bytesPerSample, c.depth / 8);
    EXPECT_EQ(image.pixels.size(), size_t(image.RowBytes()) * 23);
    const std::vector<uint32_t> expected = SamplesByStb(png, c);
    ASSERT_FALSE(expected.empty()) << stbi_failure_reason();
    EXPECT_EQ(SamplesOf(image), expected);
}

INSTANTIATE_TEST_SUITE_P(Layouts, PngDecoding,
                         ::testing::Values(DecodeCase{"Grey8None", 0, 8, NoFilter},
                                           DecodeCase{"Grey8Sub", 0, 8, SubFilter},
                                           DecodeCase{"Grey8Paeth", 0, 8, PaethFilter},
                                           DecodeCase{"GreyAlpha8Average", 4, 8, AverageFilter},
                                           DecodeCase{"GreyAlpha16Every", 4, 16, EveryFilter},
                                           DecodeCase{"Rgb8Up", 2, 8, UpFilter},
                                           DecodeCase{"Rgb8Average", 2, 8, AverageFilter},
                                           DecodeCase{"Rgb8Paeth", 2, 8, PaethFilter},
                                           DecodeCase{"Rgb8Every", 2, 8, EveryFilter},
                                           DecodeCase{"Rgb16Every", 2, 16, EveryFilter},
                                           DecodeCase{"Rgb16Paeth", 2, 16, PaethFilter},
                                           DecodeCase{"Rgba8Every", 6, 8, EveryFilter},
                                           DecodeCase{"Rgba16Sub", 6, 16, SubFilter},
                                           DecodeCase{"Rgba16Every", 6, 16, EveryFilter},
                                           DecodeCase{"GreyAlpha8Every", 4, 8, EveryFilter},
                                           DecodeCase{"Grey16Every", 0, 16, EveryFilter}),
                         [](const ::testing::TestParamInfo<DecodeCase>& param_info) {
                             return std::string(param_info.param.name);
                         });

int NoSuchFilter(int row) { return row == 9 ? 5 : 1; }

TEST(PngDecoding, ARowOfNoFilterTypeIsRefusedWithItsPlace) {
    const Bytes png = MakeFile(DecodeCase{"Bad", 2, 8, NoSuchFilter}, 37, 23);
    HostImage image;
    std::string error;
    EXPECT_FALSE(DecodePngBytes(png.data(), png.size(), "made.png", false, kNoMemoryLimit,
                                &image, &error));
    EXPECT_EQ(error,
              "made.png is a corrupt PNG image (damaged image data: row 9 names filter "
              "type 5)");
    EXPECT_TRUE(image.pixels.empty());
}

}  // namespace
