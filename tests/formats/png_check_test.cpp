// The checks a PNG file passes before it is decoded: its header, its size against the
// host's memory, every chunk's CRC and the image data's zlib stream.
#include <gtest/gtest.h>

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <string>
#include <vector>

#include <zlib.h>

#include "png_check.h"
#include "png_chunks.h"
#include "png_image.h"

namespace {

Bytes HeaderFields(uint32_t width, uint32_t height, int depth, int colourType, int interlace) {
    Bytes fields;
    Put32(&fields, width);
    Put32(&fields, height);
    fields.push_back(uint8_t(depth));
    fields.push_back(uint8_t(colourType));
    fields.push_back(0);
    fields.push_back(0);
    fields.push_back(uint8_t(interlace));
    return fields;
}

Bytes Compressed(const Bytes& raw) {
    uLongf size = compressBound(uLong(raw.size()));
    Bytes out(size);
    EXPECT_EQ(Z_OK, compress(out.data(), &size, raw.data(), uLong(raw.size())));
    out.resize(size);
    return out;
}

// Scan lines of an 8-bit RGB image, filter byte 0 on every row.
Bytes ScanLines(int width, int height) {
    Bytes raw;
    for (int r = 0; r < height; ++r) {
        raw.push_back(0);
        for (int i = 0; i < width * 3; ++i) raw.push_back(uint8_t(r * 31 + i * 7));
    }
    return raw;
}

const uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};

// An RGB PNG of width x height whose image data is split into idatParts chunks.
Bytes MakePng(int width, int height, const Bytes& compressed, int idatParts = 1) {
    Bytes png(kSignature, kSignature + 8);
    PutChunk(&png, "IHDR", HeaderFields(uint32_t(width), uint32_t(height), 8, 2, 0));
    const size_t part = (compressed.size() + idatParts - 1) / idatParts;
    for (size_t at = 0; at < compressed.size(); at += part) {
        const size_t end = at + part < compressed.size() ? at + part : compressed.size();
        PutChunk(&png, "IDAT",
                 Bytes(compressed.begin() + long(at), compressed.begin() + long(end)));
    }
    PutChunk(&png, "IEND", Bytes());
    return png;
}

// Header and chunks as the reader runs them; the reason of the first failure.
std::string Check(const Bytes& png) {
    PngHeader header;
    std::string error;
    const size_t start = png.size() < kPngHeaderBytes ? png.size() : kPngHeaderBytes;
    if (!ReadPngHeader(png.data(), start, png.size(), &header, &error)) return error;
    bool transparency = false;
    if (!CheckPngChunks(png.data(), png.size(), header, &transparency, &error)) return error;
    return "";
}

// Where the first IDAT chunk's data starts: after the signature, the header chunk and its own length and type.
constexpr size_t kImageDataOffset = 8 + 25 + 8;

// Recomputes the CRC of the chunk whose length field is at offset, after an edit.
void FixCrc(Bytes* png, size_t offset) {
    const uint32_t length = (uint32_t((*png)[offset]) << 24) |
                            (uint32_t((*png)[offset + 1]) << 16) |
                            (uint32_t((*png)[offset + 2]) << 8) | (*png)[offset + 3];
    const uint32_t crc = uint32_t(crc32(0, png->data() + offset + 4, length + 4));
    for (int i = 0; i < 4; ++i) (*png)[offset + 8 + length + i] = uint8_t(crc >> (24 - 8 * i));
}

TEST(PngChecks, WellMadeFilesPass) {
    const Bytes compressed = Compressed(ScanLines(7, 5));
    EXPECT_EQ("", Check(MakePng(7, 5, compressed)));
    EXPECT_EQ("", Check(MakePng(7, 5, compressed, 3))) << "image data over three chunks";
}

