// The portable parts of filterhost's print formats, natively under the sanitizers: the
// format a name or a signature says, the ink convention, the metadata's structures
// and chunks, TIFF and JPEG written and read back (and refused when damaged), the mode
// flags of a property list and the screen colour of a CMYK preview.
#include <gtest/gtest.h>

#include <stdio.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "batch_plan.h"
#include "display_pixels.h"
#include "document_modes.h"
#include "host_interface.h"
#include "host_picture.h"
#include "ink_planes.h"
#include "picture_format.h"
#include "picture_io.h"
#include "pipl_reader.h"
#include "png_metadata.h"
#include "print_files.h"

namespace {

TEST(PictureFormat, TheExtensionNamesTheOutputsFormatWithoutRegardToCase) {
    const struct {
        const char* path;
        PictureFormat format;
    } cases[] = {{"a.png", formatPng},
                 {"C:\\x\\B.PNG", formatPng},
                 {"a.tif", formatTiff},
                 {"a.TIFF", formatTiff},
                 {"dir.jpg\\a.Jpeg", formatJpeg},
                 {"a.JPG", formatJpeg},
                 {"a.bmp", formatUnknown},
                 {"a.png.txt", formatUnknown},
                 {"dir.png\\noext", formatUnknown},
                 {".png", formatUnknown}};
    for (const auto& c : cases) EXPECT_EQ(FormatOfExtension(c.path), c.format) << c.path;
    std::string error;
    EXPECT_TRUE(CheckOutputFormat("out.TIF", &error));
    EXPECT_FALSE(CheckOutputFormat("out.bmp", &error));
    EXPECT_EQ(error,
              "cannot write out.bmp: \".bmp\" is not a picture format filterhost writes (.png, "
              ".tif, .tiff, .jpg or .jpeg)");
    EXPECT_FALSE(CheckOutputFormat("dir.png/out", &error));
    EXPECT_NE(error.find("its name has no extension"), std::string::npos);
}

TEST(PictureFormat, TheSignatureNamesTheInputsFormat) {
    const struct {
        std::string bytes;
        PictureFormat format;
    } cases[] = {{std::string("\x89PNG\r\n\x1A\n", 8), formatPng},
                 {std::string("II*\0", 4), formatTiff},
                 {std::string("MM\0*", 4), formatTiff},
                 {std::string("\xFF\xD8\xFF\xE0", 4), formatJpeg},
                 {std::string("\x89PNG", 4), formatUnknown},
                 {std::string("plain text"), formatUnknown},
                 {std::string(), formatUnknown}};
    for (const auto& c : cases)
        EXPECT_EQ(
            FormatOfSignature(reinterpret_cast<const uint8_t*>(c.bytes.data()), c.bytes.size()),
            c.format);
}

// A batch output keeps its input's format (in small letters) unless one is asked for.
TEST(PictureFormat, BatchOutputsKeepTheInputsFormat) {
    EXPECT_EQ(BatchOutputPath("out", "C:\\p\\plate.TIF"), "out\\plate.tif");
    EXPECT_EQ(BatchOutputPath("out", "p/photo.jpeg"), "out\\photo.jpeg");
    EXPECT_EQ(BatchOutputPath("out", "p/photo.jpeg", ".tif"), "out\\photo.tif");
    EXPECT_EQ(BatchOutputPath("out", "p/scan.bmp"), "out\\scan.png");
}

HostImage Picture(int colourPlanes, bool alpha, int bytesPerSample, int width = 9,
                  int height = 7) {
    return HostPictureOf(width, height, colourPlanes, alpha, bytesPerSample,
                         [](int r, int c, int p, uint32_t full) {
                             return uint32_t(r * 31 + c * 7 + p * 50) * 977u % (full + 1);
                         });
}

TEST(InkPlanes, InvertingTurnsEveryInkSampleAndLeavesAlpha) {
    for (int bytes = 1; bytes <= 2; ++bytes) {
        const HostImage original = Picture(4, true, bytes);
        HostImage image = original;
        InvertInkPlanes(&image);
        const uint32_t full = bytes == 2 ? 32768 : 255;
        for (int p = 0; p < 5; ++p)
            for (int r = 0; r < image.height; ++r)
                for (int c = 0; c < image.width; ++c) {
                    const uint32_t v = GetSample(original, r, c, p);
                    ASSERT_EQ(GetSample(image, r, c, p), p < 4 ? full - v : v);
                }
        InvertInkPlanes(&image);
        EXPECT_EQ(image.pixels, original.pixels);
    }
}

TEST(DocumentModes, ModesFollowPlanesDepthAndPresentation) {
    const struct {
        int planes, bytes, presentation, mode;
    } cases[] = {{1, 1, presentAsPicture, plugInModeGrayScale},
                 {3, 2, presentAsPicture, plugInModeRGB48},
                 {4, 1, presentAsPicture, plugInModeCMYKColor},
                 {4, 2, presentAsPicture, hostModeCMYK64},
                 {4, 1, presentAsMultichannel, plugInModeMultichannel},
                 {3, 2, presentAsMultichannel, hostModeDeepMultichannel},
                 {1, 1, presentAsDuotone, plugInModeDuotone},
                 {1, 2, presentAsDuotone, hostModeDuotone16}};
    for (const auto& c : cases)
        EXPECT_EQ(DocumentModeOf(Picture(c.planes, false, c.bytes), c.presentation), c.mode);
    std::string error;
    EXPECT_FALSE(CheckPresentation(Picture(4, false, 1), presentAsDuotone, "a.tif", &error));
    EXPECT_NE(error.find("a.tif has 4 colour channels"), std::string::npos);
}

// Flags most significant bit first: byte 0 CMYK 0x08, Multichannel 0x01; byte 1
// Duotone 0x80, CMYK64 0x04, DeepMultichannel 0x02, Duotone16 0x01.
TEST(DocumentModes, PropertyListFlagsAndNamesAnnounceThePrintModes) {
    PiplInfo flags;
    flags.haveModes = true;
    flags.modeFlags[0] = 0x09;
    flags.modeFlags[1] = 0x84;
    EXPECT_TRUE(PiplSupportsMode(flags, plugInModeCMYKColor));
    EXPECT_TRUE(PiplSupportsMode(flags, plugInModeMultichannel));
    EXPECT_TRUE(PiplSupportsMode(flags, plugInModeDuotone));
    EXPECT_TRUE(PiplSupportsMode(flags, hostModeCMYK64));
    EXPECT_FALSE(PiplSupportsMode(flags, hostModeDeepMultichannel));
    EXPECT_FALSE(PiplSupportsMode(flags, hostModeDuotone16));
    EXPECT_FALSE(PiplSupportsMode(flags, plugInModeRGBColor));
    EXPECT_EQ(ModeListText(flags), "CMYK, Multichannel, Duotone, 64-bit CMYK");
}

TEST(DocumentModes, ACmykPreviewPixelIsEachColourTimesBlack) {
    // Full scale is no ink: white paper, then cyan at half, then black at half.
    const uint8_t paper[4] = {255, 255, 255, 255}, cyan[4] = {127, 255, 255, 255},
                  grey[4] = {255, 255, 255, 127};
    uint32_t rgb[3];
    ScreenColour(paper, 1, 4, rgb);
    EXPECT_EQ(rgb[0] + rgb[1] + rgb[2], 3u * 255u);
    ScreenColour(cyan, 1, 4, rgb);
    EXPECT_EQ(rgb[0], 127u);
    EXPECT_EQ(rgb[1], 255u);
    ScreenColour(grey, 1, 4, rgb);
    EXPECT_EQ(rgb[0], 127u);
    EXPECT_EQ(rgb[2], 127u);
}

TEST(PictureMetadata, ResolutionConvertsBetweenUnits) {
    const PictureResolution r = ResolutionFromPixelsPerMetre(11811, 5906, true);
    EXPECT_NEAR(PixelsPerInch(r, true), 300, 0.01);
    EXPECT_NEAR(PixelsPerInch(r, false), 150, 0.02);
    uint32_t x = 0, y = 0;
    bool metre = false;
    PixelsPerMetre(r, &x, &y, &metre);
    EXPECT_EQ(x, 11811u);
    EXPECT_EQ(y, 5906u);
    EXPECT_TRUE(metre);
    PictureResolution cm;
    cm.known = true;
    cm.unit = resolutionCentimetre;
    cm.x = cm.y = 40;
    EXPECT_NEAR(PixelsPerInch(cm, true), 101.6, 1e-9);
}

TEST(PictureMetadata, TextsGoWhereEachFormatKeepsThem) {
    PictureMetadata m;
    m.texts = {{"Author", "A. Printer"},
               {"Comment", "first"},
               {"Comment", "second"},
               {"Private", "x"}};
    const auto tiff = TiffTexts(m);
    ASSERT_EQ(tiff.size(), 2u);
    EXPECT_EQ(tiff[0], std::make_pair(315, std::string("A. Printer")));
    EXPECT_EQ(tiff[1], std::make_pair(270, std::string("first")));
    EXPECT_EQ(JpegComments(m), (std::vector<std::string>{"first", "second"}));
    m.texts = {{"Description", "plates"}};
    EXPECT_EQ(JpegComments(m), std::vector<std::string>{"plates"});
}

TEST(PngMetadata, ChunksReadBackAsWritten) {
    PictureMetadata m;
    m.iccProfile.assign(300, 7);
    m.resolution = ResolutionFromPixelsPerMetre(11811, 11811, true);
    m.texts = {{"Title", "Plate"}, {"Description", "Grün"}};
    const std::vector<uint8_t> chunks = PngMetadataChunks(m);
    std::vector<uint8_t> file = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    file.insert(file.end(), chunks.begin(), chunks.end());
    PictureMetadata read;
    ParsePngMetadata(file.data(), file.size(), &read);
    EXPECT_EQ(read.iccProfile, m.iccProfile);
    EXPECT_TRUE(read.resolution.known);
    EXPECT_NEAR(PixelsPerInch(read.resolution, true), 300, 0.01);
    ASSERT_EQ(read.texts.size(), 2u);
    EXPECT_EQ(read.texts[1].value, "Grün");
    // Cut inside a chunk: what is complete is read, nothing past the end.
    PictureMetadata cut;
    ParsePngMetadata(file.data(), file.size() - 5, &cut);
    EXPECT_LT(cut.texts.size(), 2u);
}

struct Scratch {
    std::string folder;
    Scratch() {
        char name[] = "/tmp/print_formats_XXXXXX";
        folder = mkdtemp(name);
    }
    ~Scratch() {
        for (const char* f : {"/a.tif", "/a.jpg", "/cut.tif", "/cut.jpg"})
            remove((folder + f).c_str());
        rmdir(folder.c_str());
    }
};

// Sample number i of the picture, whatever its depth.
int SampleAt(const HostImage& image, size_t i) {
    if (image.bytesPerSample == 2)
        return reinterpret_cast<const uint16_t*>(image.pixels.data())[i];
    return image.pixels[i];
}

struct RoundTrip {
    const char* file;
    int planes;
    bool alpha;
    int bytes;
    int tolerance;
};

TEST(PrintFiles, WrittenPicturesReadBackWithTheirMetadata) {
    Scratch scratch;
    const RoundTrip cases[] = {{"/a.tif", 4, true, 2, 0},   {"/a.tif", 4, false, 1, 0},
                               {"/a.tif", 1, true, 1, 0},   {"/a.tif", 3, false, 2, 0},
                               {"/a.jpg", 4, false, 1, 60}, {"/a.jpg", 1, false, 1, 60}};
    PictureMetadata m;
    m.iccProfile.assign(132, 3);
    m.resolution.known = true;
    m.resolution.x = 300;
    m.resolution.y = 300;
    m.texts = {{"Comment", "press"}};
    for (const RoundTrip& c : cases) {
        const std::string path = scratch.folder + c.file;
        const HostImage picture = Picture(c.planes, c.alpha, c.bytes, 40, 30);
        std::string error;
        ASSERT_TRUE(WritePictureTo(path, path, picture, m, 95, &error)) << error;
        HostImage read;
        PictureMetadata back;
        ASSERT_TRUE(ReadPicture(path, UINT64_MAX, &read, &back, &error)) << error;
        ASSERT_EQ(read.colourPlanes, c.planes);
        ASSERT_EQ(read.hasAlpha, c.alpha);
        ASSERT_EQ(read.bytesPerSample, c.bytes);
        int worst = 0;
        for (size_t i = 0; i < picture.pixels.size() / size_t(c.bytes); ++i)
            worst = std::max(worst, abs(SampleAt(read, i) - SampleAt(picture, i)));
        EXPECT_LE(worst, c.tolerance) << c.file << " " << c.planes;
        EXPECT_EQ(back.iccProfile, m.iccProfile) << c.file;
        EXPECT_NEAR(PixelsPerInch(back.resolution, true), 300, 0.01) << c.file;
        EXPECT_FALSE(back.texts.empty()) << c.file;
    }
}

TEST(PrintFiles, DamagedFilesAreRefusedWithTheirFormatsName) {
    Scratch scratch;
    for (const char* name : {"/a.tif", "/a.jpg"}) {
        const std::string path = scratch.folder + name;
        std::string error;
        ASSERT_TRUE(WritePictureTo(path, path, Picture(3, false, 1, 64, 64), PictureMetadata(),
                                   95, &error));
        FILE* file = fopen(path.c_str(), "rb");
        std::vector<uint8_t> bytes(1 << 20);
        bytes.resize(fread(bytes.data(), 1, bytes.size(), file));
        fclose(file);
        const std::string cut = scratch.folder + (name[3] == 't' ? "/cut.tif" : "/cut.jpg");
        file = fopen(cut.c_str(), "wb");
        fwrite(bytes.data(), 1, bytes.size() / 2, file);
        fclose(file);
        HostImage image;
        PictureMetadata m;
        EXPECT_FALSE(ReadPicture(cut, UINT64_MAX, &image, &m, &error));
        EXPECT_NE(error.find(name[3] == 't' ? "is a corrupt TIFF image ("
                                            : "is a corrupt JPEG image ("),
                  std::string::npos)
            << error;
        EXPECT_TRUE(image.pixels.empty() || name[3] == 't');
    }
}

TEST(PrintFiles, FormatsThatCannotHoldThePictureAreNamedBeforeTheRun) {
    std::string error;
    EXPECT_FALSE(OutputCanHold("o.png", Picture(4, false, 1), PictureMetadata(), &error));
    EXPECT_NE(error.find("PNG holds no CMYK"), std::string::npos);
    EXPECT_FALSE(OutputCanHold("o.jpg", Picture(3, false, 2), PictureMetadata(), &error));
    EXPECT_NE(error.find("JPEG holds 8-bit samples only"), std::string::npos);
    EXPECT_FALSE(OutputCanHold("o.JPEG", Picture(1, true, 1), PictureMetadata(), &error));
    EXPECT_NE(error.find("JPEG holds no transparency"), std::string::npos);
    EXPECT_TRUE(OutputCanHold("o.tif", Picture(4, true, 2), PictureMetadata(), &error));
}

}  // namespace
