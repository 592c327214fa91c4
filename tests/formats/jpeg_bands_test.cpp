// JPEG in bands: the writer's file is byte for byte that of one encoder with a restart
// marker after every MCU row, and decodes to the pixels of today's file (no restart
// markers) at the same quality; files with restart markers decode in bands to the
// pixels of one decoder over the whole scan, whatever the sampling, the interval and
// the number of bands; damaged bands are left to the whole decoder.
#include <gtest/gtest.h>

#include <stdio.h>
#include <stdlib.h>

#include <string>
#include <vector>

#include <jpeglib.h>

#include "host_picture.h"
#include "jpeg_bands.h"
#include "print_files.h"
#include "scratch_files.h"

namespace {

HostImage Photo(int width, int height, int planes) {
    return HostPictureOf(width, height, planes, false, 1, [](int r, int c, int p, uint32_t) {
        const uint32_t noise = uint32_t(r * 7919 + c * 104729 + p * 31) * 2654435761u;
        return uint32_t((r * 3 + c * 2 + p * 60) / 4 % 200 + (noise >> 28) * 3);
    });
}

// The sampling of each component as horizontal and vertical factors.
struct Sampling {
    int h, v;
};

// One encoder of libjpeg over the whole picture, as today's writer with the given
// restart interval (0 none; -1 one MCU row) and luma sampling.
std::vector<uint8_t> EncodeWhole(const HostImage& image, int quality, int restart,
                                 Sampling luma = {0, 0}) {
    jpeg_compress_struct info;
    jpeg_error_mgr errors;
    info.err = jpeg_std_error(&errors);
    jpeg_create_compress(&info);
    unsigned char* out = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&info, &out, &size);
    info.image_width = JDIMENSION(image.width);
    info.image_height = JDIMENSION(image.height);
    info.input_components = image.colourPlanes;
    info.in_color_space = image.colourPlanes == 4   ? JCS_CMYK
                          : image.colourPlanes == 3 ? JCS_RGB
                                                    : JCS_GRAYSCALE;
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, quality, TRUE);
    if (luma.h > 0) {
        info.comp_info[0].h_samp_factor = luma.h;
        info.comp_info[0].v_samp_factor = luma.v;
    }
    if (restart < 0) info.restart_in_rows = 1;
    if (restart > 0) info.restart_interval = unsigned(restart);
    jpeg_start_compress(&info, TRUE);
    while (info.next_scanline < info.image_height) {
        JSAMPROW row = const_cast<JSAMPROW>(image.pixels.data() +
                                            size_t(info.next_scanline) * image.RowBytes());
        jpeg_write_scanlines(&info, &row, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    std::vector<uint8_t> bytes(out, out + size);
    free(out);
    return bytes;
}

J_COLOR_SPACE SpaceOf(const jpeg_decompress_struct& info) {
    return info.jpeg_color_space == JCS_CMYK || info.jpeg_color_space == JCS_YCCK ? JCS_CMYK
           : info.num_components == 1                                             ? JCS_GRAYSCALE
                                                                                  : JCS_RGB;
}

// The pixels of one decoder over the whole file.
std::vector<uint8_t> DecodeWhole(const std::vector<uint8_t>& file) {
    jpeg_decompress_struct info;
    jpeg_error_mgr errors;
    info.err = jpeg_std_error(&errors);
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, file.data(), static_cast<unsigned long>(file.size()));
    jpeg_read_header(&info, TRUE);
    info.out_color_space = SpaceOf(info);
    jpeg_start_decompress(&info);
    const size_t row = size_t(info.output_width) * size_t(info.output_components);
    std::vector<uint8_t> pixels(row * info.output_height);
    while (info.output_scanline < info.output_height) {
        JSAMPROW at = pixels.data() + row * info.output_scanline;
        jpeg_read_scanlines(&info, &at, 1);
    }
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    return pixels;
}

// The file decoded in bands on threads threads; the result says whether it was.
JpegBandsResult DecodeInBands(const std::vector<uint8_t>& file, unsigned threads,
                              std::vector<uint8_t>* pixels) {
    jpeg_decompress_struct info;
    jpeg_error_mgr errors;
    info.err = jpeg_std_error(&errors);
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, file.data(), static_cast<unsigned long>(file.size()));
    jpeg_read_header(&info, TRUE);
    info.out_color_space = SpaceOf(info);
    HostImage image;
    image.width = int(info.image_width);
    image.height = int(info.image_height);
    image.colourPlanes = info.out_color_space == JCS_CMYK        ? 4
                         : info.out_color_space == JCS_GRAYSCALE ? 1
                                                                 : 3;
    image.pixels.assign(size_t(image.RowBytes()) * size_t(image.height), 0);
    const JpegBandsResult result = DecodeJpegBands(info, file.data(), file.size(), threads,
                                                   &image);
    jpeg_destroy_decompress(&info);
    pixels->swap(image.pixels);
    return result;
}

struct Picture {
    int width, height, planes;
};