TEST(PngChecks, InterlacedImageDataCountsTheSevenPasses) {
    // 3x3 RGB, Adam7: passes of 1x1, -, 1x1 (row 4 is outside), 1x1, 2x1, 1x1... count by hand:
    // pass 1 (0,0) step 8: 1 row of 1; pass 2 (col 4): none; pass 3 (row 4): none;
    // pass 4 (col 2, step 4): 1 row of 1; pass 5 (row 2, step 4): 1 row of 2;
    // pass 6 (col 1, step 2): 2 rows of 1; pass 7 (row 1, step 2): 1 row of 3.
    const size_t bytes = (1 + 3) + (1 + 3) + (1 + 6) + 2 * (1 + 3) + (1 + 9);
    Bytes png(kSignature, kSignature + 8);
    PutChunk(&png, "IHDR", HeaderFields(3, 3, 8, 2, 1));
    PutChunk(&png, "IDAT", Compressed(Bytes(bytes, 0)));
    PutChunk(&png, "IEND", Bytes());
    EXPECT_EQ("", Check(png));
    Bytes longer(kSignature, kSignature + 8);
    PutChunk(&longer, "IHDR", HeaderFields(3, 3, 8, 2, 1));
    PutChunk(&longer, "IDAT", Compressed(Bytes(bytes + 1, 0)));
    PutChunk(&longer, "IEND", Bytes());
    EXPECT_NE("", Check(longer));
}

struct DamageCase {
    const char* name;
    void (*damage)(Bytes* png);
    const char* reason;  // a part of the message
};

void FlipImageByteKeepCrc(Bytes* png) { (*png)[kImageDataOffset + 5] ^= 0x40; }
void FlipImageByteFixCrc(Bytes* png) {
    (*png)[kImageDataOffset + 5] ^= 0x40;
    FixCrc(png, 33);
}
void FlipAdlerFixCrc(Bytes* png) {
    const size_t iend = png->size() - 12;
    (*png)[iend - 4 - 1] ^= 0x01;  // the last byte of the stream: its Adler-32
    FixCrc(png, 33);
}
void FlipHeaderCrc(Bytes* png) { (*png)[8 + 8 + 13] ^= 0x01; }
void FlipEndCrc(Bytes* png) { png->back() ^= 0x01; }
void CutInsideImageData(Bytes* png) { png->resize(kImageDataOffset + 4); }
void DropEndChunk(Bytes* png) { png->resize(png->size() - 12); }
void CutTheStreamFixCrc(Bytes* png) {
    // Rebuild with the stream's last eight bytes gone: no end, no checksum.
    Bytes compressed = Compressed(ScanLines(7, 5));
    compressed.resize(compressed.size() - 8);
    *png = MakePng(7, 5, compressed);
}
void TooFewScanLines(Bytes* png) { *png = MakePng(7, 5, Compressed(ScanLines(7, 4))); }
void TooManyScanLines(Bytes* png) { *png = MakePng(7, 5, Compressed(ScanLines(7, 9))); }
void NoImageData(Bytes* png) {
    Bytes bare(kSignature, kSignature + 8);
    PutChunk(&bare, "IHDR", HeaderFields(7, 5, 8, 2, 0));
    PutChunk(&bare, "IEND", Bytes());
    *png = bare;
}
void NotAStream(Bytes* png) { *png = MakePng(7, 5, Bytes(40, 0x55)); }
void ZeroWidth(Bytes* png) {
    Bytes bare(kSignature, kSignature + 8);
    PutChunk(&bare, "IHDR", HeaderFields(0, 5, 8, 2, 0));
    *png = bare;
}
void NoLayout(Bytes* png) {
    Bytes bare(kSignature, kSignature + 8);
    PutChunk(&bare, "IHDR", HeaderFields(7, 5, 16, 3, 0));
    *png = bare;
}
void HeaderOnlyHalf(Bytes* png) { png->resize(20); }
void NoSignature(Bytes* png) { (*png)[1] = 'Q'; }

class DamagedPng : public ::testing::TestWithParam<DamageCase> {};

TEST_P(DamagedPng, IsRefusedWithItsReason) {
    Bytes png = MakePng(7, 5, Compressed(ScanLines(7, 5)));
    GetParam().damage(&png);
    const std::string reason = Check(png);
    EXPECT_NE(reason.find(GetParam().reason), std::string::npos) << reason;
}

