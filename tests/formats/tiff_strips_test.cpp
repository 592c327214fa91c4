// TIFF strips on several threads: the files written are byte for byte those of
// libtiff's own encoder, whatever the depth, planes, alpha, size, level or deflate
// engine; files of every compression read on several threads give the pixels that the
// one-thread scan-line reader gives; damaged strips are refused either way.
#include <gtest/gtest.h>

#include <stdio.h>
#include <string.h>

#include <atomic>
#include <string>
#include <vector>

#include <tiffio.h>

#include "format_threads.h"
#include "host_picture.h"
#include "print_files.h"
#include "scratch_files.h"
#include "tiff_strips.h"

namespace {

// Halftone-like runs with some noise in them, so that strips deflate to streams of
// several blocks, and samples at both ends of the range.
HostImage Pattern(int width, int height, int planes, bool alpha, int bytes) {
    return HostPictureOf(width, height, planes, alpha, bytes,
                         [](int r, int c, int p, uint32_t full) {
                             const uint32_t noise = uint32_t(r * 7919 + c * 104729 + p * 31);
                             if ((noise >> 3) % 5 == 0)
                                 return (noise * 2654435761u) % (full + 1);
                             return ((r / 3 + c / 5 + p) & 1) ? full : 0u;
                         });
}

struct WriteCase {
    int width, height, planes;
    bool alpha;
    int bytes;
};

TEST(TiffStrips, WrittenFilesAreByteForByteThoseOfLibtiffsEncoder) {
    ScratchFolder scratch;
    // Rows of up to 30010 bytes: several strips of 1 MiB and a short last one, a single
    // strip, a single pixel, widths that no pixel count divides evenly.
    const WriteCase cases[] = {{3001, 101, 4, true, 2},  {2999, 150, 4, true, 1},
                               {1733, 207, 3, false, 2}, {4097, 90, 3, true, 1},
                               {2049, 301, 1, false, 1}, {1031, 333, 1, true, 2},
                               {7, 3, 4, false, 1},      {1, 1, 1, false, 2}};
    PictureMetadata metadata;
    metadata.iccProfile.assign(560, 7);
    metadata.resolution.known = true;
    metadata.resolution.x = 300;
    metadata.resolution.y = 150;
    metadata.texts = {{"Description", "plates"}, {"Software", "test"}};
    for (const WriteCase& c : cases) {
        const HostImage image = Pattern(c.width, c.height, c.planes, c.alpha, c.bytes);
        const std::string reference = scratch.File("reference.tif");
        std::string error;
        ASSERT_TRUE(WriteTiffOnThreads(reference, image, metadata, 0, &error)) << error;
        const std::vector<uint8_t> expected = FileBytes(reference);
        ASSERT_GT(expected.size(), 8u);
        for (unsigned threads : {1u, 3u, 15u}) {
            const std::string path = scratch.File("threads.tif");
            ASSERT_TRUE(WriteTiffOnThreads(path, image, metadata, threads, &error)) << error;
            EXPECT_TRUE(FileBytes(path) == expected)
                << c.width << "x" << c.height << " planes " << c.planes << " alpha " << c.alpha
                << " bytes " << c.bytes << " threads " << threads;
        }
        HostImage back;
        PictureMetadata read;
        ASSERT_TRUE(ReadTiff(reference, UINT64_MAX, &back, &read, &error)) << error;
        EXPECT_EQ(back.pixels, image.pixels) << c.width << "x" << c.height;
    }
}

// The encoder's settings that the host's writer does not vary: zlib where libtiff
// would take zlib, other levels, no predictor, separate planes, small strips.
struct EncoderCase {
    int subcodec, quality;
    uint16_t predictor, planar;
    uint32_t rowsPerStrip;
    int planes, bytes;
};

bool WriteThroughLibtiff(const std::string& path, const HostImage& image, const EncoderCase& c,
                         unsigned threads) {
    TIFF* tiff = TIFFOpen(path.c_str(), "w");
    if (!tiff) return false;
    TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, uint32_t(image.width));
    TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, uint32_t(image.height));
    TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, uint16_t(8 * c.bytes));
    TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, uint16_t(c.planes));
    TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC,
                 c.planes == 1 ? PHOTOMETRIC_MINISBLACK : PHOTOMETRIC_RGB);
    TIFFSetField(tiff, TIFFTAG_PLANARCONFIG, c.planar);
    TIFFSetField(tiff, TIFFTAG_COMPRESSION, COMPRESSION_ADOBE_DEFLATE);
    TIFFSetField(tiff, TIFFTAG_DEFLATE_SUBCODEC, c.subcodec);
    TIFFSetField(tiff, TIFFTAG_ZIPQUALITY, c.quality);
    TIFFSetField(tiff, TIFFTAG_PREDICTOR, c.predictor);
    TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, c.rowsPerStrip);
    const bool apart = c.planar == PLANARCONFIG_SEPARATE;
    const size_t line = size_t(image.width) * size_t(c.bytes) * (apart ? 1 : size_t(c.planes));
    const uint32_t perPlane = (uint32_t(image.height) + c.rowsPerStrip - 1) / c.rowsPerStrip;
    // Strip s of plane p: the image's rows, or one plane of them.
    auto fill = [&](uint32_t strip, uint8_t* to) {
        const uint32_t top = (strip % perPlane) * c.rowsPerStrip;
        const uint32_t rows = std::min(c.rowsPerStrip, uint32_t(image.height) - top);
        const int plane = int(strip / perPlane);
        for (uint32_t r = 0; r < rows; ++r)
            for (size_t i = 0; i < line; ++i) {
                const size_t sample = i / size_t(c.bytes);
                const int column = int(apart ? sample : sample / size_t(c.planes));
                const int p = apart ? plane : int(sample % size_t(c.planes));
                const uint32_t v = GetSample(image, int(top + r), column, p);
                to[r * line + i] = c.bytes == 2 ? uint8_t(v >> (8 * (i % 2))) : uint8_t(v);
            }
        return size_t(rows) * line;
    };
    bool good = true;
    if (threads > 0) {
        good = CanWriteDeflateStrips(tiff) && WriteDeflateStrips(tiff, threads, fill);
    } else {
        std::vector<uint8_t> strip(size_t(c.rowsPerStrip) * line);
        for (uint32_t s = 0; good && s < TIFFNumberOfStrips(tiff); ++s) {
            const size_t bytes = fill(s, strip.data());
            good = TIFFWriteEncodedStrip(tiff, s, strip.data(), tmsize_t(bytes)) >= 0;
        }
    }
    TIFFClose(tiff);
    return good;
}

