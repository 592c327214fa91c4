// The PNG writer's bands, deflated on several threads: pictures large enough for many
// bands read back the same, their image data is one zlib stream whose Adler-32 holds,
// and the file is hardly larger than one deflated as a single stream.
#include <gtest/gtest.h>

#include <stdio.h>
#include <string.h>
#include <unistd.h>

#include <string>
#include <vector>

#include <zlib.h>

#include "png_image.h"
#include "png_metadata.h"

namespace {

using Bytes = std::vector<uint8_t>;

std::string TempPath(const std::string& name) {
    return (::testing::TempDir().empty() ? std::string("/tmp/") : ::testing::TempDir()) +
           "kestrane_bands_" + std::to_string(getpid()) + "_" + name;
}

Bytes ReadBytes(const std::string& path) {
    Bytes bytes;
    FILE* file = fopen(path.c_str(), "rb");
    if (!file) return bytes;
    uint8_t block[65536];
    size_t got;
    while ((got = fread(block, 1, sizeof block, file)) > 0)
        bytes.insert(bytes.end(), block, block + got);
    fclose(file);
    return bytes;
}

uint32_t BigEndian32(const uint8_t* p) {
    return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | p[3];
}

// The IDAT chunks' data joined.
Bytes ImageData(const Bytes& png) {
    Bytes data;
    for (size_t at = 8; at + 12 <= png.size();) {
        const uint32_t length = BigEndian32(&png[at]);
        if (memcmp(&png[at + 4], "IDAT", 4) == 0)
            data.insert(data.end(), png.begin() + long(at + 8),
                        png.begin() + long(at + 8 + length));
        at += 12 + length;
    }
    return data;
}

struct BandCase {
    const char* name;
    int width;
    int height;
    int colourPlanes;
    bool alpha;
    int bytesPerSample;
};

// A halftone as the plug-in makes them: runs of 0 and full, with some grey rows.
HostImage Halftone(const BandCase& c) {
    HostImage image;
    image.width = c.width;
    image.height = c.height;
    image.colourPlanes = c.colourPlanes;
    image.hasAlpha = c.alpha;
    image.bytesPerSample = c.bytesPerSample;
    image.pixels.resize(size_t(image.RowBytes()) * size_t(image.height));
    const uint32_t full = c.bytesPerSample == 2 ? 32768 : 255;
    uint32_t state = 99;
    for (int r = 0; r < image.height; ++r)
        for (int x = 0; x < image.width; ++x)
            for (int p = 0; p < image.TotalPlanes(); ++p) {
                state = state * 1664525u + 1013904223u;
                const bool on = ((state >> 20) & 255) < uint32_t((x + r) % 256);
                SetSample(&image, r, x, p,
                          r % 97 == 0 ? (state >> 8) % (full + 1)
                          : on        ? full
                                      : 0);
            }
    return image;
}

// Today's writer in one stream: Sub on every row, level 1, run-length strategy.
size_t OneStreamBytes(const HostImage& image) {
    z_stream stream;
    memset(&stream, 0, sizeof stream);
    EXPECT_EQ(Z_OK, deflateInit2(&stream, 1, Z_DEFLATED, 15, 8, Z_RLE));
    const size_t samples = size_t(image.width) * size_t(image.TotalPlanes());
    const size_t pixel = size_t(image.PixelBytes());
    Bytes line(1 + samples * size_t(image.bytesPerSample));
    Bytes out(1 << 16);
    size_t total = 0;
    for (int r = 0; r < image.height; ++r) {
        line[0] = 1;
        for (size_t s = 0; s < samples; ++s) {
            const uint32_t v = GetSample(image, r, int(s / size_t(image.TotalPlanes())),
                                         int(s % size_t(image.TotalPlanes())));
            if (image.bytesPerSample == 2) {
                const uint16_t f = HostToFile16(uint16_t(v));
                line[1 + 2 * s] = uint8_t(f >> 8);
                line[2 + 2 * s] = uint8_t(f);
            } else {
                line[1 + s] = uint8_t(v);
            }
        }
        for (size_t i = line.size() - 1; i > pixel; --i)
            line[i] = uint8_t(line[i] - line[i - pixel]);
        stream.next_in = line.data();
        stream.avail_in = uInt(line.size());
        const int flush = r + 1 == image.height ? Z_FINISH : Z_NO_FLUSH;
        int status;
        do {
            stream.next_out = out.data();
            stream.avail_out = uInt(out.size());
            status = deflate(&stream, flush);
            total += out.size() - stream.avail_out;
        } while (stream.avail_out == 0 || (flush == Z_FINISH && status != Z_STREAM_END));
    }
    deflateEnd(&stream);
    return total;
}

class PngBands : public ::testing::TestWithParam<BandCase> {};

TEST_P(PngBands, ManyBandsMakeOneStreamOfThePicture) {
    const HostImage image = Halftone(GetParam());
    const std::string path = TempPath(GetParam().name);
    std::string error;
    ASSERT_TRUE(WritePng(path, image, &error)) << error;
    HostImage back;
    ASSERT_TRUE(ReadPng(path, &back, &error)) << error;
    EXPECT_EQ(back.pixels, image.pixels);

    // zlib itself, strictly: the whole data one stream, ending with its last byte, the
    // Adler-32 right (inflate checks it), as many bytes as the scan lines.
    const Bytes data = ImageData(ReadBytes(path));
    const size_t lineBytes = 1 + size_t(image.RowBytes());
    Bytes lines(lineBytes * size_t(image.height) + 1);
    z_stream stream;
    memset(&stream, 0, sizeof stream);
    ASSERT_EQ(Z_OK, inflateInit(&stream));
    stream.next_in = const_cast<Bytef*>(data.data());
    stream.avail_in = uInt(data.size());
    stream.next_out = lines.data();
    stream.avail_out = uInt(lines.size());
    EXPECT_EQ(Z_STREAM_END, inflate(&stream, Z_FINISH)) << (stream.msg ? stream.msg : "");
    EXPECT_EQ(stream.avail_in, 0u);
    EXPECT_EQ(stream.total_out, lineBytes * size_t(image.height));
    inflateEnd(&stream);

    // Within 3 % of the same data deflated as one stream.
    const size_t single = OneStreamBytes(image);
    EXPECT_LE(data.size(), single + single * 3 / 100) << "one stream: " << single;
    remove(path.c_str());
}

// However many threads share the bands, the file is the same, byte for byte, as the
// one the calling thread writes alone; WritePng's own choice of threads among them.
TEST_P(PngBands, SameFileOnOneThreadOrMany) {
    const HostImage image = Halftone(GetParam());
    const std::string path = TempPath(GetParam().name);
    std::string error;
    ASSERT_TRUE(WritePngOnThreads(path, image, 1, &error)) << error;
    const Bytes alone = ReadBytes(path);
    ASSERT_FALSE(alone.empty());
    for (unsigned threads : {2u, 3u, 16u}) {
        ASSERT_TRUE(WritePngOnThreads(path, image, threads, &error)) << error;
        EXPECT_EQ(ReadBytes(path), alone) << threads << " threads";
    }
    ASSERT_TRUE(WritePng(path, image, &error)) << error;
    EXPECT_EQ(ReadBytes(path), alone) << "WritePng";
    remove(path.c_str());
}

INSTANTIATE_TEST_SUITE_P(Pictures, PngBands,
                         ::testing::Values(BandCase{"Small", 64, 48, 3, false, 1},
                                           BandCase{"OneMegapixel", 1155, 866, 3, false, 1},
                                           BandCase{"Rgb8", 1500, 1100, 3, false, 1},
                                           BandCase{"Grey8Narrow", 97, 9000, 1, false, 1},
                                           BandCase{"Rgb16", 900, 700, 3, false, 2},
                                           BandCase{"GreyAlpha16", 700, 900, 1, true, 2}),
                         [](const ::testing::TestParamInfo<BandCase>& param_info) {
                             return std::string(param_info.param.name);
                         });

// The metadata chunks written in the same pass as the picture: the file is WritePng's
// with them right behind IHDR (where they used to be put into the finished file), and
// they read back.
TEST(PngChunks, MetadataGoesRightBehindTheHeaderOfTheSameFile) {
    const HostImage image = Halftone(BandCase{"Chunks", 1155, 866, 3, false, 1});
    const std::string path = TempPath("chunks");
    std::string error;
    ASSERT_TRUE(WritePng(path, image, &error)) << error;
    const Bytes plain = ReadBytes(path);
    ASSERT_GT(plain.size(), 33u);
    PictureMetadata m;
    m.iccProfile.assign(200, 9);
    m.resolution = ResolutionFromPixelsPerMetre(11811, 11811, true);
    m.texts = {{"Title", "Plate"}, {"Comment", "Grün"}};
    const Bytes chunks = PngMetadataChunks(m);
    for (const Bytes& extra : {Bytes(), chunks}) {
        ASSERT_TRUE(WritePngWithChunks(path, image, extra, &error)) << error;
        const size_t headerEnd = 8 + 25;  // the signature and IHDR
        Bytes expected(plain.begin(), plain.begin() + long(headerEnd));
        expected.insert(expected.end(), extra.begin(), extra.end());
        expected.insert(expected.end(), plain.begin() + long(headerEnd), plain.end());
        EXPECT_EQ(ReadBytes(path), expected) << extra.size() << " bytes of chunks";
    }
    PictureMetadata back;
    ASSERT_TRUE(ReadPngMetadata(path, &back));
    EXPECT_EQ(back.iccProfile, m.iccProfile);
    ASSERT_EQ(back.texts.size(), 2u);
    EXPECT_EQ(back.texts[1].value, "Grün");
    HostImage read;
    ASSERT_TRUE(ReadPng(path, &read, &error)) << error;
    EXPECT_EQ(read.pixels, image.pixels);
    remove(path.c_str());
}

struct BandCountCase {
    int width;
    int height;
    int colourPlanes;
    int bytesPerSample;
    size_t bands;  // rows of 1 + width * pixel bytes, 512 KB of them a band
};

TEST(PngBandCount, BandsOfHalfAMegabyteOfScanLines) {
    const BandCountCase cases[] = {
        {64, 48, 3, 1, 1},       {1155, 866, 3, 1, 6}, {4000, 3000, 3, 1, 69},
        {4000, 3000, 3, 2, 137}, {97, 9000, 1, 1, 2},  {1, 1, 1, 1, 1},
        {262143, 3, 1, 1, 2},    {524287, 3, 1, 1, 3},
    };
    for (const BandCountCase& c : cases) {
        HostImage image;
        image.width = c.width;
        image.height = c.height;
        image.colourPlanes = c.colourPlanes;
        image.bytesPerSample = c.bytesPerSample;
        EXPECT_EQ(PngBandCount(image), c.bands) << c.width << "x" << c.height;
    }
}

struct ThreadCase {
    size_t bands;
    unsigned cores;
    unsigned threads;
};

// One thread for every two bands, never more than the cores, at least the caller.
TEST(PngDeflateThreads, OneForEveryTwoBandsUpToTheCores) {
    const ThreadCase cases[] = {
        {1, 15, 1},   {2, 15, 1}, {3, 15, 2}, {6, 15, 3}, {7, 15, 4}, {29, 15, 15},
        {69, 15, 15}, {6, 2, 2},  {6, 1, 1},  {6, 0, 1},  {0, 15, 1}, {1000, 64, 64},
    };
    for (const ThreadCase& c : cases)
        EXPECT_EQ(PngDeflateThreads(c.bands, c.cores), c.threads)
            << c.bands << " bands, " << c.cores << " cores";
}

}  // namespace