// Decoding inflates the data once, with the build's fastest inflater: the reasons are
// the same, and nothing of the picture is kept.
TEST_P(DamagedPng, DecodingGivesTheSameReason) {
    Bytes png = MakePng(7, 5, Compressed(ScanLines(7, 5)));
    GetParam().damage(&png);
    HostImage image;
    std::string error;
    EXPECT_FALSE(DecodePngBytes(png.data(), png.size(), "made.png", false, kNoMemoryLimit,
                                &image, &error));
    EXPECT_NE(error.find(GetParam().reason), std::string::npos) << error;
    EXPECT_EQ(error.find("made.png "), 0u) << error;
    EXPECT_TRUE(image.pixels.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DamagedPng,
    ::testing::Values(
        DamageCase{"ImageByteWithStaleCrc", FlipImageByteKeepCrc,
                   "wrong checksum in chunk IDAT"},
        DamageCase{"ImageByteWithFreshCrc", FlipImageByteFixCrc, "damaged image data"},
        DamageCase{"StreamChecksum", FlipAdlerFixCrc, "incorrect data check"},
        DamageCase{"HeaderCrc", FlipHeaderCrc, "wrong checksum in chunk IHDR"},
        DamageCase{"EndCrc", FlipEndCrc, "wrong checksum in chunk IEND"},
        DamageCase{"CutInsideImageData", CutInsideImageData, "truncated: the file ends at byte"},
        DamageCase{"NoEndChunk", DropEndChunk, "before its end chunk"},
        DamageCase{"StreamWithoutEnd", CutTheStreamFixCrc, "the compressed stream does not end"},
        DamageCase{"TooFewScanLines", TooFewScanLines,
                   "holds 88 bytes of scan lines, the header needs 110"},
        DamageCase{"TooManyScanLines", TooManyScanLines, "the header needs 110"},
        DamageCase{"NoImageData", NoImageData, "no image data before the end chunk"},
        DamageCase{"NotAStream", NotAStream, "damaged image data"},
        DamageCase{"ZeroWidth", ZeroWidth, "declares 0x5 pixels"},
        DamageCase{"NoSuchLayout", NoLayout, "colour type 3 with 16 bits"},
        DamageCase{"HalfAHeader", HeaderOnlyHalf, "inside its header"},
        DamageCase{"NoSignature", NoSignature, "not a PNG image"}),
    [](const ::testing::TestParamInfo<DamageCase>& param_info) {
        return std::string(param_info.param.name);
    });

struct SizeCase {
    const char* name;
    uint32_t width;
    uint32_t height;
    int depth;
    int colourType;
    uint64_t budget;
    const char* reason;  // empty: taken
};

class DeclaredSize : public ::testing::TestWithParam<SizeCase> {};

TEST_P(DeclaredSize, IsCheckedBeforeAnythingIsAllocated) {
    const SizeCase c = GetParam();
    Bytes png(kSignature, kSignature + 8);
    PutChunk(&png, "IHDR", HeaderFields(c.width, c.height, c.depth, c.colourType, 0));
    PngHeader header;
    std::string error;
    ASSERT_TRUE(ReadPngHeader(png.data(), png.size(), 57, &header, &error)) << error;
    const bool taken = CheckPngSize(header, 57, c.budget, &error);
    if (*c.reason == 0) {
        EXPECT_TRUE(taken) << error;
    } else {
        EXPECT_FALSE(taken);
        EXPECT_NE(error.find(c.reason), std::string::npos) << error;
    }
}

constexpr uint64_t kGigabyte = uint64_t(1) << 30;

INSTANTIATE_TEST_SUITE_P(
    Cases, DeclaredSize,
    ::testing::Values(
        SizeCase{"LargeDeclaredRgb", 18918, 18918, 8, 2, 2 * kGigabyte,
                 "image too large: 18918x18918 RGB, 8 bits needs about 5120 MB, 2048 MB "
                 "available"},
        SizeCase{"ThirtyThousandSquareTooMuchMemory", 30000, 30000, 8, 2, 2 * kGigabyte,
                 "image too large: 30000x30000 RGB"},
        // Past 30,000 pixels a side only memory limits a picture.
        SizeCase{"FortyThousandSquareWithinTheBudget", 40000, 40000, 8, 2, 64 * kGigabyte, ""},
        SizeCase{"FortyThousandSquareTooMuchMemory", 40000, 40000, 8, 2, 2 * kGigabyte,
                 "image too large: 40000x40000 RGB, 8 bits needs about 22889 MB, 2048 MB "
                 "available"},
        SizeCase{"RowLongerThanTheRecordsStride", 300000000, 1, 16, 6, 64 * kGigabyte,
                 "a row holds at most 2047 MB in a filter record"},
        SizeCase{"LargestDeclarable", 65535, 65535, 16, 6, 64 * kGigabyte,
                 "image too large: 65535x65535 RGBA, 16 bits"},
        SizeCase{"TallAndThin", 1, 300001, 8, 0, 64 * kGigabyte, ""},
        SizeCase{"FitsTheBudget", 4000, 3000, 8, 2, 2 * kGigabyte, ""},
        SizeCase{"SixteenBitsCountTwice", 4000, 3000, 16, 2, 300 * (uint64_t(1) << 20),
                 "needs about 344 MB, 300 MB available"}),
    [](const ::testing::TestParamInfo<SizeCase>& param_info) {
        return std::string(param_info.param.name);
    });

Bytes ReadSample(const char* name) {
    const char* root = getenv("KESTRANE_ROOT");
    const std::string path = std::string(root ? root : ".") + "/samples/" + name;
    FILE* file = fopen(path.c_str(), "rb");
    if (!file) return Bytes();
    Bytes bytes;
    uint8_t block[65536];
    size_t got;
    while ((got = fread(block, 1, sizeof block, file)) > 0)
        bytes.insert(bytes.end(), block, block + got);
    fclose(file);
    return bytes;
}

// A real photograph: it passes whole, and 300 bytes altered inside its image data are seen.
TEST(PngChecks, ASamplePhotographPassesAndItsDamageIsSeen) {
    Bytes png = ReadSample("astronaut.png");
    ASSERT_FALSE(png.empty()) << "cannot read samples/astronaut.png";
    EXPECT_EQ("", Check(png));
    const size_t middle = png.size() / 2;
    for (size_t i = 0; i < 300; ++i) png[middle + i] ^= 0xA5;
    EXPECT_NE(Check(png).find("wrong checksum in chunk IDAT"), std::string::npos) << Check(png);
}

// Empty IDAT chunks are allowed anywhere among the others and carry nothing: the file
// decodes as it would without them (the decoder is not handed one ahead of the data).
TEST(PngChecks, EmptyImageDataChunksDecodeAsWithoutThem) {
    const Bytes compressed = Compressed(ScanLines(7, 5));
    const Bytes plain = MakePng(7, 5, compressed, 2);
    Bytes padded(plain.begin(), plain.begin() + long(kPngHeaderBytes));
    PutChunk(&padded, "IDAT", Bytes());
    const size_t half = (compressed.size() + 1) / 2;
    PutChunk(&padded, "IDAT", Bytes(compressed.begin(), compressed.begin() + long(half)));
    PutChunk(&padded, "IDAT", Bytes());
    PutChunk(&padded, "IDAT", Bytes(compressed.begin() + long(half), compressed.end()));
    PutChunk(&padded, "IEND", Bytes());
    HostImage expected, got;
    std::string error;
    ASSERT_TRUE(DecodePngBytes(plain.data(), plain.size(), "plain.png", false, kNoMemoryLimit,
                               &expected, &error))
        << error;
    ASSERT_TRUE(DecodePngBytes(padded.data(), padded.size(), "padded.png", false, kNoMemoryLimit,
                               &got, &error))
        << error;
    EXPECT_EQ(got.width, 7);
    EXPECT_EQ(got.height, 5);
    EXPECT_EQ(got.pixels, expected.pixels);
}

}  // namespace

