// TIFF reading of files written here with libtiff as each case needs: grey stored
// white-is-zero in tiles as in strips, samples of kinds the host does not hold, several
// pages, tiles declared far larger than their picture and pictures far larger than
// their file.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <tiffio.h>
#include <zlib.h>

#include "largest_allocation.h"
#include "picture_io.h"
#include "png_check.h"
#include "scratch_files.h"

namespace {

const uint64_t kNoLimit = UINT64_MAX;

uint32_t FileSample(int row, int column, int bits) {
    const uint32_t v = uint32_t(row * 16 + column * 3) % 256;
    return bits == 16 ? v * 257 : v;
}

struct GreyTiff {
    uint32_t width = 20, height = 18;
    uint16_t bits = 8;
    uint16_t photometric = PHOTOMETRIC_MINISBLACK;
    uint16_t sampleFormat = SAMPLEFORMAT_UINT;
    uint32_t tileSide = 0;  // 0: strips of 5 rows
};

void SetGreyFields(TIFF* tiff, const GreyTiff& g) {
    TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, g.width);
    TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, g.height);
    TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, g.bits);
    TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, uint16_t(1));
    TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, g.photometric);
    TIFFSetField(tiff, TIFFTAG_SAMPLEFORMAT, g.sampleFormat);
    TIFFSetField(tiff, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(tiff, TIFFTAG_COMPRESSION, COMPRESSION_ADOBE_DEFLATE);
}

// The picture of FileSample, in tiles of tileSide or in strips.
void WriteGreyPage(TIFF* tiff, const GreyTiff& g) {
    SetGreyFields(tiff, g);
    const size_t bytes = g.bits / 8;
    if (g.tileSide == 0) {
        TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, uint32_t(5));
        std::vector<uint8_t> row(g.width * bytes);
        for (uint32_t r = 0; r < g.height; ++r) {
            for (uint32_t c = 0; c < g.width; ++c) {
                const uint32_t v = FileSample(int(r), int(c), g.bits);
                if (bytes == 2)
                    reinterpret_cast<uint16_t*>(row.data())[c] = uint16_t(v);
                else
                    row[c] = uint8_t(v);
            }
            TIFFWriteScanline(tiff, row.data(), r, 0);
        }
    } else {
        TIFFSetField(tiff, TIFFTAG_TILEWIDTH, g.tileSide);
        TIFFSetField(tiff, TIFFTAG_TILELENGTH, g.tileSide);
        std::vector<uint8_t> tile(size_t(g.tileSide) * g.tileSide * bytes);
        for (uint32_t top = 0; top < g.height; top += g.tileSide)
            for (uint32_t left = 0; left < g.width; left += g.tileSide) {
                for (uint32_t r = 0; r < g.tileSide; ++r)
                    for (uint32_t c = 0; c < g.tileSide; ++c) {
                        const uint32_t v = FileSample(int(top + r), int(left + c), g.bits);
                        const size_t at = size_t(r) * g.tileSide + c;
                        if (bytes == 2)
                            reinterpret_cast<uint16_t*>(tile.data())[at] = uint16_t(v);
                        else
                            tile[at] = uint8_t(v);
                    }
                TIFFWriteTile(tiff, tile.data(), left, top, 0, 0);
            }
    }
}

void WriteGreyTiff(const std::string& path, const GreyTiff& g, int pages = 1,
                   bool preview = false) {
    TIFF* tiff = TIFFOpen(path.c_str(), "w");
    ASSERT_NE(tiff, nullptr);
    for (int page = 0; page < pages; ++page) {
        WriteGreyPage(tiff, g);
        TIFFWriteDirectory(tiff);
        if (preview && page == 0) {
            TIFFSetField(tiff, TIFFTAG_SUBFILETYPE, uint32_t(FILETYPE_REDUCEDIMAGE));
            GreyTiff small = g;
            small.width = small.height = 4;
            WriteGreyPage(tiff, small);
            TIFFWriteDirectory(tiff);
        }
    }
    TIFFClose(tiff);
}

bool Read(const std::string& path, HostImage* image, PictureMetadata* metadata,
          std::string* error, uint64_t budget = kNoLimit) {
    return ReadPicture(path, budget, image, metadata, error);
}