TEST(TiffStrips, EveryDeflateSettingIsWrittenAsLibtiffWritesIt) {
    ScratchFolder scratch;
    const EncoderCase cases[] = {
        {DEFLATE_SUBCODEC_ZLIB, 1, PREDICTOR_HORIZONTAL, PLANARCONFIG_CONTIG, 16, 4, 1},
        {DEFLATE_SUBCODEC_ZLIB, 6, PREDICTOR_HORIZONTAL, PLANARCONFIG_CONTIG, 7, 3, 2},
        {DEFLATE_SUBCODEC_ZLIB, -1, PREDICTOR_NONE, PLANARCONFIG_SEPARATE, 5, 3, 1},
        {DEFLATE_SUBCODEC_LIBDEFLATE, 9, PREDICTOR_HORIZONTAL, PLANARCONFIG_SEPARATE, 9, 4, 2},
        {DEFLATE_SUBCODEC_LIBDEFLATE, -1, PREDICTOR_NONE, PLANARCONFIG_CONTIG, 1, 1, 1},
        {DEFLATE_SUBCODEC_LIBDEFLATE, 1, PREDICTOR_HORIZONTAL, PLANARCONFIG_CONTIG, 64, 1, 2}};
    for (const EncoderCase& c : cases) {
        const HostImage image = Pattern(263, 61, c.planes, false, c.bytes);
        const std::string reference = scratch.File("encoded.tif");
        const std::string path = scratch.File("raw.tif");
        ASSERT_TRUE(WriteThroughLibtiff(reference, image, c, 0));
        ASSERT_TRUE(WriteThroughLibtiff(path, image, c, 4))
            << "subcodec " << c.subcodec << " quality " << c.quality;
        EXPECT_TRUE(FileBytes(path) == FileBytes(reference))
            << "subcodec " << c.subcodec << " quality " << c.quality << " predictor "
            << c.predictor << " planar " << c.planar;
        // And read back on several threads as on one.
        for (unsigned threads : {1u, 6u}) {
            HostImage back;
            PictureMetadata m;
            std::string error;
            ASSERT_TRUE(ReadTiffOnThreads(path, UINT64_MAX, threads, &back, &m, &error))
                << error;
            if (c.bytes == 1) {
                EXPECT_EQ(back.pixels, image.pixels) << threads;
            }
        }
    }
}

