// A picture's size told from its file's header agrees with what reading the whole
// picture gives, in every format and layout the writers make; files that do not tell
// say so.
#include <gtest/gtest.h>

#include <stdio.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "host_picture.h"
#include "picture_io.h"
#include "picture_size.h"

namespace {

std::string SizeTempPath(const std::string& name) {
    return (::testing::TempDir().empty() ? std::string("/tmp/") : ::testing::TempDir()) +
           "kestrane_size_" + std::to_string(getpid()) + "_" + name;
}

uint32_t Ramp(int row, int column, int plane, uint32_t full) {
    return uint32_t((row * 7 + column * 3 + plane * 50) % int(full + 1));
}

std::vector<uint8_t> FileBytes(const std::string& path) {
    std::vector<uint8_t> bytes;
    if (FILE* file = fopen(path.c_str(), "rb")) {
        uint8_t block[4096];
        size_t n;
        while ((n = fread(block, 1, sizeof block, file)) > 0)
            bytes.insert(bytes.end(), block, block + n);
        fclose(file);
    }
    return bytes;
}

struct Layout {
    const char* name;  // its extension gives the format written
    int planes;
    bool alpha;
    int bytes;
};

TEST(PictureSize, TheHeaderTellsWhatReadingGives) {
    const Layout layouts[] = {
        {"grey.png", 1, false, 1}, {"rgba16.png", 3, true, 2},  {"grey_alpha.png", 1, true, 1},
        {"rgb.tif", 3, false, 1},  {"cmyk16.tif", 4, false, 2}, {"cmyk_alpha.tif", 4, true, 1},
        {"grey.jpg", 1, false, 1}, {"rgb.jpg", 3, false, 1},    {"cmyk.jpg", 4, false, 1},
    };
    for (const Layout& layout : layouts) {
        SCOPED_TRACE(layout.name);
        const std::string path = SizeTempPath(layout.name);
        const HostImage picture = HostPictureOf(37, 21, layout.planes, layout.alpha,
                                                layout.bytes, Ramp);
        std::string error;
        ASSERT_TRUE(WritePictureTo(path, path, picture, PictureMetadata(), 90, &error)) << error;
        HostImage read;
        PictureMetadata metadata;
        ASSERT_TRUE(ReadPicture(path, kNoMemoryLimit, &read, &metadata, &error)) << error;
        PictureSize size;
        ASSERT_TRUE(PictureSizeOf(path, &size));
        EXPECT_EQ(size.width, uint64_t(read.width));
        EXPECT_EQ(size.height, uint64_t(read.height));
        EXPECT_EQ(size.pixelBytes, uint64_t(read.PixelBytes()));
        EXPECT_EQ(PictureBytes(size), read.pixels.size());
        const std::vector<uint8_t> bytes = FileBytes(path);
        EXPECT_EQ(size.fileBytes, bytes.size());
        PictureSize fromBytes;
        ASSERT_TRUE(PictureSizeOfBytes(bytes.data(), bytes.size(), &fromBytes));
        EXPECT_EQ(fromBytes.width, size.width);
        EXPECT_EQ(fromBytes.pixelBytes, size.pixelBytes);
        remove(path.c_str());
    }
}

// A header cut short, a directory past the file's end, no known signature, no file.
TEST(PictureSize, FilesThatDoNotTellSaySo) {
    const std::string path = SizeTempPath("cut.tif");
    std::string error;
    ASSERT_TRUE(WritePictureTo(path, path, HostPictureOf(9, 4, 3, false, 1, Ramp),
                               PictureMetadata(), 90, &error));
    std::vector<uint8_t> tiff = FileBytes(path);
    remove(path.c_str());
    PictureSize size;
    ASSERT_TRUE(PictureSizeOfBytes(tiff.data(), tiff.size(), &size));
    std::vector<uint8_t> far = tiff;
    far[4] = far[5] = far[6] = 0x7f;  // the first directory's offset, little-endian
    EXPECT_FALSE(PictureSizeOfBytes(far.data(), far.size(), &size));
    EXPECT_FALSE(PictureSizeOfBytes(tiff.data(), 12, &size));

    const std::string png = SizeTempPath("cut.png");
    ASSERT_TRUE(WritePictureTo(png, png, HostPictureOf(9, 4, 3, false, 1, Ramp),
                               PictureMetadata(), 90, &error));
    const std::vector<uint8_t> pngBytes = FileBytes(png);
    remove(png.c_str());
    EXPECT_FALSE(PictureSizeOfBytes(pngBytes.data(), 20, &size));
    std::vector<uint8_t> zeroWide = pngBytes;
    zeroWide[16] = zeroWide[17] = zeroWide[18] = zeroWide[19] = 0;
    EXPECT_FALSE(PictureSizeOfBytes(zeroWide.data(), zeroWide.size(), &size));

    const uint8_t jpegWithoutFrame[] = {0xFF, 0xD8, 0xFF, 0xE0, 0x00,
                                        0x04, 0x00, 0x00, 0xFF, 0xD9};
    EXPECT_FALSE(PictureSizeOfBytes(jpegWithoutFrame, sizeof jpegWithoutFrame, &size));
    const uint8_t text[] = "not a picture at all";
    EXPECT_FALSE(PictureSizeOfBytes(text, sizeof text, &size));
    EXPECT_FALSE(PictureSizeOf(SizeTempPath("missing.png"), &size));
}

}  // namespace