TEST(TiffReading, GreyStoredWhiteIsZeroIsTurnedInTilesAsInStrips) {
    ScratchFolder scratch;
    for (uint16_t bits : {8, 16})
        for (uint32_t tileSide : {0u, 16u}) {
            GreyTiff g;
            g.bits = bits;
            g.photometric = PHOTOMETRIC_MINISWHITE;
            g.tileSide = tileSide;
            const std::string path = scratch.File("white" + std::to_string(bits) + "_" +
                                                  std::to_string(tileSide) + ".tif");
            WriteGreyTiff(path, g);
            HostImage image;
            PictureMetadata metadata;
            std::string error;
            ASSERT_TRUE(Read(path, &image, &metadata, &error)) << error;
            const uint32_t full = bits == 16 ? 65535 : 255;
            int wrong = 0;
            for (int r = 0; r < image.height; ++r)
                for (int c = 0; c < image.width; ++c) {
                    const uint32_t stored = full - FileSample(r, c, bits);
                    const uint32_t host = bits == 16 ? FileToHost16(uint16_t(stored)) : stored;
                    wrong += GetSample(image, r, c, 0) != host;
                }
            EXPECT_EQ(wrong, 0) << bits << " bits, tiles of " << tileSide;
        }
}

TEST(TiffReading, SignedAndFloatingPointSamplesAreRefusedByTheirKind) {
    ScratchFolder scratch;
    const struct {
        uint16_t bits, format;
        const char* kind;
    } cases[] = {{16, SAMPLEFORMAT_INT, "signed integers"},
                 {8, SAMPLEFORMAT_INT, "signed integers"},
                 {16, SAMPLEFORMAT_IEEEFP, "floating-point numbers"},
                 {32, SAMPLEFORMAT_IEEEFP, "floating-point numbers"}};
    for (const auto& c : cases) {
        GreyTiff g;
        g.bits = c.bits;
        g.sampleFormat = c.format;
        const std::string path = scratch.File("kind" + std::to_string(c.bits) + "_" +
                                              std::to_string(c.format) + ".tif");
        WriteGreyTiff(path, g);
        HostImage image;
        PictureMetadata metadata;
        std::string error;
        EXPECT_FALSE(Read(path, &image, &metadata, &error)) << c.kind << " " << c.bits;
        EXPECT_NE(error.find(std::string("its samples are ") + c.kind), std::string::npos)
            << error;
    }
}

TEST(TiffReading, AFileOfSeveralPagesGivesItsFirstAndSaysSo) {
    ScratchFolder scratch;
    const struct {
        int pages;
        bool preview;
        std::vector<std::string> warnings;
    } cases[] = {{1, false, {}},
                 {1, true, {}},  // a reduced copy is no page
                 {3, true, {"has 3 pages: the first is read, the others left out"}}};
    for (const auto& c : cases) {
        const std::string path = scratch.File("pages" + std::to_string(c.pages) +
                                              (c.preview ? "p" : "") + ".tif");
        WriteGreyTiff(path, GreyTiff(), c.pages, c.preview);
        HostImage image;
        PictureMetadata metadata;
        std::string error;
        ASSERT_TRUE(Read(path, &image, &metadata, &error)) << error;
        EXPECT_EQ(image.width, 20);
        ASSERT_EQ(metadata.warnings.size(), c.warnings.size()) << c.pages;
        for (size_t i = 0; i < c.warnings.size(); ++i)
            EXPECT_EQ(metadata.warnings[i], path + " " + c.warnings[i]);
    }
}

std::vector<uint8_t> Deflated(const std::vector<uint8_t>& bytes) {
    uLongf size = compressBound(uLong(bytes.size()));
    std::vector<uint8_t> out(size);
    compress2(out.data(), &size, bytes.data(), uLong(bytes.size()), 9);
    out.resize(size);
    return out;
}

// A grey picture whose only tile or strip is stored raw as data (compressed or not).
void WriteRawTiff(const std::string& path, uint32_t width, uint32_t height, uint32_t tileWidth,
                  uint32_t tileHeight, uint16_t compression, const std::vector<uint8_t>& data) {
    TIFF* tiff = TIFFOpen(path.c_str(), "w");
    ASSERT_NE(tiff, nullptr);
    GreyTiff g;
    g.width = width;
    g.height = height;
    SetGreyFields(tiff, g);
    TIFFSetField(tiff, TIFFTAG_COMPRESSION, compression);
    if (tileWidth) {
        TIFFSetField(tiff, TIFFTAG_TILEWIDTH, tileWidth);
        TIFFSetField(tiff, TIFFTAG_TILELENGTH, tileHeight);
        TIFFWriteRawTile(tiff, 0, const_cast<uint8_t*>(data.data()), tmsize_t(data.size()));
    } else {
        TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, height);
        TIFFWriteRawStrip(tiff, 0, const_cast<uint8_t*>(data.data()), tmsize_t(data.size()));
    }
    TIFFClose(tiff);
}

