// filterhost.exe on print pictures: TIFF and JPEG in and out, CMYK documents, the
// Multichannel and Duotone presentations, metadata carried through, damaged files and
// a batch of mixed formats. Inputs are written and outputs read back with the host's
// own TIFF and JPEG code (libtiff, libjpeg-turbo); print_formats_check.cmake reads
// them with ImageMagick.
#include <windows.h>

#include <gtest/gtest.h>

#include <stdlib.h>
#include <string.h>

#include <algorithm>

#include <string>
#include <vector>

#include "child_process.h"
#include "descriptor_text.h"
#include "host_picture.h"
#include "picture_format.h"
#include "picture_io.h"
#include "print_files.h"

namespace {

const char kWork[] = "tests\\print_formats_work";
const char kPrint[] = "tests\\invert_print.8bf";
const char kGreyRgbOnly[] = "tests\\invert_test.8bf";

std::string WorkFile(const std::string& name) { return std::string(kWork) + "\\" + name; }

ChildRun RunHost(const std::string& arguments) {
    return RunChild("filterhost.exe", "--quiet " + arguments, kWork);
}

bool Exists(const std::string& path) {
    return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

// A smooth picture (JPEG keeps it within a few levels) of colourPlanes colour planes
// and alpha, in the host's convention.
HostImage MakePicture(int colourPlanes, bool alpha, int bytesPerSample, int width = 48,
                      int height = 32) {
    return HostPictureOf(width, height, colourPlanes, alpha, bytesPerSample,
                         [](int r, int c, int p, uint32_t full) {
                             return (uint32_t(r * 5 + c * 3 + p * 40) * full / 400u + p * 7) %
                                    (full + 1);
                         });
}

PictureMetadata SampleMetadata() {
    PictureMetadata metadata;
    // A profile's header is enough for the files: they carry its bytes as they are.
    metadata.iccProfile.assign(132, 0);
    metadata.iccProfile[3] = 132;
    memcpy(&metadata.iccProfile[12], "prtrCMYKLab ", 12);
    memcpy(&metadata.iccProfile[36], "acsp", 4);
    metadata.resolution.known = true;
    metadata.resolution.unit = resolutionInch;
    metadata.resolution.x = 300;
    metadata.resolution.y = 150;
    metadata.texts.push_back(PictureText{"Description", "plates for the press"});
    metadata.texts.push_back(PictureText{"Comment", "plates for the press"});
    return metadata;
}

void Write(const std::string& name, const HostImage& image,
           const PictureMetadata& metadata = PictureMetadata()) {
    std::string error;
    ASSERT_TRUE(WritePictureTo(WorkFile(name), name, image, metadata, 95, &error)) << error;
}

HostImage Read(const std::string& name, PictureMetadata* metadata = nullptr) {
    HostImage image;
    PictureMetadata ignored;
    std::string error;
    EXPECT_TRUE(
        ReadPicture(WorkFile(name), UINT64_MAX, &image, metadata ? metadata : &ignored, &error))
        << error;
    return image;
}

// Colour planes inverted (full - v), alpha kept, layout and depth kept; tolerance for
// what JPEG's second encoding moves.
void ExpectInverted(const HostImage& input, const HostImage& output, int tolerance) {
    ASSERT_EQ(output.width, input.width);
    ASSERT_EQ(output.height, input.height);
    ASSERT_EQ(output.colourPlanes, input.colourPlanes);
    ASSERT_EQ(output.hasAlpha, input.hasAlpha);
    ASSERT_EQ(output.bytesPerSample, input.bytesPerSample);
    const int full = input.bytesPerSample == 2 ? 32768 : 255;
    int worst = 0;
    for (int r = 0; r < input.height; ++r)
        for (int c = 0; c < input.width; ++c)
            for (int p = 0; p < input.TotalPlanes(); ++p) {
                const int in = int(GetSample(input, r, c, p));
                const int expected = p < input.colourPlanes ? full - in : in;
                worst = std::max(worst, abs(int(GetSample(output, r, c, p)) - expected));
            }
    EXPECT_LE(worst, tolerance);
}

class PrintFormatsTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { CreateDirectoryA(kWork, nullptr); }
};

struct PrintCase {
    const char* name;
    const char* input;
    const char* output;
    int colourPlanes;
    bool alpha;
    int bytesPerSample;
    int tolerance;
};

// JPEG decodes the same stream to the same bytes, but its second encoding moves
// samples a little: the tolerance is the JPEG's.
const PrintCase kPrintCases[] = {
    {"CmykTiff8", "cmyk8.tif", "out8.tif", 4, false, 1, 0},
    {"CmykTiff16WithAlpha", "cmyk16a.tiff", "out16a.TIF", 4, true, 2, 0},
    {"CmykJpeg", "cmyk.jpg", "out.jpg", 4, false, 1, 12},
    {"CmykJpegToTiff", "cmyk2.jpeg", "out2.tif", 4, false, 1, 0},
    {"RgbTiff16", "rgb16.tif", "rgb16out.tif", 3, false, 2, 0},
    {"GreyAlphaTiffToPng", "greya.tif", "greya.png", 1, true, 1, 0},
    {"GreyJpeg", "grey.jpg", "greyout.jpg", 1, false, 1, 12},
};

class PrintCaseTest : public PrintFormatsTest,
                      public ::testing::WithParamInterface<PrintCase> {};

// The invert filter through a CMYK (or other) document: what the plug-in inverted in
// the host's buffers comes back inverted in the file, in the format its name says.
TEST_P(PrintCaseTest, FiltersEveryPlaneAndWritesTheNamedFormat) {
    const PrintCase& c = GetParam();
    const HostImage picture = MakePicture(c.colourPlanes, c.alpha, c.bytesPerSample);
    Write(c.input, picture);
    // The input as the host reads it: for JPEG what the encoding made of the picture.
    const HostImage input = Read(c.input);
    DeleteFileA(WorkFile(c.output).c_str());
    const ChildRun run = RunHost(std::string(kPrint) + " " + WorkFile(c.input) + " " +
                                 WorkFile(c.output));
    ASSERT_EQ(run.exitCode, 0u) << run.errors;
    const std::string bytes = ReadWholeFile(WorkFile(c.output));
    EXPECT_EQ(FormatOfSignature(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()),
              FormatOfExtension(c.output));
    ExpectInverted(input, Read(c.output), c.tolerance);
}

INSTANTIATE_TEST_SUITE_P(Pictures, PrintCaseTest, ::testing::ValuesIn(kPrintCases),
                         [](const ::testing::TestParamInfo<PrintCase>& param) {
                             return std::string(param.param.name);
                         });

// A plug-in that takes Grayscale and RGB only is refused each print document, by its
// mode's name, before it runs; the print variant takes them.
TEST_F(PrintFormatsTest, EachPresentationIsTheDocumentModeThePlugInIsAskedFor) {
    Write("modes.tif", MakePicture(4, false, 1));
    Write("modes16.tif", MakePicture(4, false, 2));
    Write("duo.tif", MakePicture(1, false, 1));
    Write("duo16.tif", MakePicture(1, true, 2));
    const struct {
        const char* arguments;
        const char* mode;
    } cases[] = {{"modes.tif", "CMYK"},
                 {"modes16.tif", "64-bit CMYK"},
                 {"modes.tif --as-multichannel", "Multichannel"},
                 {"modes16.tif --as-multichannel", "16-bit Multichannel"},
                 {"duo.tif --as-duotone", "Duotone"},
                 {"duo16.tif --as-duotone", "16-bit Duotone"}};
    for (const auto& c : cases) {
        const std::string arguments = std::string(c.arguments);
        const std::string input = WorkFile(arguments.substr(0, arguments.find(' ')));
        const std::string options = arguments.find(' ') == std::string::npos
                                        ? ""
                                        : arguments.substr(arguments.find(' '));
        DeleteFileA(WorkFile("mode_out.tif").c_str());
        ChildRun run = RunHost(std::string(kGreyRgbOnly) + options + " " + input + " " +
                               WorkFile("mode_out.tif"));
        EXPECT_EQ(run.exitCode, 1u) << c.arguments;
        EXPECT_NE(run.errors.find("does not support " + std::string(c.mode) + " images"),
                  std::string::npos)
            << run.errors;
        EXPECT_FALSE(Exists(WorkFile("mode_out.tif")));
        run = RunHost(std::string(kPrint) + options + " " + input + " " +
                      WorkFile("mode_out.tif"));
        ASSERT_EQ(run.exitCode, 0u) << c.arguments << ": " << run.errors;
        ExpectInverted(Read(input.substr(strlen(kWork) + 1)), Read("mode_out.tif"), 0);
    }
    const ChildRun run = RunHost(std::string(kPrint) + " --as-duotone " + WorkFile("modes.tif") +
                                 " " + WorkFile("mode_out.tif"));
    EXPECT_EQ(run.exitCode, 1u);
    EXPECT_NE(run.errors.find("--as-duotone takes a grey picture"), std::string::npos)
        << run.errors;
}

// The profile, the resolution and the texts of a TIFF reach every output format, and
// those of a JPEG and a PNG too, read back from the output.
TEST_F(PrintFormatsTest, ProfileResolutionAndTextTravelThroughEveryFormat) {
    const PictureMetadata metadata = SampleMetadata();
    Write("meta.tif", MakePicture(3, false, 1), metadata);
    Write("meta_cmyk.tif", MakePicture(4, false, 1), metadata);
    const struct {
        const char* input;
        const char* output;
        const char* text;  // the keyword the output keeps the words under
    } cases[] = {{"meta.tif", "meta_out.png", "Description"},
                 {"meta.tif", "meta_out.jpg", "Comment"},
                 {"meta_out.png", "meta_again.tif", "Description"},
                 {"meta_out.jpg", "meta_again.png", "Comment"},
                 {"meta_cmyk.tif", "meta_cmyk.jpg", "Comment"},
                 {"meta_cmyk.jpg", "meta_cmyk_again.tif", "Description"}};
    for (const auto& c : cases) {
        const ChildRun run = RunHost(std::string(kPrint) + " " + WorkFile(c.input) + " " +
                                     WorkFile(c.output));
        ASSERT_EQ(run.exitCode, 0u) << c.output << ": " << run.errors;
        PictureMetadata read;
        Read(c.output, &read);
        EXPECT_EQ(read.iccProfile, metadata.iccProfile) << c.output;
        EXPECT_TRUE(read.resolution.known) << c.output;
        EXPECT_NEAR(PixelsPerInch(read.resolution, true), 300, 0.05) << c.output;
        EXPECT_NEAR(PixelsPerInch(read.resolution, false), 150, 0.05) << c.output;
        bool found = false;
        for (const PictureText& text : read.texts)
            found = found || (text.keyword == c.text && text.value == "plates for the press");
        EXPECT_TRUE(found) << c.output << " keeps the text as " << c.text;
    }
}

// Refused with one clear line before the plug-in runs, and nothing written.
TEST_F(PrintFormatsTest, UnknownExtensionAndDamagedFilesAreClearErrors) {
    Write("good.tif", MakePicture(4, false, 1, 64, 64));
    Write("good.jpg", MakePicture(3, false, 1, 64, 64));
    const std::string tiff = ReadWholeFile(WorkFile("good.tif"));
    const std::string jpeg = ReadWholeFile(WorkFile("good.jpg"));
    WriteTextFile(WorkFile("cut.tif"), tiff.substr(0, tiff.size() / 2));
    WriteTextFile(WorkFile("cut.jpg"), jpeg.substr(0, jpeg.size() / 2));
    std::string garbled = jpeg;
    for (size_t i = jpeg.size() / 2; i < jpeg.size() / 2 + 40; ++i) garbled[i] = char(0xFF);
    WriteTextFile(WorkFile("garbled.jpg"), garbled);
    const struct {
        const char* input;
        const char* output;
        const char* message;
    } cases[] = {
        {"good.tif", "out.bmp", "\".bmp\" is not a picture format filterhost writes"},
        {"good.tif", "out", "its name has no extension"},
        {"cut.tif", "cut_out.tif", "cut.tif is a corrupt TIFF image ("},
        {"cut.jpg", "cut_out.jpg", "cut.jpg is a corrupt JPEG image ("},
        {"garbled.jpg", "garbled_out.png", "garbled.jpg is a corrupt JPEG image ("},
        {"good.tif", "cmyk.png", "PNG holds no CMYK"},
    };
    for (const auto& c : cases) {
        DeleteFileA(WorkFile(c.output).c_str());
        const ChildRun run = RunHost(std::string(kPrint) + " --report " + WorkFile("r.txt") +
                                     " " + WorkFile(c.input) + " " + WorkFile(c.output));
        EXPECT_EQ(run.exitCode, 1u) << c.input;
        EXPECT_NE(run.errors.find(c.message), std::string::npos) << run.errors;
        EXPECT_EQ(std::count(run.errors.begin(), run.errors.end(), '\n'), 1) << run.errors;
        EXPECT_FALSE(Exists(WorkFile(c.output))) << c.output;
    }
}

// What the reader leaves out of a picture it takes (a JPEG's density under an unknown
// JFIF version, a profile whose markers do not make one whole) is one warning line
// each; the picture is filtered and written.
TEST_F(PrintFormatsTest, WhatTheReaderLeavesOutIsOneWarningLineEach) {
    Write("warn.jpg", MakePicture(3, false, 1), SampleMetadata());
    const std::string jpeg = ReadWholeFile(WorkFile("warn.jpg"));
    ASSERT_EQ(jpeg.substr(6, 5), std::string("JFIF\0", 5));
    std::string unknownJfif = jpeg;
    unknownJfif[11] = 2;
    unknownJfif[12] = 1;
    WriteTextFile(WorkFile("jfif2.jpg"), unknownJfif);
    std::string missingMarker = jpeg;
    const size_t icc = missingMarker.find("ICC_PROFILE");
    ASSERT_NE(icc, std::string::npos);
    missingMarker[icc + 13] = 2;  // one marker of two
    WriteTextFile(WorkFile("icc_missing.jpg"), missingMarker);
    const struct {
        const char* input;
        const char* warning;
    } cases[] = {{"jfif2.jpg",
                  "jfif2.jpg: its resolution is left out (JFIF version 2.01, "
                  "where 1.xx is known)"},
                 {"icc_missing.jpg",
                  "icc_missing.jpg: its colour profile is left out (marker "
                  "2 of 2 missing among its ICC markers)"}};
    for (const auto& c : cases) {
        DeleteFileA(WorkFile("warned.png").c_str());
        const ChildRun run = RunHost(std::string(kPrint) + " " + WorkFile(c.input) + " " +
                                     WorkFile("warned.png"));
        ASSERT_EQ(run.exitCode, 0u) << c.input << ": " << run.errors;
        EXPECT_NE(run.errors.find("filterhost: warning: "), std::string::npos) << run.errors;
        EXPECT_NE(run.errors.find(c.warning), std::string::npos) << run.errors;
        EXPECT_EQ(std::count(run.errors.begin(), run.errors.end(), '\n'), 1) << run.errors;
        EXPECT_TRUE(Exists(WorkFile("warned.png"))) << c.input;
    }
}

// A profile larger than 255 JPEG markers hold is refused for a JPEG output before the
// plug-in runs, and nothing is written; a TIFF output takes it.
TEST_F(PrintFormatsTest, AProfileTooLargeForJpegIsRefusedBeforeTheRun) {
    PictureMetadata metadata = SampleMetadata();
    metadata.iccProfile.resize(255 * 65519 + 1, 7);
    Write("big_profile.tif", MakePicture(3, false, 1), metadata);
    DeleteFileA(WorkFile("big_profile.jpg").c_str());
    ChildRun run = RunHost(std::string(kPrint) + " " + WorkFile("big_profile.tif") + " " +
                           WorkFile("big_profile.jpg"));
    EXPECT_EQ(run.exitCode, 1u);
    EXPECT_NE(run.errors.find("its colour profile of 16707346 bytes is larger than JPEG holds"),
              std::string::npos)
        << run.errors;
    EXPECT_FALSE(Exists(WorkFile("big_profile.jpg")));
    run = RunHost(std::string(kPrint) + " " + WorkFile("big_profile.tif") + " " +
                  WorkFile("big_profile_out.tif"));
    ASSERT_EQ(run.exitCode, 0u) << run.errors;
    PictureMetadata read;
    Read("big_profile_out.tif", &read);
    EXPECT_TRUE(read.iccProfile == metadata.iccProfile);
}

// A folder of PNG, TIFF and JPEG pictures: each output keeps its input's format, or
// takes the one --out-format asks for.
TEST_F(PrintFormatsTest, BatchOverMixedFormatsKeepsEachFormat) {
    Write("mix_a.png", MakePicture(3, true, 2));
    Write("mix_b.tif", MakePicture(4, false, 1));
    Write("mix_c.jpg", MakePicture(3, false, 1));
    const std::string names[] = {"mix_a.png", "mix_b.tif", "mix_c.jpg"};
    std::string inputs;
    for (const std::string& name : names) inputs += " " + WorkFile(name);
    ChildRun run = RunHost(std::string(kPrint) + inputs + " --force --out-dir " +
                           WorkFile("mixed"));
    ASSERT_EQ(run.exitCode, 0u) << run.errors;
    EXPECT_NE(run.errors.find("3 of 3 images written"), std::string::npos) << run.errors;
    for (const std::string& name : names) {
        const std::string out = "mixed\\" + name;
        const std::string bytes = ReadWholeFile(WorkFile(out));
        EXPECT_EQ(
            FormatOfSignature(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()),
            FormatOfExtension(name));
        ExpectInverted(Read(name), Read(out), name == "mix_c.jpg" ? 12 : 0);
    }
    run = RunHost(std::string(kPrint) + inputs + " --force --out-format tif --out-dir " +
                  WorkFile("as_tiff"));
    ASSERT_EQ(run.exitCode, 0u) << run.errors;
    for (const char* name : {"mix_a.tif", "mix_b.tif", "mix_c.tif"})
        EXPECT_TRUE(Exists(WorkFile(std::string("as_tiff\\") + name))) << name;
}

// The quality option reaches the encoder: a lower quality makes a smaller file.
TEST_F(PrintFormatsTest, JpegQualityIsTheUsersChoice) {
    Write("q.tif", MakePicture(3, false, 1, 200, 120));
    size_t sizes[2] = {0, 0};
    const char* qualities[2] = {"", " --jpeg-quality 30"};
    for (int i = 0; i < 2; ++i) {
        const ChildRun run = RunHost(std::string(kPrint) + qualities[i] + " " +
                                     WorkFile("q.tif") + " " + WorkFile("q.jpg"));
        ASSERT_EQ(run.exitCode, 0u) << run.errors;
        sizes[i] = ReadWholeFile(WorkFile("q.jpg")).size();
    }
    EXPECT_LT(sizes[1], sizes[0]);
    const ChildRun bad = RunHost(std::string(kPrint) + " --jpeg-quality 101 " +
                                 WorkFile("q.tif") + " " + WorkFile("q2.jpg"));
    EXPECT_EQ(bad.exitCode, 1u);
    EXPECT_NE(bad.errors.find("--jpeg-quality"), std::string::npos);
}

}  // namespace