TEST(JpegBands, WrittenFilesAreOneEncodersWithRestartsAndDecodeAsTodays) {
    ScratchFolder scratch;
    // RGB bands are 128 rows (4:2:0), grey and CMYK ones 64: one row past a band, a
    // single band, widths that are no multiple of an MCU.
    const Picture cases[] = {{1001, 129, 3}, {640, 700, 3}, {333, 65, 1},
                             {517, 200, 4},  {77, 128, 3},  {1, 1, 1}};
    for (const Picture& c : cases) {
        const HostImage image = Photo(c.width, c.height, c.planes);
        const std::string path = scratch.File("a.jpg");
        std::string error;
        ASSERT_TRUE(WriteJpeg(path, image, PictureMetadata(), 90, &error)) << error;
        const std::vector<uint8_t> written = FileBytes(path);
        const bool banded = c.height > (c.planes == 3 ? 128 : 64);
        EXPECT_TRUE(written == EncodeWhole(image, 90, banded ? -1 : 0))
            << c.width << "x" << c.height << " planes " << c.planes;
        EXPECT_EQ(DecodeWhole(written), DecodeWhole(EncodeWhole(image, 90, 0)))
            << c.width << "x" << c.height << " planes " << c.planes;
        HostImage read;
        PictureMetadata m;
        ASSERT_TRUE(ReadJpeg(path, UINT64_MAX, &read, &m, &error)) << error;
        EXPECT_EQ(read.width, c.width);
    }
}

TEST(JpegBands, MetadataStaysInTheFileHeader) {
    ScratchFolder scratch;
    PictureMetadata metadata;
    metadata.iccProfile.assign(70000, 5);  // more than one marker, more than a buffer
    metadata.resolution.known = true;
    metadata.resolution.x = 300;
    metadata.resolution.y = 300;
    metadata.texts = {{"Comment", "press"}};
    for (int planes : {3, 4}) {
        const HostImage image = Photo(300, 400, planes);
        const std::string path = scratch.File("a.jpg");
        std::string error;
        ASSERT_TRUE(WriteJpeg(path, image, metadata, 85, &error)) << error;
        HostImage read;
        PictureMetadata back;
        ASSERT_TRUE(ReadJpeg(path, UINT64_MAX, &read, &back, &error)) << error;
        EXPECT_EQ(back.iccProfile, metadata.iccProfile);
        EXPECT_TRUE(back.resolution.known);
        ASSERT_EQ(back.texts.size(), 1u);
        EXPECT_EQ(DecodeWhole(FileBytes(path)), DecodeWhole(EncodeWhole(image, 85, 0)));
    }
}

struct DecodeCase {
    Picture picture;
    Sampling luma;  // {0, 0}: the library's default
    int restart;    // MCUs an interval, -1 one MCU row
};

TEST(JpegBands, FilesWithRestartsDecodeInBandsAsAWhole) {
    const DecodeCase cases[] = {{{1001, 517, 3}, {2, 2}, -1}, {{999, 300, 3}, {2, 2}, 7},
                                {{640, 481, 3}, {2, 1}, 5},   {{640, 333, 3}, {1, 2}, -1},
                                {{513, 600, 3}, {1, 1}, 64},  {{700, 301, 1}, {0, 0}, 3},
                                {{333, 270, 4}, {0, 0}, -1},  {{1201, 70, 3}, {2, 2}, 1}};
    for (const DecodeCase& c : cases) {
        const HostImage image = Photo(c.picture.width, c.picture.height, c.picture.planes);
        const std::vector<uint8_t> file = EncodeWhole(image, 88, c.restart, c.luma);
        const std::vector<uint8_t> whole = DecodeWhole(file);
        for (unsigned threads : {2u, 3u, 7u}) {
            std::vector<uint8_t> banded;
            ASSERT_EQ(DecodeInBands(file, threads, &banded), jpegBandsDecoded)
                << c.picture.width << "x" << c.picture.height << " restart " << c.restart;
            EXPECT_TRUE(banded == whole)
                << c.picture.width << "x" << c.picture.height << " sampling " << c.luma.h << "x"
                << c.luma.v << " restart " << c.restart << " threads " << threads;
        }
    }
}

TEST(JpegBands, FilesWithoutRestartsOrWithDamagedBandsAreLeftToTheWholeDecoder) {
    const HostImage image = Photo(640, 480, 3);
    std::vector<uint8_t> pixels;
    EXPECT_EQ(DecodeInBands(EncodeWhole(image, 90, 0), 4, &pixels), jpegBandsNotApplicable);
    std::vector<uint8_t> damaged = EncodeWhole(image, 90, -1);
    // Bytes in the middle of the scan turned into a stray marker.
    damaged[damaged.size() / 2] = 0xFF;
    damaged[damaged.size() / 2 + 1] = 0xC8;
    EXPECT_NE(DecodeInBands(damaged, 4, &pixels), jpegBandsDecoded);
    ScratchFolder scratch;
    const std::string path = scratch.File("a.jpg");
    ASSERT_TRUE(WriteFileBytes(path, damaged));
    HostImage read;
    PictureMetadata m;
    std::string error;
    EXPECT_FALSE(ReadJpeg(path, UINT64_MAX, &read, &m, &error));
    EXPECT_NE(error.find("is a corrupt JPEG image ("), std::string::npos) << error;
}

}  // namespace
