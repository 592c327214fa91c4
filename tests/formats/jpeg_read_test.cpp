// JPEG reading of files made here with libjpeg as each case needs: colour profiles
// whose markers are missing, doubled or miscounted, a JFIF version the reader does not
// know, pictures far larger than their file; and profiles too large for JPEG to hold.
#include <gtest/gtest.h>

#include <stdio.h>
#include <string.h>

#include <string>
#include <vector>

#include <jpeglib.h>

#include "host_picture.h"
#include "jpeg_icc.h"
#include "largest_allocation.h"
#include "picture_io.h"
#include "print_files.h"
#include "scratch_files.h"

namespace {

std::vector<uint8_t> IccMarker(int sequence, int count, const std::string& part) {
    std::vector<uint8_t> data = {'I', 'C', 'C', '_', 'P', 'R', 'O', 'F', 'I', 'L', 'E', 0};
    data.push_back(uint8_t(sequence));
    data.push_back(uint8_t(count));
    data.insert(data.end(), part.begin(), part.end());
    return data;
}

struct JpegMaking {
    int width = 24, height = 16;
    bool progressive = false;
    bool uniform = false;
    int jfifMajor = 1, jfifMinor = 2;
    std::vector<std::vector<uint8_t>> app2;
};

std::vector<uint8_t> GreyJpeg(const JpegMaking& m) {
    jpeg_compress_struct info;
    jpeg_error_mgr errors;
    info.err = jpeg_std_error(&errors);
    jpeg_create_compress(&info);
    unsigned char* out = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&info, &out, &size);
    info.image_width = JDIMENSION(m.width);
    info.image_height = JDIMENSION(m.height);
    info.input_components = 1;
    info.in_color_space = JCS_GRAYSCALE;
    jpeg_set_defaults(&info);
    info.optimize_coding = TRUE;
    if (m.progressive) jpeg_simple_progression(&info);
    info.JFIF_major_version = UINT8(m.jfifMajor);
    info.JFIF_minor_version = UINT8(m.jfifMinor);
    info.density_unit = 1;
    info.X_density = info.Y_density = 300;
    jpeg_start_compress(&info, TRUE);
    for (const auto& marker : m.app2)
        jpeg_write_marker(&info, JPEG_APP0 + 2, marker.data(), unsigned(marker.size()));
    std::vector<uint8_t> row(size_t(m.width));
    while (info.next_scanline < info.image_height) {
        for (int c = 0; c < m.width; ++c)
            row[size_t(c)] = m.uniform ? 128
                                       : uint8_t((c * 9 + int(info.next_scanline) * 5) % 256);
        JSAMPROW rows = row.data();
        jpeg_write_scanlines(&info, &rows, 1);
    }
    jpeg_finish_compress(&info);
    std::vector<uint8_t> bytes(out, out + size);
    jpeg_destroy_compress(&info);
    free(out);
    return bytes;
}

// The frame header's height and width set to what the file does not hold.
void DeclareSize(std::vector<uint8_t>* jpeg, uint16_t width, uint16_t height) {
    for (size_t i = 2; i + 9 < jpeg->size(); ++i)
        if ((*jpeg)[i] == 0xFF && ((*jpeg)[i + 1] == 0xC0 || (*jpeg)[i + 1] == 0xC2)) {
            (*jpeg)[i + 5] = uint8_t(height >> 8);
            (*jpeg)[i + 6] = uint8_t(height);
            (*jpeg)[i + 7] = uint8_t(width >> 8);
            (*jpeg)[i + 8] = uint8_t(width);
            return;
        }
    ADD_FAILURE() << "no frame header";
}

struct Read {
    bool taken = false;
    HostImage image;
    PictureMetadata metadata;
    std::string error;
};

Read ReadBytes(ScratchFolder* scratch, const std::string& name,
               const std::vector<uint8_t>& bytes) {
    const std::string path = scratch->File(name);
    EXPECT_TRUE(WriteFileBytes(path, bytes));
    Read read;
    read.taken = ReadPicture(path, UINT64_MAX, &read.image, &read.metadata, &read.error);
    return read;
}