// A tile far wider and higher than its 16x16 picture, as a writer may declare it: only
// its rows inside the picture are decoded, into a buffer of their size.
TEST(TiffReading, ATileFarLargerThanItsPictureCostsOnlyItsRowsInThePicture) {
    ScratchFolder scratch;
    const uint32_t tileWidth = 65536, tileHeight = 4096;
    std::vector<uint8_t> rows(size_t(tileWidth) * 16);
    for (uint32_t r = 0; r < 16; ++r)
        for (uint32_t c = 0; c < 16; ++c) rows[r * tileWidth + c] = uint8_t(FileSample(r, c, 8));
    const std::string path = scratch.File("wide_tile.tif");
    WriteRawTiff(path, 16, 16, tileWidth, tileHeight, COMPRESSION_ADOBE_DEFLATE, Deflated(rows));
    EXPECT_LT(FileBytes(path).size(), 4000u);
    HostImage image;
    PictureMetadata metadata;
    std::string error;
    bool read = false;
    const size_t largest = LargestAllocationDuring(
        [&] { read = Read(path, &image, &metadata, &error); });
    ASSERT_TRUE(read) << error;
    int wrong = 0;
    for (int r = 0; r < 16; ++r)
        for (int c = 0; c < 16; ++c) wrong += GetSample(image, r, c, 0) != FileSample(r, c, 8);
    EXPECT_EQ(wrong, 0);
    EXPECT_LT(largest, size_t(4) << 20);
}

// Tiles whose rows in the picture alone would take gigabytes are refused before.
TEST(TiffReading, TilesBeyondTheBudgetAreRefusedBeforeTheirMemoryIsTaken) {
    ScratchFolder scratch;
    const std::string path = scratch.File("vast_tile.tif");
    WriteRawTiff(path, 16, 16, 1u << 28, 16, COMPRESSION_ADOBE_DEFLATE,
                 Deflated(std::vector<uint8_t>(4096)));
    HostImage image;
    PictureMetadata metadata;
    std::string error;
    bool read = true;
    const size_t largest = LargestAllocationDuring(
        [&] { read = Read(path, &image, &metadata, &error, uint64_t(1) << 30); });
    EXPECT_FALSE(read);
    EXPECT_NE(error.find(path + ": its tiles of 268435456x16 pixels need more memory"),
              std::string::npos)
        << error;
    EXPECT_LT(largest, size_t(4) << 20);
}

// A picture of 10000x10000 declared by a file of a few hundred bytes is refused before
// its 100 MB are allocated, stored plainly or compressed.
TEST(TiffReading, APictureFarLargerThanItsFileIsRefusedBeforeItsMemoryIsTaken) {
    ScratchFolder scratch;
    const struct {
        uint16_t compression;
        std::vector<uint8_t> data;
        const char* name;
    } cases[] = {
        {COMPRESSION_NONE, std::vector<uint8_t>(100, 7), "plain.tif"},
        {COMPRESSION_ADOBE_DEFLATE, Deflated(std::vector<uint8_t>(1 << 20)), "deflated.tif"}};
    for (const auto& c : cases) {
        const std::string path = scratch.File(c.name);
        WriteRawTiff(path, 10000, 10000, 0, 0, c.compression, c.data);
        HostImage image;
        PictureMetadata metadata;
        std::string error;
        bool read = true;
        const size_t largest = LargestAllocationDuring(
            [&] { read = Read(path, &image, &metadata, &error); });
        EXPECT_FALSE(read) << c.name;
        EXPECT_NE(error.find(path + " is a corrupt TIFF image (its strips hold "),
                  std::string::npos)
            << error;
        EXPECT_NE(error.find("bytes of the file, too few for a picture of 100000000 bytes)"),
                  std::string::npos)
            << error;
        EXPECT_LT(largest, size_t(4) << 20) << c.name;
    }
}

}  // namespace
