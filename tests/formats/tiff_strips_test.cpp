// TIFF pictures of many strips, which the reader decodes and the writer compresses on
// several cores: the samples come back as written, the file is the one libtiff writes
// compressing strip after strip, and a damaged strip is refused as the reading row by
// row refuses it.
#include <gtest/gtest.h>

#include <stdio.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <vector>

#include <tiffio.h>

#include "host_picture.h"
#include "print_files.h"

namespace {

uint32_t Scattered(int row, int column, int plane, uint32_t full) {
    return (uint32_t(row * 131 + column * 7 + plane * 59) * 2654435761u >> 7) % (full + 1);
}

std::string Scratch(const std::string& name) {
    return "/tmp/kestrane-strips-" + std::to_string(getpid()) + "-" + name;
}

std::vector<uint8_t> FileBytes(const std::string& path) {
    std::vector<uint8_t> bytes;
    if (FILE* file = fopen(path.c_str(), "rb")) {
        uint8_t buffer[65536];
        size_t n;
        while ((n = fread(buffer, 1, sizeof buffer, file)) > 0)
            bytes.insert(bytes.end(), buffer, buffer + n);
        fclose(file);
    }
    return bytes;
}

// The writer's file made the plain way: the same tags, each strip compressed in turn
// into the file, the samples in the file's convention (16 bits to 0..65535, ink
// turned back).
void WriteStripByStrip(const std::string& path, const HostImage& image) {
    TIFF* tiff = TIFFOpen(path.c_str(), "w");
    ASSERT_NE(tiff, nullptr);
    const int rowsPerStrip = std::max(1, (1 << 20) / image.RowBytes());
    TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, uint32_t(image.width));
    TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, uint32_t(image.height));
    TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, uint16_t(16));
    TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, uint16_t(5));
    TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_SEPARATED);
    TIFFSetField(tiff, TIFFTAG_INKSET, INKSET_CMYK);
    const uint16_t type = EXTRASAMPLE_UNASSALPHA;
    TIFFSetField(tiff, TIFFTAG_EXTRASAMPLES, uint16_t(1), &type);
    TIFFSetField(tiff, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(tiff, TIFFTAG_ORIENTATION, ORIENTATION_TOPLEFT);
    TIFFSetField(tiff, TIFFTAG_COMPRESSION, COMPRESSION_ADOBE_DEFLATE);
    TIFFSetField(tiff, TIFFTAG_ZIPQUALITY, 1);
    TIFFSetField(tiff, TIFFTAG_PREDICTOR, PREDICTOR_HORIZONTAL);
    TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, uint32_t(rowsPerStrip));
    std::vector<uint16_t> strip;
    for (int top = 0, index = 0; top < image.height; top += rowsPerStrip, ++index) {
        const int rows = std::min(rowsPerStrip, image.height - top);
        strip.clear();
        for (int r = top; r < top + rows; ++r)
            for (int c = 0; c < image.width; ++c)
                for (int p = 0; p < 5; ++p) {
                    const uint32_t v = GetSample(image, r, c, p);
                    strip.push_back(HostToFile16(uint16_t(p < 4 ? 32768 - v : v)));
                }
        ASSERT_GE(TIFFWriteEncodedStrip(tiff, uint32_t(index), strip.data(),
                                        tmsize_t(strip.size() * 2)),
                  0);
    }
    TIFFClose(tiff);
}

TEST(TiffStrips, ManyStripsComeBackAsWrittenInTheFileLibtiffWritesStripByStrip) {
    // Ten strips of about a megabyte: compressed and decoded on several cores.
    const HostImage picture = HostPictureOf(1600, 640, 4, true, 2, Scattered);
    const std::string path = Scratch("many.tif"), plain = Scratch("plain.tif");
    std::string error;
    ASSERT_TRUE(WriteTiff(path, picture, PictureMetadata(), &error)) << error;
    WriteStripByStrip(plain, picture);
    EXPECT_TRUE(FileBytes(path) == FileBytes(plain))
        << "not the file of one strip after another";

    HostImage read;
    PictureMetadata metadata;
    ASSERT_TRUE(ReadTiff(path, UINT64_MAX, &read, &metadata, &error)) << error;
    EXPECT_EQ(read.width, picture.width);
    EXPECT_EQ(read.colourPlanes, 4);
    EXPECT_TRUE(read.hasAlpha);
    EXPECT_TRUE(read.pixels == picture.pixels);
    remove(path.c_str());
    remove(plain.c_str());
}

TEST(TiffStrips, ADamagedStripAmongManyIsRefusedWithTheFirstFault) {
    const HostImage picture = HostPictureOf(1600, 640, 4, true, 2, Scattered);
    const std::string path = Scratch("damaged.tif");
    std::string error;
    ASSERT_TRUE(WriteTiff(path, picture, PictureMetadata(), &error)) << error;
    // Strip 6's bytes overwritten: its stream no longer inflates.
    TIFF* tiff = TIFFOpen(path.c_str(), "r");
    ASSERT_NE(tiff, nullptr);
    ASSERT_GT(TIFFNumberOfStrips(tiff), 8u);
    const uint64_t offset = TIFFGetStrileOffset(tiff, 6);
    TIFFClose(tiff);
    FILE* file = fopen(path.c_str(), "r+b");
    ASSERT_NE(file, nullptr);
    fseek(file, long(offset), SEEK_SET);
    const char junk[64] = "no deflate stream starts like this; none at all, not one byte";
    fwrite(junk, 1, sizeof junk, file);
    fclose(file);

    HostImage read;
    PictureMetadata metadata;
    std::string first, again;
    EXPECT_FALSE(ReadTiff(path, UINT64_MAX, &read, &metadata, &first));
    EXPECT_FALSE(ReadTiff(path, UINT64_MAX, &read, &metadata, &again));
    EXPECT_EQ(first.rfind(path + " is a corrupt TIFF image (", 0), 0u) << first;
    EXPECT_NE(first.find("ZIPDecode"), std::string::npos) << first;
    EXPECT_EQ(first, again);
    remove(path.c_str());
}

}  // namespace