// The picture is sound whatever its profile's markers are: a profile that cannot be
// put together is left out, with one warning that says why.
TEST(JpegReading, APictureWithBrokenProfileMarkersIsKeptWithoutTheProfile) {
    ScratchFolder scratch;
    const struct {
        const char* name;
        std::vector<std::vector<uint8_t>> markers;
        std::string profile;
        std::string why;
    } cases[] = {
        {"whole",
         {IccMarker(2, 3, "cd"), IccMarker(1, 3, "ab"), IccMarker(3, 3, "e")},
         "abcde",
         ""},
        {"missing", {IccMarker(1, 3, "ab"), IccMarker(2, 3, "cd")}, "", "marker 3 of 3 missing"},
        {"doubled",
         {IccMarker(1, 2, "ab"), IccMarker(1, 2, "ab"), IccMarker(2, 2, "cd")},
         "",
         "marker 1 twice"},
        {"miscounted",
         {IccMarker(1, 2, "ab"), IccMarker(2, 3, "cd")},
         "",
         "markers counted both 2 and 3"},
        {"numbered0", {IccMarker(0, 1, "ab")}, "", "a marker numbered 0 of 1"},
        {"beyond", {IccMarker(3, 2, "ab")}, "", "a marker numbered 3 of 2"}};
    JpegMaking plain;
    const Read without = ReadBytes(&scratch, "plain.jpg", GreyJpeg(plain));
    ASSERT_TRUE(without.taken) << without.error;
    for (const auto& c : cases) {
        JpegMaking m;
        m.app2 = c.markers;
        const std::string path = scratch.path + "/" + c.name + ".jpg";
        const Read read = ReadBytes(&scratch, std::string(c.name) + ".jpg", GreyJpeg(m));
        ASSERT_TRUE(read.taken) << c.name << ": " << read.error;
        EXPECT_EQ(read.image.pixels, without.image.pixels) << c.name;
        EXPECT_EQ(std::string(read.metadata.iccProfile.begin(), read.metadata.iccProfile.end()),
                  c.profile)
            << c.name;
        const std::vector<std::string> warnings =
            c.why.empty()
                ? std::vector<std::string>()
                : std::vector<std::string>{path + ": its colour profile is left out (" + c.why +
                                           " among its ICC markers)"};
        EXPECT_EQ(read.metadata.warnings, warnings) << c.name;
    }
}

TEST(JpegReading, AnUnknownJfifVersionLeavesOutTheResolutionOnly) {
    ScratchFolder scratch;
    JpegMaking known, unknown;
    unknown.jfifMajor = 2;
    unknown.jfifMinor = 1;
    const Read one = ReadBytes(&scratch, "jfif1.jpg", GreyJpeg(known));
    const Read two = ReadBytes(&scratch, "jfif2.jpg", GreyJpeg(unknown));
    ASSERT_TRUE(one.taken) << one.error;
    ASSERT_TRUE(two.taken) << two.error;
    EXPECT_TRUE(one.metadata.resolution.known);
    EXPECT_EQ(one.metadata.resolution.x, 300);
    EXPECT_TRUE(one.metadata.warnings.empty());
    EXPECT_EQ(two.image.pixels, one.image.pixels);
    EXPECT_FALSE(two.metadata.resolution.known);
    EXPECT_EQ(two.metadata.warnings,
              std::vector<std::string>{scratch.path +
                                       "/jfif2.jpg: its resolution is left out "
                                       "(JFIF version 2.01, where 1.xx is known)"});
}