// A file of the given compression written by libtiff one strip after another.
bool WriteCompressed(const std::string& path, const HostImage& image, uint16_t compression,
                     uint16_t predictor, uint16_t planar, uint32_t rowsPerStrip) {
    TIFF* tiff = TIFFOpen(path.c_str(), "w");
    if (!tiff) return false;
    const int planes = image.TotalPlanes();
    TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, uint32_t(image.width));
    TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, uint32_t(image.height));
    TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, uint16_t(8 * image.bytesPerSample));
    TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, uint16_t(planes));
    TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC,
                 image.colourPlanes == 4   ? PHOTOMETRIC_SEPARATED
                 : image.colourPlanes == 3 ? PHOTOMETRIC_RGB
                                           : PHOTOMETRIC_MINISBLACK);
    if (image.hasAlpha) {
        const uint16_t type = EXTRASAMPLE_UNASSALPHA;
        TIFFSetField(tiff, TIFFTAG_EXTRASAMPLES, uint16_t(1), &type);
    }
    TIFFSetField(tiff, TIFFTAG_PLANARCONFIG, planar);
    TIFFSetField(tiff, TIFFTAG_COMPRESSION, compression);
    if (compression == COMPRESSION_JPEG) {
        TIFFSetField(tiff, TIFFTAG_JPEGQUALITY, 90);
        if (image.colourPlanes == 3) {
            TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_YCBCR);
            TIFFSetField(tiff, TIFFTAG_JPEGCOLORMODE, JPEGCOLORMODE_RGB);
        }
    }
    if (predictor != PREDICTOR_NONE) TIFFSetField(tiff, TIFFTAG_PREDICTOR, predictor);
    TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, rowsPerStrip);
    bool good = true;
    const bool apart = planar == PLANARCONFIG_SEPARATE;
    const size_t sampleBytes = size_t(image.bytesPerSample);
    std::vector<uint8_t> line(size_t(image.RowBytes()));
    for (int p = 0; good && p < (apart ? planes : 1); ++p)
        for (int r = 0; good && r < image.height; ++r) {
            const uint8_t* row = image.pixels.data() + size_t(r) * size_t(image.RowBytes());
            if (apart) {
                for (int c = 0; c < image.width; ++c)
                    memcpy(line.data() + size_t(c) * sampleBytes,
                           row + (size_t(c) * size_t(planes) + size_t(p)) * sampleBytes,
                           sampleBytes);
            } else {
                memcpy(line.data(), row, line.size());
            }
            good = TIFFWriteScanline(tiff, line.data(), uint32_t(r), uint16_t(p)) >= 0;
        }
    TIFFClose(tiff);
    return good;
}

struct ReadCase {
    uint16_t compression, predictor, planar;
    uint32_t rowsPerStrip;
    int planes;
    bool alpha;
    int bytes;
};

TEST(TiffStrips, EveryCompressionReadsOnSeveralThreadsAsOnOne) {
    ScratchFolder scratch;
    const ReadCase cases[] = {
        {COMPRESSION_LZW, PREDICTOR_NONE, PLANARCONFIG_CONTIG, 1, 4, false, 1},
        {COMPRESSION_LZW, PREDICTOR_HORIZONTAL, PLANARCONFIG_CONTIG, 3, 3, true, 2},
        {COMPRESSION_LZW, PREDICTOR_NONE, PLANARCONFIG_SEPARATE, 8, 4, true, 1},
        {COMPRESSION_PACKBITS, PREDICTOR_NONE, PLANARCONFIG_CONTIG, 5, 1, false, 1},
        {COMPRESSION_NONE, PREDICTOR_NONE, PLANARCONFIG_CONTIG, 4, 3, false, 2},
        {COMPRESSION_ADOBE_DEFLATE, PREDICTOR_HORIZONTAL, PLANARCONFIG_CONTIG, 6, 4, true, 2},
        {COMPRESSION_ADOBE_DEFLATE, PREDICTOR_HORIZONTAL, PLANARCONFIG_SEPARATE, 2, 3, false, 1},
        {COMPRESSION_ADOBE_DEFLATE, PREDICTOR_NONE, PLANARCONFIG_CONTIG, 97, 1, true, 1},
        {COMPRESSION_JPEG, PREDICTOR_NONE, PLANARCONFIG_CONTIG, 16, 3, false, 1},
        {COMPRESSION_JPEG, PREDICTOR_NONE, PLANARCONFIG_CONTIG, 8, 1, false, 1}};
    for (const ReadCase& c : cases) {
        const HostImage image = Pattern(131, 97, c.planes, c.alpha, c.bytes);
        const std::string path = scratch.File("in.tif");
        ASSERT_TRUE(
            WriteCompressed(path, image, c.compression, c.predictor, c.planar, c.rowsPerStrip));
        HostImage one, many;
        PictureMetadata m;
        std::string error;
        ASSERT_TRUE(ReadTiffOnThreads(path, UINT64_MAX, 1, &one, &m, &error)) << error;
        ASSERT_TRUE(ReadTiffOnThreads(path, UINT64_MAX, 7, &many, &m, &error)) << error;
        EXPECT_EQ(one.pixels, many.pixels)
            << "compression " << c.compression << " planar " << c.planar << " bytes " << c.bytes;
        // Lossless compressions give back what was written (CMYK and 16 bits through
        // the host's conventions).
        if (c.compression != COMPRESSION_JPEG && c.bytes == 1 && c.planes != 4) {
            EXPECT_EQ(many.pixels, image.pixels) << "compression " << c.compression;
        }
    }
}