// The reader holds a whole file in memory and counts it in 31 bits: a larger file is
// refused with that limit, and the figures say what the file is.
TEST(PngLimits, AFileOfTwoGigabytesOrMoreSaysTheReadersLimit) {
    EXPECT_EQ(PngTooLongMessage("big.png", uint64_t(kPngReaderLimit)),
              "big.png is 2048 MB; the PNG reader takes files of less than 2 GiB (2048 MB)");
    EXPECT_EQ(PngTooLongMessage("big.png", uint64_t(5) << 30).find("big.png is 5120 MB"), 0u);
}

// What a picture needs rounds up and what is available down: the two never read alike.
TEST(PngLimits, ARefusalNeverShowsNeedAndBudgetAlike) {
    PngHeader header = {};
    header.width = 4096;
    header.height = 4096;
    header.bitDepth = 8;
    header.colourType = 2;
    std::string error;
    uint64_t budget = 0;
    for (budget = 48u << 20; CheckPngSize(header, 1000, budget, &error); budget -= 1u << 19) {
    }
    ASSERT_FALSE(error.empty());
    const size_t needAt = error.find("needs about ") + 12;
    const size_t availableAt = error.rfind(", ") + 2;
    const int need = atoi(error.c_str() + needAt);
    const int available = atoi(error.c_str() + availableAt);
    EXPECT_GT(need, available) << error;
}