// A file of some hundred bytes that declares 8000x8000 pixels is refused before the
// picture's 64 MB (and a progressive file's coefficients) are allocated; a picture
// that compresses as far as Huffman coding goes is still taken.
TEST(JpegReading, APictureFarLargerThanItsFileIsRefusedBeforeItsMemoryIsTaken) {
    ScratchFolder scratch;
    for (bool progressive : {false, true}) {
        JpegMaking m;
        m.progressive = progressive;
        std::vector<uint8_t> jpeg = GreyJpeg(m);
        DeclareSize(&jpeg, 8000, 8000);
        const std::string path = scratch.File(progressive ? "vast_p.jpg" : "vast.jpg");
        ASSERT_TRUE(WriteFileBytes(path, jpeg));
        HostImage image;
        PictureMetadata metadata;
        std::string error;
        bool taken = true;
        const size_t largest = LargestAllocationDuring(
            [&] { taken = ReadPicture(path, UINT64_MAX, &image, &metadata, &error); });
        EXPECT_FALSE(taken);
        EXPECT_EQ(error, path + " is a corrupt JPEG image (its " + std::to_string(jpeg.size()) +
                             " bytes are too few for 8000x8000 pixels)");
        EXPECT_LT(largest, size_t(4) << 20) << progressive;

        JpegMaking flat;
        flat.width = flat.height = 2048;
        flat.uniform = true;
        flat.progressive = progressive;
        const Read read = ReadBytes(&scratch, progressive ? "flat_p.jpg" : "flat.jpg",
                                    GreyJpeg(flat));
        EXPECT_TRUE(read.taken) << read.error;
    }
}

// A progressive file's decoder keeps 128 bytes of coefficients for each block of the
// whole picture beside it: the budget must hold them as well as the picture.
TEST(JpegReading, AProgressiveFilesCoefficientsCountInTheBudget) {
    ScratchFolder scratch;
    JpegMaking m;
    m.width = m.height = 512;
    m.progressive = true;
    const std::string path = scratch.File("progressive.jpg");
    ASSERT_TRUE(WriteFileBytes(path, GreyJpeg(m)));
    const uint64_t picture = 3 * 512 * 512, coefficients = 64 * 64 * 128;
    const struct {
        uint64_t budget;
        bool taken;
    } cases[] = {{picture + coefficients / 2, false}, {picture + coefficients + 4096, true}};
    for (const auto& c : cases) {
        HostImage image;
        PictureMetadata metadata;
        std::string error;
        EXPECT_EQ(ReadPicture(path, c.budget, &image, &metadata, &error), c.taken) << c.budget;
        if (!c.taken) {
            EXPECT_EQ(error, path + ": 512x512 pixels need more memory than the host has");
        }
    }
}

// 255 markers hold a profile of 16707345 bytes; a larger one is refused for JPEG before
// the run and by the writer, not written into a file no reader takes.
TEST(JpegWriting, AProfileLargerThanJpegHoldsIsRefused) {
    ScratchFolder scratch;
    const HostImage picture = HostPictureOf(
        8, 8, 3, false, 1, [](int r, int c, int p, uint32_t) { return uint32_t(r + c + p); });
    for (size_t size : {kMostJpegIccBytes, kMostJpegIccBytes + 1}) {
        PictureMetadata metadata;
        metadata.iccProfile.assign(size, 0);
        for (size_t i = 0; i < size; i += 4093) metadata.iccProfile[i] = uint8_t(i);
        const std::string path = scratch.File("profile" + std::to_string(size) + ".jpg");
        std::string error;
        const bool fits = size <= kMostJpegIccBytes;
        EXPECT_EQ(OutputCanHold(path, picture, metadata, &error), fits) << error;
        EXPECT_EQ(WritePictureTo(path, path, picture, metadata, 90, &error), fits);
        if (!fits) {
            EXPECT_NE(error.find("its colour profile of 16707346 bytes is larger than JPEG "
                                 "holds (16707345)"),
                      std::string::npos)
                << error;
            EXPECT_TRUE(FileBytes(path).empty());
            continue;
        }
        HostImage image;
        PictureMetadata back;
        ASSERT_TRUE(ReadPicture(path, UINT64_MAX, &image, &back, &error)) << error;
        EXPECT_TRUE(back.iccProfile == metadata.iccProfile);
        EXPECT_TRUE(back.warnings.empty());
    }
}

}  // namespace