// Each strip's stream damaged in its middle: refused by libtiff's words on every
// number of threads, and a Deflate stream that libdeflate refuses too.
TEST(TiffStrips, DamagedStripsAreRefusedOnSeveralThreadsAsOnOne) {
    ScratchFolder scratch;
    for (uint16_t compression : {COMPRESSION_LZW, COMPRESSION_ADOBE_DEFLATE}) {
        const HostImage image = Pattern(211, 120, 3, false, 1);
        const std::string path = scratch.File("whole.tif");
        ASSERT_TRUE(WriteCompressed(path, image, compression, PREDICTOR_HORIZONTAL,
                                    PLANARCONFIG_CONTIG, 10));
        std::vector<uint8_t> bytes = FileBytes(path);
        TIFF* tiff = TIFFOpen(path.c_str(), "r");
        ASSERT_NE(tiff, nullptr);
        const uint64_t offset = TIFFGetStrileOffset(tiff, 5);
        const uint64_t count = TIFFGetStrileByteCount(tiff, 5);
        TIFFClose(tiff);
        ASSERT_LT(offset + count, bytes.size());
        for (uint64_t i = count / 4; i < count; ++i) bytes[size_t(offset + i)] = 0xFF;
        const std::string damaged = scratch.File("damaged.tif");
        ASSERT_TRUE(WriteFileBytes(damaged, bytes));
        for (unsigned threads : {1u, 5u}) {
            HostImage read;
            PictureMetadata m;
            std::string error;
            EXPECT_FALSE(ReadTiffOnThreads(damaged, UINT64_MAX, threads, &read, &m, &error))
                << "compression " << compression << " threads " << threads;
            EXPECT_NE(error.find("is a corrupt TIFF image ("), std::string::npos) << error;
        }
    }
}

TEST(TiffStrips, ThreadsFollowTheWorkTheCoresAndTheStripsSize) {
    const struct {
        uint64_t bytes;
        uint32_t strips;
        uint64_t stripBytes;
        unsigned cores, threads;
    } cases[] = {{100, 50, 2, 15, 1},
                 {48u << 20, 3000, 16000, 15, 15},
                 {48u << 20, 3, 16u << 20, 15, 3},
                 {5u << 20, 3000, 16000, 15, 5},
                 {48u << 20, 3000, 16000, 0, 1},
                 {400u << 20, 2, 200u << 20, 15, 1},
                 {400u << 20, 20, 20u << 20, 15, 3}};
    for (const auto& c : cases)
        EXPECT_EQ(TiffThreadsFor(c.bytes, c.strips, c.stripBytes, c.cores), c.threads)
            << c.bytes << " " << c.strips << " " << c.stripBytes << " " << c.cores;
}

// Calls at once share one budget of helpers: what one holds the others do not get, and
// a run gives back what it took, whether or not it could start them.
TEST(FormatThreads, CallsAtOnceShareOneBudget) {
    const unsigned budget = FormatThreadBudget();
    const unsigned first = TakeFormatThreads(budget + 5);
    EXPECT_EQ(first, budget);
    EXPECT_EQ(TakeFormatThreads(3), 0u);
    GiveBackFormatThreads(first);
    std::atomic<unsigned> helpers(0), callers(0);
    RunOnFormatThreads(3, [&](bool calling) { ++(calling ? callers : helpers); });
    EXPECT_EQ(callers.load(), 1u);
    EXPECT_EQ(helpers.load(), budget < 2 ? budget : 2u);
    EXPECT_EQ(TakeFormatThreads(budget), budget);
    GiveBackFormatThreads(budget);
}

}  // namespace
