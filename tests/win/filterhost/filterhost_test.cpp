// filterhost.exe driven as a user drives it: a child process per run, with small PNG
// files written here, the test filter from invert_plugin/, and the --report file.
#include <windows.h>

#include <gtest/gtest.h>

#include <stdlib.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include <zlib.h>

#include "child_process.h"
#include "descriptor_text.h"
#include "module_width.h"
#include "picture.h"
#include "picture_files.h"

namespace {

// Drives the host from outside and judges each run by its exit code, its error text and the files
// it leaves. The suite set-up writes a shared stock of good and broken inputs into one work
// folder, and each test then builds a command line, runs it as a child process and reads back the
// output picture, the report or the recorded parameters. Sample values come from one fixed
// formula, so a test can compute the expected output without reading its input file again. Before
// each test only out.png and report.txt are removed; other files in the folder outlive a test and
// even a whole run, so a test that depends on one being absent or fresh has to see to that itself.
const char kWork[] = "tests\\filterhost_work";
const char kInvert[] = "tests\\invert_test.8bf";

// The error table below spells the same folder out inside its string literals, because its fields
// are plain character pointers; a change of kWork has to be made there as well.
std::string WorkFile(const std::string& name) { return std::string(kWork) + "\\" + name; }

struct HostRun {
    // Starts at a value that no test expects, so a HostRun that was never filled in cannot pass
    // for a success (0) or for one of the expected failures (1 and 2).
    DWORD exitCode = 0xFFFFFFFF;
    std::string output;  // what the host wrote to stdout
    std::string errors;  // what the host wrote to stderr
};

std::string ReadAll(const std::string& path) { return ReadWholeFile(path); }

// Takes the program as a parameter so that AboutAndRenamedHostWork can start a copy of the host
// under another name; the other tests come here through RunHost.
HostRun RunProgram(const std::string& program, const std::string& arguments) {
    const ChildRun child = RunChild(program, arguments, kWork);
    HostRun run;
    run.exitCode = child.exitCode;
    run.output = child.output;
    run.errors = child.errors;
    return run;
}

// Puts --quiet in front of whatever the test passes, so the arguments may themselves begin with
// further options. A test that calls RunProgram directly has to add --quiet itself.
HostRun RunHost(const std::string& arguments) {
    return RunProgram("filterhost.exe", "--quiet " + arguments);
}

// Tests look keys up with operator[], which yields an empty string for a key the report lacks. A
// missing key therefore shows up as a failed comparison and not as an exception, and it is also
// why the returned maps are kept non-const.
std::map<std::string, std::string> ReadReport(const std::string& path) {
    return ReadKeyValueFile(path);
}

// The remainder keeps the value within 0 to full, both included. Row 1, column 2, plane 0 gives 53
// + 34 = 87, times 977 is 84999: that is 7 when full is 255 (modulo 256) and 19461 when full is
// 32768 (modulo 32769). The arithmetic is unsigned and stays within 32 bits even at column 39999
// of the longest picture, where the product is 664,343,391.
uint32_t ScatteredSample(int row, int column, int plane, uint32_t full) {
    return (uint32_t(row * 53 + column * 17 + plane * 71) * 977u) % (full + 1);
}

// A 7 x 5 picture whose every sample differs, in the host's value range.
HostImage MakeImage(int channels, int bytesPerSample, int width = 7, int height = 5) {
    // The same arguments give the same picture each time, and the tests rely on this when they
    // call MakeImage again to learn what an input file holds. Width and height differ by default,
    // so a mix-up of rows and columns cannot go unnoticed.
    return PictureFromFormula(width, height, channels, bytesPerSample, ScatteredSample);
}

void WriteImage(const std::string& name, const HostImage& image) {
    WritePictureFile(WorkFile(name), image);
}

HostImage ReadImage(const std::string& name) { return ReadPictureFile(WorkFile(name)); }

// Writes the high byte first, as PNG stores its integers: the shifts 24, 16, 8, 0 each leave one
// byte after the cast. 18918 is 0x49E6 and becomes 00 00 49 E6.
void Put32(std::string* out, uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8) out->push_back(char(v >> shift));
}

// Builds one PNG chunk: length, type, data, checksum. The type must have at least four characters,
// since exactly four are read from it.
void PutChunk(std::string* out, const char* type, const std::string& data) {
    // The length counts the data alone, without the type or the checksum, so an empty chunk has
    // length 0.
    Put32(out, uint32_t(data.size()));
    const std::string typed = std::string(type, 4) + data;
    *out += typed;
    // The checksum covers the type and the data but not the length, which is why the two are
    // joined first. It has to be right, or the host could report a corrupt file before it ever
    // looks at the declared size.
    Put32(out,
          uint32_t(crc32(0, reinterpret_cast<const Bytef*>(typed.data()), uInt(typed.size()))));
}

// A well-formed PNG start that declares an RGB image of width x height, with no pixels.
std::string DeclaredRgbPng(uint32_t width, uint32_t height) {
    // The eight signature bytes; without them the file would be refused as no PNG at all, as
    // text.png is.
    std::string png("\x89PNG\r\n\x1a\n", 8);
    std::string fields;
    Put32(&fields, width);
    Put32(&fields, height);
    // The explicit length is needed because the last three bytes are zero, and a string built from
    // the bare literal would stop at the first of them. With two 4-byte sizes in front the header
    // data comes to 13 bytes: 8 bits a sample, colour type 2 for RGB, then the three method bytes.
    fields += std::string("\x08\x02\x00\x00\x00", 5);
    PutChunk(&png, "IHDR", fields);
    // The image data may stay empty because the tests expect a refusal based on the declared size
    // alone.
    PutChunk(&png, "IDAT", "");
    PutChunk(&png, "IEND", "");
    return png;
}

class FilterhostTest : public ::testing::Test {
protected:
    // GoogleTest calls this once for each suite, and the two parameterized fixtures derived from
    // this class are suites of their own. It therefore runs several times in one program and has
    // to work on a folder that already holds all these files.
    static void SetUpTestSuite() {
        // Fails when the folder is there from an earlier run; the result is ignored because either
        // way the folder then exists.
        CreateDirectoryA(kWork, nullptr);
        WriteImage("grey.png", MakeImage(1, 1));
        WriteImage("rgb.png", MakeImage(3, 1));
        // The signature is right and only the rest is nonsense, so the host must call this file
        // corrupt, while text.png, without a signature, must be called no PNG.
        WriteTextFile(WorkFile("corrupt.png"), "\x89PNG\r\n\x1a\nthis is no image data");
        WriteTextFile(WorkFile("text.png"), "plain text, no picture");
        // 3 x 2 against the 7 x 5 of the other pictures: the mask whose size does not fit.
        WriteImage("small.png", MakeImage(1, 1, 3, 2));
        // A real PNG cut short inside its image data.
        WriteImage("whole.png", MakeImage(3, 1));
        // Kept in memory as the common source of the two broken copies below, so each differs from
        // a good file in one respect only.
        std::string whole = ReadAll(WorkFile("whole.png"));
        // With the end chunk right behind the image data, 30 bytes take away its 12 bytes, the 4
        // checksum bytes of the image data and the last 14 bytes of the data itself.
        WriteTextFile(WorkFile("truncated.png"), whole.substr(0, whole.size() - 30));
        // One byte of the image data altered; its chunk's CRC no longer fits.
        std::string damaged = whole;
        // Offset 45: 8 bytes of signature, 25 of the IHDR chunk (4 length, 4 type, 13 data, 4
        // checksum), 8 for the length and type of IDAT, then 4 into its data. This counts on IDAT
        // following IHDR directly, as does the error table, which expects the chunk at byte 33 = 8
        // + 25. The exclusive or flips one bit, so the byte is sure to change.
        damaged[8 + 25 + 8 + 4] ^= 0x20;
        WriteTextFile(WorkFile("damaged.png"), damaged);
        // 18918 x 18918 x 3 is 1,073,672,172 bytes of samples, just under 2^30. Only the 32-bit
        // build has an error case that reads this file.
        WriteTextFile(WorkFile("huge.png"), DeclaredRgbPng(18918, 18918));
        // 100000 x 100000 x 3 is 30,000,000,000 bytes, a product that no longer fits 32 bits, so
        // the host must compute the size in a wider type to refuse it.
        WriteTextFile(WorkFile("wide.png"), DeclaredRgbPng(100000, 100000));
        // A real picture past 30,000 pixels: an old host and a plug-in without 'ms32'
        // refuse it.
        WriteImage("long.png", MakeImage(1, 1, 40000, 1));
        WriteTextFile(WorkFile("unknown_key.txt"), "Coar long 3\ncoarse long 4\n");
        // A destination marked read-only (cleared first: an earlier run left it so).
        SetFileAttributesA(WorkFile("locked.png").c_str(), FILE_ATTRIBUTE_NORMAL);
        WriteTextFile(WorkFile("locked.png"), "locked");
        // Set last, since the write above would fail on a read-only file.
        SetFileAttributesA(WorkFile("locked.png").c_str(), FILE_ATTRIBUTE_READONLY);
        // A folder with a picture's name. It is passed in turn as plug-in, as input and as output,
        // and the host must recognise it by what it is and not by its ending.
        CreateDirectoryA(WorkFile("folder.png").c_str(), nullptr);
    }
    // These two files are what many tests take as evidence. One left by an earlier test would hide
    // a run that wrote nothing, or look like output from a run that should have failed. A failed
    // deletion just means the file was not there.
    void SetUp() override {
        DeleteFileA(WorkFile("out.png").c_str());
        DeleteFileA(WorkFile("report.txt").c_str());
    }
};

struct ErrorCase {
    // Becomes part of the GoogleTest name, so it must be unique in the table and made of letters
    // and digits, without blanks or dashes.
    const char* name;
    const char* arguments;
    // In this table 1 stands for arguments or files the host refuses, and 2 for a run in which the
    // plug-in failed or was cancelled.
    DWORD exitCode;
    // Searched for as a part of the error text, so it can leave out the "filterhost: " in front or
    // details that vary, such as a number of bytes.
    const char* message;
};

// Derives from FilterhostTest to get its input files and its clean-up before each case.
class FilterhostErrorTest : public FilterhostTest,
                            public ::testing::WithParamInterface<ErrorCase> {};

TEST_P(FilterhostErrorTest, FailsWithOneClearLine) {
    const ErrorCase& c = GetParam();
    const HostRun run = RunHost(c.arguments);
    EXPECT_EQ(run.exitCode, c.exitCode) << run.errors;
    EXPECT_NE(run.errors.find(c.message), std::string::npos) << run.errors;
    // The first line break must also be the last character, which means exactly one line. If the
    // host wrote nothing, both sides would wrap to the same value and agree; then it is the
    // message check above that fails.
    EXPECT_EQ(run.errors.find('\n'), run.errors.size() - 1) << run.errors;
    // SetUp removed the file, so it can exist only if this run wrote it.
    EXPECT_FALSE(FileExists(WorkFile("out.png")));
}

const ErrorCase kErrorCases[] = {
    {"MissingInput",
     "tests\\invert_test.8bf tests\\filterhost_work\\missing.png "
     "tests\\filterhost_work\\out.png",
     1, "cannot open tests\\filterhost_work\\missing.png"},
    {"CorruptInput",
     "tests\\invert_test.8bf tests\\filterhost_work\\corrupt.png "
     "tests\\filterhost_work\\out.png",
     1, "is a corrupt PNG image"},
    {"TruncatedInput",
     "tests\\invert_test.8bf tests\\filterhost_work\\truncated.png "
     "tests\\filterhost_work\\out.png",
     1, "is a corrupt PNG image (truncated: the file ends at byte"},
    {"DamagedImageData",
     "tests\\invert_test.8bf tests\\filterhost_work\\damaged.png "
     "tests\\filterhost_work\\out.png",
     1, "damaged.png is a corrupt PNG image (wrong checksum in chunk IDAT at byte 33)"},
#ifndef _WIN64
    // About 5 GB: beyond what a 32-bit process can have, within a 64-bit one's reach.
    {"DeclaredTooLargeForMemory",
     "tests\\invert_test.8bf tests\\filterhost_work\\huge.png tests\\filterhost_work\\out.png",
     1, "huge.png: image too large: 18918x18918 RGB, 8 bits needs about"},
#endif
    // Past 30,000 pixels a side only memory limits a picture.
    {"DeclaredTooLargeASide",
     "tests\\invert_test.8bf tests\\filterhost_work\\wide.png tests\\filterhost_work\\out.png",
     1, "wide.png: image too large: 100000x100000 RGB, 8 bits needs about"},
    {"PastThirtyThousandInAnOldHost",
     "--old-host tests\\invert_test.8bf tests\\filterhost_work\\long.png "
     "tests\\filterhost_work\\out.png",
     1,
     "long.png: image too large for an old host: 40000x1; at most 30000 pixels a side without "
     "big documents"},
    {"PastThirtyThousandForAPluginWithoutItsLargestSize",
     "tests\\invert_test.8bf tests\\filterhost_work\\long.png tests\\filterhost_work\\out.png",
     1,
     "invert_test.8bf does not take a picture of 40000x1 (largest: no 'ms32': at most 30000 "
     "pixels a side)"},
    {"InputNotAPng",
     "tests\\invert_test.8bf tests\\filterhost_work\\text.png tests\\filterhost_work\\out.png",
     1, "text.png is not a PNG image"},
    {"MaskOfAnotherSize",
     "--mask tests\\filterhost_work\\small.png tests\\invert_test.8bf "
     "tests\\filterhost_work\\rgb.png tests\\filterhost_work\\out.png",
     1, "mask tests\\filterhost_work\\small.png is 3x2, the image is 7x5"},
    {"RectWithThreeNumbers",
     "--rect 1,2,3 tests\\invert_test.8bf tests\\filterhost_work\\rgb.png "
     "tests\\filterhost_work\\out.png",
     1, "bad --rect \"1,2,3\""},
    {"RectOutsideTheImage",
     "--rect 0,0,6,7 tests\\invert_test.8bf tests\\filterhost_work\\rgb.png "
     "tests\\filterhost_work\\out.png",
     1, "bad --rect: it reaches outside the image (5 rows, 7 columns)"},
    {"UnknownOption",
     "--frobnicate tests\\invert_test.8bf tests\\filterhost_work\\rgb.png "
     "tests\\filterhost_work\\out.png",
     1, "unknown option --frobnicate"},
    {"UnknownSetKey",
     "--set Coarse=1 tests\\invert_test.8bf tests\\filterhost_work\\rgb.png "
     "tests\\filterhost_work\\out.png",
     1, "--set: unknown key \"Coarse\""},
    {"BooleanKeyGivenTwo",
     "--set antialias=2 tests\\invert_test.8bf tests\\filterhost_work\\rgb.png "
     "tests\\filterhost_work\\out.png",
     1, "--set: antialias takes true or false (or 1 or 0), got \"2\""},
    {"IntegerKeyGivenTrue",
     "--set scale=true tests\\invert_test.8bf tests\\filterhost_work\\rgb.png "
     "tests\\filterhost_work\\out.png",
     1, "--set: scale takes an integer, got \"true\""},
    {"NoOutputName", "tests\\invert_test.8bf tests\\filterhost_work\\rgb.png", 1,
     "expected PLUGIN.8bf INPUT OUTPUT"},
    {"MissingPlugin",
     "tests\\nothing.8bf tests\\filterhost_work\\rgb.png tests\\filterhost_work\\out.png", 1,
     "plug-in tests\\nothing.8bf does not exist"},
    {"PluginWithoutPropertyList",
     "tests\\invert_no_pipl.8bf tests\\filterhost_work\\rgb.png tests\\filterhost_work\\out.png",
     1, "tests\\invert_no_pipl.8bf is not a filter plug-in: it has no PiPL property list"},
    {"PluginNotADll",
     "tests\\filterhost_work\\text.png tests\\filterhost_work\\rgb.png "
     "tests\\filterhost_work\\out.png",
     1, "filterhost: tests\\filterhost_work\\text.png is not a plug-in (not a Windows DLL)"},
    {"PluginIsAProgram",
     "filterhost.exe tests\\filterhost_work\\rgb.png tests\\filterhost_work\\out.png", 1,
     "filterhost: filterhost.exe is not a filter plug-in: it has no PiPL property list"},
    {"PluginIsAFolder",
     "tests\\filterhost_work\\folder.png tests\\filterhost_work\\rgb.png "
     "tests\\filterhost_work\\out.png",
     1, "filterhost: tests\\filterhost_work\\folder.png is a folder, not a plug-in"},
    {"InputIsAFolder",
     "tests\\invert_test.8bf tests\\filterhost_work\\folder.png "
     "tests\\filterhost_work\\out.png",
     1, "filterhost: tests\\filterhost_work\\folder.png is a folder, not a picture"},
    {"OutputFolderMissing",
     "tests\\invert_test.8bf tests\\filterhost_work\\rgb.png "
     "tests\\filterhost_work\\no_such\\out.png",
     1,
     "filterhost: cannot write tests\\filterhost_work\\no_such\\out.png: the folder "
     "tests\\filterhost_work\\no_such does not exist"},
    {"OutputIsAFolder",
     "tests\\invert_test.8bf tests\\filterhost_work\\rgb.png tests\\filterhost_work\\folder.png",
     1, "filterhost: cannot write tests\\filterhost_work\\folder.png: it is a folder"},
    {"OutputReadOnly",
     "tests\\invert_test.8bf tests\\filterhost_work\\rgb.png tests\\filterhost_work\\locked.png",
     1, "filterhost: cannot write tests\\filterhost_work\\locked.png: it is read-only"},
    {"OutDirInAMissingFolder",
     "tests\\invert_test.8bf tests\\filterhost_work\\rgb.png --out-dir "
     "tests\\filterhost_work\\no_such\\batch",
     1,
     "filterhost: cannot create the folder tests\\filterhost_work\\no_such\\batch: the "
     "folder tests\\filterhost_work\\no_such does not exist"},
    {"OutDirIsAFile",
     "tests\\invert_test.8bf tests\\filterhost_work\\rgb.png --out-dir "
     "tests\\filterhost_work\\text.png",
     1, "filterhost: --out-dir tests\\filterhost_work\\text.png is a file, not a folder"},
    {"ReplayWithAnUnknownKey",
     "--replay tests\\filterhost_work\\unknown_key.txt tests\\invert_test.8bf "
     "tests\\filterhost_work\\rgb.png tests\\filterhost_work\\out.png",
     1,
     "filterhost: tests\\filterhost_work\\unknown_key.txt: descriptor line 2: unknown key "
     "\"coarse\" (use coarseness, scale, xOffset, yOffset, antialias or a four-character key)"},
    {"UnsupportedMode",
     "tests\\invert_rgb_only.8bf tests\\filterhost_work\\grey.png "
     "tests\\filterhost_work\\out.png",
     1, "does not support Grayscale images (it announces: RGB, 48-bit RGB)"},
    {"OutputIsTheInput",
     "tests\\invert_test.8bf tests\\filterhost_work\\rgb.png tests\\filterhost_work\\RGB.png", 1,
     "the output must not be the input file"},
    {"NoAdvanceState",
     "--no-advance-state tests\\invert_test.8bf tests\\filterhost_work\\rgb.png "
     "tests\\filterhost_work\\out.png",
     2, "the plug-in failed in Start: -30100 bad parameters; no output written"},
    {"AdvanceStateFails",
     "--fail-advance-state tests\\invert_test.8bf tests\\filterhost_work\\rgb.png "
     "tests\\filterhost_work\\out.png",
     2, "the plug-in failed in Start: -108 out of memory; no output written"},
    {"AbortedInContinue",
     "--abort-after 3 tests\\invert_test.8bf tests\\filterhost_work\\rgb.png "
     "tests\\filterhost_work\\out.png",
     2, "filterhost: cancelled; no output written"},
};

INSTANTIATE_TEST_SUITE_P(Cases, FilterhostErrorTest, ::testing::ValuesIn(kErrorCases),
                         [](const ::testing::TestParamInfo<ErrorCase>& param) {
                             // Names each test after its case, so a failure reads as MissingInput
                             // and not as a number.
                             return std::string(param.param.name);
                         });

// A host cannot load a plug-in of the other width; instead of a bare load failure it
// says which width the plug-in has and which host loads it. Both the test filter and
// Kestrane of the other build, for a run, --info and --about.
TEST_F(FilterhostTest, PluginOfTheOtherWidthIsSentToTheOtherHost) {
    const std::string thisWidth = kBuiltFor64Bit ? "64-bit" : "32-bit";
    const std::string otherWidth = kBuiltFor64Bit ? "32-bit" : "64-bit";
    const std::string otherHost = kBuiltFor64Bit ? "build/win32/filterhost.exe"
                                                 : "build/win64/filterhost.exe";
    // Both paths lie in the build of the other width, so this test needs both builds to be
    // present.
    const std::string plugins[] = {OtherBuildFile("tests/invert_test.8bf"),
                                   OtherBuildFile(OtherWidthModuleFileName())};
    for (const std::string& plugin : plugins) {
        // Asserted before the path is used, so that a missing setting is reported as such and not
        // as a puzzling mismatch of messages further on.
        ASSERT_FALSE(plugin.empty()) << "KESTRANE_OTHER_BUILD names the other width's build";
        ASSERT_TRUE(FileExists(plugin)) << plugin << " is missing: build both widths";
        const std::string wanted = plugin + " is a " + otherWidth +
                                   " plug-in, and this is the " + thisWidth +
                                   " filterhost.exe, which loads only " + thisWidth +
                                   " plug-ins: run it with the " + otherWidth + " host, " +
                                   otherHost + "\r\n";  // stderr is a text stream
        // The three ways of giving the host a plug-in; each must reach the check of the width
        // before anything else can fail.
        const std::string commands[] = {
            plugin + " " + WorkFile("rgb.png") + " " + WorkFile("out.png"),
            "--info " + plugin,
            "--about " + plugin,
        };
        for (const std::string& command : commands) {
            const HostRun run = RunHost(command);
            EXPECT_EQ(run.exitCode, 1u) << command;
            // Compares the whole text, not a part as the error table does, so any extra line or a
            // second message fails the test.
            EXPECT_EQ(run.errors, "filterhost: " + wanted) << command;
        }
        EXPECT_FALSE(FileExists(WorkFile("out.png")));
    }
}

// One PNG layout: 1 is grey, 2 grey with alpha, 3 RGB, 4 RGB with alpha, each with one or two
// bytes a sample.
struct Layout {
    int channels;
    int bytesPerSample;
};

class FilterhostLayoutTest : public FilterhostTest,
                             public ::testing::WithParamInterface<Layout> {};

// Colour samples come back inverted (full - v, full being 255 or 32768), alpha as it
// was, and the file keeps its layout and depth.
TEST_P(FilterhostLayoutTest, InvertsColourPlanesAndKeepsAlpha) {
    const Layout layout = GetParam();
    const HostImage input = MakeImage(layout.channels, layout.bytesPerSample);
    WriteImage("layout.png", input);
    const HostRun run = RunHost(std::string(kInvert) + " " + WorkFile("layout.png") + " " +
                                WorkFile("out.png"));
    ASSERT_EQ(run.exitCode, 0u) << run.errors;
    // The four assertions that follow stop the test on any difference in shape, because the loops
    // use the input's bounds to read the output.
    const HostImage output = ReadImage("out.png");
    ASSERT_EQ(output.width, input.width);
    ASSERT_EQ(output.height, input.height);
    ASSERT_EQ(output.TotalPlanes(), input.TotalPlanes());
    ASSERT_EQ(output.bytesPerSample, input.bytesPerSample);
    // Two-byte samples run from 0 to 32768 in the host, not to 65535. The input sample 19461 must
    // come back as 32768 - 19461 = 13307, so the conversions to and from the 16-bit file may not
    // lose a step.
    const uint32_t full = layout.bytesPerSample == 2 ? 32768 : 255;
    for (int r = 0; r < input.height; ++r)
        for (int c = 0; c < input.width; ++c)
            for (int p = 0; p < input.TotalPlanes(); ++p) {
                const uint32_t in = GetSample(input, r, c, p);
                // Planes from colourPlanes upward are alpha. In an 8-bit picture the colour sample
                // 7 is expected as 248, while an alpha of 7 stays 7.
                const uint32_t expected = p < input.colourPlanes ? full - in : in;
                ASSERT_EQ(GetSample(output, r, c, p), expected) << r << "," << c << "," << p;
            }
}

INSTANTIATE_TEST_SUITE_P(EightLayouts, FilterhostLayoutTest,
                         ::testing::Values(Layout{1, 1}, Layout{2, 1}, Layout{3, 1},
                                           Layout{4, 1}, Layout{1, 2}, Layout{2, 2},
                                           Layout{3, 2}, Layout{4, 2}),
                         [](const ::testing::TestParamInfo<Layout>& param) {
                             // Gives names such as 3Channels16Bit, from 3 channels and 8 x 2 bits.
                             return std::to_string(param.param.channels) + "Channels" +
                                    std::to_string(8 * param.param.bytesPerSample) + "Bit";
                         });

TEST_F(FilterhostTest, RectLimitsTheFilterAndStripsCoverIt) {
    const HostImage input = MakeImage(3, 1);
    // The rectangle is top 1, left 2, bottom 4, right 5, and strp=1 makes the filter work a row at
    // a time, which gives three strips.
    const HostRun run = RunHost("--set strp=1 --rect 1,2,4,5 --report " +
                                WorkFile("report.txt") + " " + kInvert + " " +
                                WorkFile("rgb.png") + " " + WorkFile("out.png"));
    ASSERT_EQ(run.exitCode, 0u) << run.errors;
    const HostImage output = ReadImage("out.png");
    for (int r = 0; r < 5; ++r)
        for (int c = 0; c < 7; ++c) {
            // Bottom and right are exclusive: rows 1 to 3 and columns 2 to 4 are filtered, nine
            // pixels in all, and the others must keep their input values.
            const bool inside = r >= 1 && r < 4 && c >= 2 && c < 5;
            for (int p = 0; p < 3; ++p) {
                const uint32_t in = GetSample(input, r, c, p);
                ASSERT_EQ(GetSample(output, r, c, p), inside ? 255 - in : in) << r << "," << c;
            }
        }
    auto report = ReadReport(WorkFile("report.txt"));
    EXPECT_EQ(report["progress_calls"], "3");
    EXPECT_EQ(report["progress_last"], "3/3");
    // The calls in order: Prepare, Start, one Continue for each of the three rows, Finish.
    // Parameters, number 1, is absent because the run is quiet and shows no dialog.
    EXPECT_EQ(report["selectors"], "2,3,4,4,4,5");
    EXPECT_EQ(report["result"], "0");
}

// The time inside the plug-in per selector, in milliseconds with three decimals, for
// one run and for three: Continue, which inverts 240 000 pixels, took some time;
// Parameters (no dialog) was never called.
TEST_F(FilterhostTest, ReportGivesTheTimeInsideEachSelector) {
    WriteImage("large.png", MakeImage(3, 2, 600, 400));
    std::map<std::string, double> ms[2];
    for (int n : {1, 3}) {
        const HostRun run = RunHost("--runs " + std::to_string(n) + " --report " +
                                    WorkFile("report.txt") + " " + kInvert + " " +
                                    WorkFile("large.png") + " " + WorkFile("out.png"));
        ASSERT_EQ(run.exitCode, 0u) << run.errors;
        auto report = ReadReport(WorkFile("report.txt"));
        for (const char* key :
             {"parameters_ms", "prepare_ms", "start_ms", "continue_ms", "finish_ms"}) {
            const std::string text = report[key];
            ASSERT_FALSE(text.empty()) << key;
            // Four characters from the point to the end are the point and three decimals: in
            // "0.125" the point is at 1 and the size is 5.
            ASSERT_EQ(text.size() - text.find('.'), 4u) << key << "=" << text;
            // 1 / 3 is 0 and 3 / 3 is 1, so the single run fills the first map and the three runs
            // the second.
            ms[n / 3][key] = atof(text.c_str());
        }
    }
    for (const auto& one : ms) {
        EXPECT_EQ(one.at("parameters_ms"), 0.0);
        // Zero is allowed here, since a short call can round to 0.000. Only Continue has to be
        // above zero, and the 600 x 400 picture is there to make it long enough to show.
        EXPECT_GE(one.at("prepare_ms"), 0.0);
        EXPECT_GE(one.at("start_ms"), 0.0);
        EXPECT_GT(one.at("continue_ms"), 0.0);
        EXPECT_GE(one.at("finish_ms"), 0.0);
    }
}

// Mask blending: out = in + (filtered - in) x m / 255, rounded half away from zero.
TEST_F(FilterhostTest, MaskBlendsFilteredIntoInput) {
    // Each column of the three arrays is one pixel. Input 100 inverts to 155; with mask 128 that
    // is 100 + 55 x 128 / 255 = 127.6, so 128. Input 200 inverts to 55; with mask 64 the change is
    // -145 x 64 / 255 = -36.4, so 164. Input 10 with mask 1 changes by 235 / 255 = 0.92, which
    // rounds to 1 and gives 11. Masks 0 and 255 must give the pure input and the pure filter
    // result.
    const int ins[] = {100, 100, 100, 0, 200, 10};
    const int masks[] = {0, 255, 128, 128, 64, 1};
    const int expected[] = {100, 155, 128, 128, 164, 11};
    // MakeImage serves only to get the right size here; the loop below overwrites all six samples
    // of both pictures.
    HostImage image = MakeImage(1, 1, 6, 1);
    HostImage mask = MakeImage(1, 1, 6, 1);
    for (int i = 0; i < 6; ++i) {
        SetSample(&image, 0, i, 0, uint32_t(ins[i]));
        SetSample(&mask, 0, i, 0, uint32_t(masks[i]));
    }
    WriteImage("mask_in.png", image);
    WriteImage("mask.png", mask);
    const std::string files = std::string(kInvert) + " " + WorkFile("mask_in.png") + " " +
                              WorkFile("out.png");
    HostRun run = RunHost("--mask " + WorkFile("mask.png") + " " + files);
    ASSERT_EQ(run.exitCode, 0u) << run.errors;
    HostImage output = ReadImage("out.png");
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(GetSample(output, 0, i, 0), uint32_t(expected[i])) << i;

    // A plug-in that clears autoMask blends by itself; the host then keeps its output.
    run = RunHost("--set mode=4 --mask " + WorkFile("mask.png") + " " + files);
    ASSERT_EQ(run.exitCode, 0u) << run.errors;
    output = ReadImage("out.png");
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(GetSample(output, 0, i, 0), uint32_t(255 - ins[i])) << i;
}

TEST_F(FilterhostTest, AbortLeavesAnExistingOutputUntouched) {
    // Plain text is enough, since the test only asks whether the bytes stay the same. It has to be
    // written here because SetUp has just deleted the file.
    WriteTextFile(WorkFile("out.png"), "old");
    const HostRun run = RunHost("--abort-after 2 --report " + WorkFile("report.txt") + " " +
                                kInvert + " " + WorkFile("rgb.png") + " " + WorkFile("out.png"));
    EXPECT_EQ(run.exitCode, 2u);
    EXPECT_EQ(ReadAll(WorkFile("out.png")), "old");
    auto report = ReadReport(WorkFile("report.txt"));
    // The result of a cancelled run; the host turns it into exit code 2. The two counts below show
    // that the run stopped at the second question about cancelling, after a single report of
    // progress.
    EXPECT_EQ(report["result"], "-128");
    EXPECT_EQ(report["abort_calls"], "2");
    EXPECT_EQ(report["progress_calls"], "1");
    EXPECT_EQ(report["selectors"], "2,3,4,5");  // Finish still follows the failed Continue
}

TEST_F(FilterhostTest, RecordThenReplayGivesTheSameDescriptor) {
    const std::string files = std::string(kInvert) + " " + WorkFile("grey.png") + " " +
                              WorkFile("out.png");
    HostRun run = RunHost("--set Coar=12 --set antialias=1 --set scale=3 --record " +
                          WorkFile("first.txt") + " " + files);
    ASSERT_EQ(run.exitCode, 0u) << run.errors;
    const std::string first = ReadAll(WorkFile("first.txt"));
    EXPECT_EQ(first, "Coar long 12\nAnti bool true\nScl  long 3\nRuns long 1\n");
    run = RunHost("--replay " + WorkFile("first.txt") + " --record " + WorkFile("second.txt") +
                  " --report " + WorkFile("report.txt") + " " + files);
    ASSERT_EQ(run.exitCode, 0u) << run.errors;
    EXPECT_EQ(ReadAll(WorkFile("second.txt")), first);
    auto report = ReadReport(WorkFile("report.txt"));
    EXPECT_EQ(report["descriptor"], "Coar long 12; Anti bool true; Scl  long 3; Runs long 1");
    EXPECT_EQ(report["open_descriptor_tokens"], "0");
    // A replay file may name the keys as --set does.
    WriteTextFile(WorkFile("named.txt"),
                  "coarseness long 12\nantialias bool true\nscale long 3\n");
    run = RunHost("--replay " + WorkFile("named.txt") + " --record " + WorkFile("third.txt") +
                  " " + files);
    ASSERT_EQ(run.exitCode, 0u) << run.errors;
    EXPECT_EQ(ReadAll(WorkFile("third.txt")), first);
}

// Files left in the work folder by a run: temporaries must not stay behind.
std::vector<std::string> WorkFolderNames() {
    // The list includes "." and ".." and keeps the order of the search. That does no harm, as it
    // is only compared with another list made the same way. An empty list means the search itself
    // failed.
    std::vector<std::string> names;
    WIN32_FIND_DATAA found;
    HANDLE search = FindFirstFileA(WorkFile("*").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) return names;
    do {
        names.push_back(found.cFileName);
    } while (FindNextFileA(search, &found));
    FindClose(search);
    return names;
}

// A destination that cannot be written is found before the run, and the run then
// writes nothing: an existing output (and report, and record) stays as it was.
TEST_F(FilterhostTest, AnUnwritableDestinationLeavesEveryFileAsItWas) {
    // This folder is never created, so any destination in it is unwritable.
    const std::string missing = WorkFile("missing_folder") + "\\";
    struct Case {
        const char* option;
        const char* destination;
    };
    const Case cases[] = {{"--record", "record.txt"}, {"--report", "report.txt"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.option);
        WriteTextFile(WorkFile("out.png"), "earlier output");
        WriteTextFile(WorkFile("report.txt"), "earlier report");
        WriteTextFile(WorkFile("record.txt"), "earlier record");
        // Taken after the three files are written, so replacing one of them adds no name and any
        // difference afterwards is a file the run left behind.
        const std::vector<std::string> before = WorkFolderNames();
        const std::string unwritable = missing + c.destination;
        // The option that is not under test gets a destination that works. It shows whether one
        // bad destination also holds back the files that could have been written.
        const std::string other = std::string(c.option) == "--record"
                                      ? " --report " + WorkFile("report.txt")
                                      : " --record " + WorkFile("record.txt");
        const HostRun run = RunHost(std::string(c.option) + " " + unwritable + other + " " +
                                    kInvert + " " + WorkFile("rgb.png") + " " +
                                    WorkFile("out.png"));
        EXPECT_EQ(run.exitCode, 1u) << run.errors;
        EXPECT_NE(run.errors.find("cannot write " + unwritable), std::string::npos)
            << run.errors;
        EXPECT_EQ(ReadAll(WorkFile("out.png")), "earlier output");
        EXPECT_EQ(ReadAll(WorkFile("record.txt")), "earlier record");
        if (std::string(c.option) == "--record") {
            // The report tells of the failure; that is all the run writes.
            EXPECT_EQ(ReadReport(WorkFile("report.txt"))["exit_code"], "1");
        } else {
            // Here the report went to the missing folder, and the file of that name in the work
            // folder must not be touched in its place.
            EXPECT_EQ(ReadAll(WorkFile("report.txt")), "earlier report");
        }
        EXPECT_EQ(WorkFolderNames(), before);
    }
}

// A run that succeeds writes all of its files, and no temporary stays.
TEST_F(FilterhostTest, ASuccessfulRunReplacesEveryFile) {
    WriteTextFile(WorkFile("out.png"), "earlier output");
    WriteTextFile(WorkFile("record.txt"), "earlier record");
    const std::vector<std::string> before = WorkFolderNames();
    const HostRun run = RunHost("--record " + WorkFile("record.txt") + " --report " +
                                WorkFile("report.txt") + " " + kInvert + " " +
                                WorkFile("rgb.png") + " " + WorkFile("out.png"));
    ASSERT_EQ(run.exitCode, 0u) << run.errors;
    // The earlier content was no picture, so a width of 7 proves that the file was replaced.
    EXPECT_EQ(ReadImage("out.png").width, 7);
    EXPECT_NE(ReadAll(WorkFile("record.txt")), "earlier record");
    EXPECT_EQ(ReadReport(WorkFile("report.txt"))["exit_code"], "0");
    std::vector<std::string> after = WorkFolderNames();
    std::vector<std::string> expected = before;
    // The one new name: SetUp deleted report.txt and the test did not write it again, while
    // out.png and record.txt were there before the run.
    expected.push_back("report.txt");
    // Both lists are sorted because the name appended to the expected one stands at the end,
    // wherever the search finds it.
    std::sort(after.begin(), after.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(after, expected);
}

TEST_F(FilterhostTest, ParameterHandleIsKeptFromRunToRun) {
    const HostRun run = RunHost("--runs 3 --report " + WorkFile("report.txt") + " " + kInvert +
                                " " + WorkFile("grey.png") + " " + WorkFile("out.png"));
    ASSERT_EQ(run.exitCode, 0u) << run.errors;
    auto report = ReadReport(WorkFile("report.txt"));
    // The count is 1 in a single run, as the record test shows. It can reach 3 only if what the
    // plug-in stored in one run is handed to the next.
    EXPECT_EQ(report["descriptor"], "Runs long 3");
    EXPECT_EQ(report["parameters_host_handle"], "1");
}

TEST_F(FilterhostTest, LiveHandleCountShowsALeak) {
    // Begins with a blank so that it can follow "--set mode=1" directly; the run without that
    // option simply gets one blank more.
    const std::string tail = " --report " + WorkFile("report.txt") + " " + kInvert + " " +
                             WorkFile("grey.png") + " " + WorkFile("out.png");
    ASSERT_EQ(RunHost(tail).exitCode, 0u);
    // The run without the leak comes first as a control: without it, a count that is stuck at 1
    // would pass the second check.
    EXPECT_EQ(ReadReport(WorkFile("report.txt"))["live_handles"], "0");
    ASSERT_EQ(RunHost("--set mode=1" + tail).exitCode, 0u);
    EXPECT_EQ(ReadReport(WorkFile("report.txt"))["live_handles"], "1");
}

// Mode 2 asks for the input one pixel up and to the left and copies it: the first row
// and column of the output show the padding.
TEST_F(FilterhostTest, PaddingFillsOrReplicatesOutsideTheImage) {
    const HostImage input = MakeImage(1, 1);
    const std::string files = std::string(kInvert) + " " + WorkFile("grey.png") + " " +
                              WorkFile("out.png");
    // 77 is a constant to fill with; -1 asks for the nearest edge pixel.
    for (int padding : {77, -1}) {
        const HostRun run = RunHost("--set mode=2 --set padv=" + std::to_string(padding) + " " +
                                    files);
        ASSERT_EQ(run.exitCode, 0u) << run.errors;
        const HostImage output = ReadImage("out.png");
        for (int r = 0; r < 5; ++r)
            for (int c = 0; c < 7; ++c) {
                const bool outside = r == 0 || c == 0;
                // Output (2,3) is input (1,2), which holds 7, under either padding. In the first
                // row or column, 77 is expected for the constant, and otherwise the coordinate is
                // held at 0, so output (0,3) is input (0,2).
                const uint32_t expected = outside && padding >= 0
                                              ? uint32_t(padding)
                                              : GetSample(input, r > 0 ? r - 1 : 0,
                                                          c > 0 ? c - 1 : 0, 0);
                ASSERT_EQ(GetSample(output, r, c, 0), expected)
                    << padding << " " << r << "," << c;
            }
    }
}

// Counted in planes (the default) or kept just behind them, the transparency plane
// follows the colour planes and is delivered when asked for.
TEST_F(FilterhostTest, TransparencyPlaneIsDeliveredBehindTheColourPlanes) {
    const HostImage input = MakeImage(4, 1);
    WriteImage("rgba.png", input);
    // The second option ends in a blank because the plug-in's path is appended right behind it;
    // the empty string stands for the default.
    for (const char* layout : {"", "--alpha-behind-planes "}) {
        // Mode 3 inverts the alpha plane too, unlike the default mode, which leaves alpha alone.
        // At row 2, column 3 the first plane goes from 45 to 210 and alpha from 18 to 237, so a
        // plane that was not delivered shows up.
        const HostRun run = RunHost("--set mode=3 " + std::string(layout) + kInvert + " " +
                                    WorkFile("rgba.png") + " " + WorkFile("out.png"));
        ASSERT_EQ(run.exitCode, 0u) << layout << run.errors;
        const HostImage output = ReadImage("out.png");
        for (int p = 0; p < 4; ++p)
            EXPECT_EQ(GetSample(output, 2, 3, p), 255 - GetSample(input, 2, 3, p))
                << layout << p;
    }
}

TEST_F(FilterhostTest, ScaleDownRendersAReducedImage) {
    const HostRun run = RunHost("--scale-down 2 " + std::string(kInvert) + " " +
                                WorkFile("rgb.png") + " " + WorkFile("out.png"));
    ASSERT_EQ(run.exitCode, 0u) << run.errors;
    const HostImage input = MakeImage(3, 1);
    const HostImage output = ReadImage("out.png");
    // Odd sizes round up: 7 columns become 4 and 5 rows become 3.
    ASSERT_EQ(output.width, 4);
    ASSERT_EQ(output.height, 3);
    // Every second pixel is taken, not an average: output (2,3) comes from input (4,6), the last
    // pixel of the picture, whose sample 81 becomes 174.
    EXPECT_EQ(GetSample(output, 2, 3, 1), 255 - GetSample(input, 4, 6, 1));
}

TEST_F(FilterhostTest, InfoPrintsThePropertyList) {
    const HostRun run = RunHost(std::string("--info ") + kInvert);
    ASSERT_EQ(run.exitCode, 0u) << run.errors;
    // The listing is read from stdout, while the messages in the other tests come on stderr. The
    // blanks after each label are part of the searched text, so a change in the host's column
    // layout fails here.
    const std::string& info = run.output;
    EXPECT_NE(info.find("category:    Filterhost Test"), std::string::npos) << info;
    EXPECT_NE(info.find("menu name:   Invert Test"), std::string::npos) << info;
    EXPECT_NE(info.find("entry point: PluginMain"), std::string::npos) << info;
    EXPECT_NE(info.find("modes:       Grayscale, RGB, 16-bit Grayscale, 48-bit RGB"),
              std::string::npos)
        << info;
    // A filter without the two properties: up to 30,000 pixels, not on smart objects.
    EXPECT_NE(info.find("largest:     no 'ms32': at most 30000 pixels a side"),
              std::string::npos)
        << info;
    EXPECT_NE(info.find("layers:      no 'flly': not on smart objects"), std::string::npos)
        << info;
}

TEST_F(FilterhostTest, AboutAndRenamedHostWork) {
    EXPECT_EQ(RunHost(std::string("--about ") + kInvert).exitCode, 0u);
    const std::string renamed = WorkFile("premiere.exe");
    // FALSE lets the copy replace one left by an earlier run.
    ASSERT_TRUE(CopyFileA("filterhost.exe", renamed.c_str(), FALSE));
    // The renamed copy must filter just as the host does under its own name, so the test needs an
    // ordinary run here and not only a start.
    const HostRun run = RunProgram(renamed, std::string("--quiet ") + kInvert + " " +
                                                WorkFile("grey.png") + " " +
                                                WorkFile("out.png"));
    EXPECT_EQ(run.exitCode, 0u) << run.errors;
    EXPECT_TRUE(FileExists(WorkFile("out.png")));
}

// A batch of three inputs, the middle one corrupt, with a shift by one pixel and a
// padding value: the two good outputs are the bytes of single runs with the same
// parameters, the corrupt one gets one clear line and no file, an existing output
// stays unless --force is given, and the exit code tells that not all succeeded.
TEST_F(FilterhostTest, BatchFiltersEachInputAsASingleRunWould) {
    const std::string parameters = "--set mode=2 --set padv=77 --set strp=2 ";
    const std::string singles[] = {"grey.png", "rgb.png"};
    // These runs come first because their files are the reference for the batch. Their names begin
    // with single_ to keep them apart from the inputs in the same folder.
    for (const std::string& name : singles) {
        const HostRun single = RunHost(parameters + kInvert + " " + WorkFile(name) + " " +
                                       WorkFile("single_" + name));
        ASSERT_EQ(single.exitCode, 0u) << single.errors;
    }
    const std::string folder = WorkFile("batch");
    CreateDirectoryA(folder.c_str(), nullptr);
    // Empties the folder of what an earlier run left; a grey.png still there would be refused as
    // an existing output, and the first count would be wrong.
    for (const std::string& name : FolderNames(folder))
        DeleteFileA((folder + "\\" + name).c_str());
    WriteTextFile(folder + "\\rgb.png", "earlier output");
    const std::string batch = parameters + kInvert + " " + WorkFile("grey.png") + " " +
                              WorkFile("corrupt.png") + " " + WorkFile("rgb.png") +
                              " --out-dir " + folder;

    HostRun run = RunHost(batch);
    EXPECT_EQ(run.exitCode, 1u) << run.errors;
    // The files are compared byte by byte, so the batch has to match a single run in its encoding
    // too, not just in its samples.
    EXPECT_EQ(ReadAll(folder + "\\grey.png"), ReadAll(WorkFile("single_grey.png")));
    EXPECT_EQ(ReadAll(folder + "\\rgb.png"), "earlier output");
    EXPECT_EQ(FolderNames(folder), (std::vector<std::string>{"grey.png", "rgb.png"}));
    // The lines for each image are searched in parts, because what stands between the size and the
    // verdict may vary. Only grey.png succeeds here: the second input is corrupt and the output of
    // the third exists.
    const std::string lines[] = {
        "filterhost: [1/3] " + WorkFile("grey.png") + ": 7x5, ",
        "filterhost: [2/3] " + WorkFile("corrupt.png") + ": ",
        "failed: " + WorkFile("corrupt.png") + " is a corrupt PNG image (",
        "filterhost: [3/3] " + WorkFile("rgb.png") + ": ",
        "failed: " + folder + "\\rgb.png exists (--force replaces it)\r\n",
        "filterhost: 1 of 3 images written\r\n",
    };
    for (const std::string& line : lines)
        EXPECT_NE(run.errors.find(line), std::string::npos) << line << "\n" << run.errors;
    // One line for each of the three images and one for the total.
    EXPECT_EQ(std::count(run.errors.begin(), run.errors.end(), '\n'), 4) << run.errors;

    // With --force the existing rgb.png is replaced and two images succeed, but the corrupt input
    // still fails, so the exit code stays 1.
    run = RunHost("--force " + batch);
    EXPECT_EQ(run.exitCode, 1u) << run.errors;
    EXPECT_EQ(ReadAll(folder + "\\grey.png"), ReadAll(WorkFile("single_grey.png")));
    EXPECT_EQ(ReadAll(folder + "\\rgb.png"), ReadAll(WorkFile("single_rgb.png")));
    EXPECT_NE(run.errors.find("filterhost: 2 of 3 images written"), std::string::npos)
        << run.errors;
    EXPECT_EQ(FolderNames(folder), (std::vector<std::string>{"grey.png", "rgb.png"}));
}

TEST_F(FilterhostTest, BatchOfGoodInputsSucceedsIntoANewFolder) {
    const std::string folder = WorkFile("batch_new");
    for (const std::string& name : FolderNames(folder))
        DeleteFileA((folder + "\\" + name).c_str());
    // Windows removes only an empty folder, hence the deletions before it. The host then has to
    // create the folder itself.
    RemoveDirectoryA(folder.c_str());
    const HostRun run = RunHost(std::string(kInvert) + " " + WorkFile("grey.png") + " " +
                                WorkFile("rgb.png") + " --out-dir " + folder);
    ASSERT_EQ(run.exitCode, 0u) << run.errors;
    EXPECT_EQ(FolderNames(folder), (std::vector<std::string>{"grey.png", "rgb.png"}));
    const HostImage input = MakeImage(3, 1);
    const HostImage output = ReadPictureFile(folder + "\\rgb.png");
    EXPECT_EQ(GetSample(output, 2, 3, 1), 255 - GetSample(input, 2, 3, 1));
}

// An output keeps the format its input's content shows, whatever the input's name says:
// a PNG named .tif stays a PNG, and is named so.
TEST_F(FilterhostTest, BatchNamesEachOutputByTheFormatOfItsContent) {
    const std::string folder = WorkFile("batch_content");
    for (const std::string& name : FolderNames(folder))
        DeleteFileA((folder + "\\" + name).c_str());
    RemoveDirectoryA(folder.c_str());
    const std::string png = ReadAll(WorkFile("grey.png"));
    WriteTextFile(WorkFile("mislabelled.tif"), png);
    WriteTextFile(WorkFile("unnamed.dat"), png);
    const HostRun run = RunHost(std::string(kInvert) + " " + WorkFile("mislabelled.tif") + " " +
                                WorkFile("unnamed.dat") + " --out-dir " + folder);
    ASSERT_EQ(run.exitCode, 0u) << run.errors;
    EXPECT_EQ(FolderNames(folder), (std::vector<std::string>{"mislabelled.png", "unnamed.png"}));
    EXPECT_EQ(ReadAll(folder + "\\mislabelled.png").substr(0, 4), "\x89PNG");
}

// Two inputs of one name would write one file: the second is refused, whatever --force.
TEST_F(FilterhostTest, BatchRefusesASecondInputOfTheSameName) {
    const std::string folder = WorkFile("batch_twice");
    CreateDirectoryA(folder.c_str(), nullptr);
    // Removed so that the file found at the end must come from this run.
    DeleteFileA((folder + "\\grey.png").c_str());
    // Both names mean the same input file, as Windows ignores case. The outputs would collide in
    // the same way, so the host has to compare names without regard to case.
    const HostRun run = RunHost("--force " + std::string(kInvert) + " " + WorkFile("grey.png") +
                                " " + WorkFile("GREY.png") + " --out-dir " + folder);
    EXPECT_EQ(run.exitCode, 1u) << run.errors;
    EXPECT_NE(run.errors.find("failed: " + folder + "\\GREY.png is already the output of " +
                              WorkFile("grey.png")),
              std::string::npos)
        << run.errors;
    // Refusing the second input must not cost the first one its output.
    EXPECT_TRUE(FileExists(folder + "\\grey.png"));
}

// Failures of the plug-in or of its modes are each image's own: every image gets its
// line and the batch goes on, the exit code that of the worst failure.
TEST_F(FilterhostTest, BatchReportsEachFailureAndGoesOn) {
    struct Case {
        const char* name;
        const char* options;
        DWORD exitCode;
        const char* greyLine;
        const char* rgbLine;
    };
    // In the first case the plug-in fails for both images and the code is 2. In the second only
    // the grey picture is refused, which gives 1, and the RGB picture after it must still be
    // written.
    const Case cases[] = {
        {"plug-in out of memory", "--fail-advance-state tests\\invert_test.8bf", 2,
         "failed: the plug-in failed in Start: -108 out of memory; no output written",
         "failed: the plug-in failed in Start: -108 out of memory; no output written"},
        {"mode not announced", "tests\\invert_rgb_only.8bf", 1,
         "failed: tests\\invert_rgb_only.8bf does not support Grayscale images", "written "},
    };
    const std::string folder = WorkFile("batch_failures");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CreateDirectoryA(folder.c_str(), nullptr);
        // Both cases share the folder, and the names left in it are checked at the end, so it has
        // to be empty before each.
        for (const std::string& name : FolderNames(folder))
            DeleteFileA((folder + "\\" + name).c_str());
        const HostRun run = RunHost(std::string(c.options) + " " + WorkFile("grey.png") + " " +
                                    WorkFile("rgb.png") + " --out-dir " + folder);
        EXPECT_EQ(run.exitCode, c.exitCode) << run.errors;
        const std::string grey = "[1/2] " + WorkFile("grey.png") + ": 7x5, ";
        const std::string rgb = "[2/2] " + WorkFile("rgb.png") + ": 7x5, ";
        const size_t greyAt = run.errors.find(grey);
        const size_t rgbAt = run.errors.find(rgb);
        ASSERT_NE(greyAt, std::string::npos) << run.errors;
        ASSERT_NE(rgbAt, std::string::npos) << run.errors;
        // Searches only the text from the grey image's line up to the RGB one. In the first case
        // both images have the same message, and a search of the whole text would be content with
        // one of them.
        EXPECT_NE(run.errors.substr(greyAt, rgbAt - greyAt).find(c.greyLine), std::string::npos)
            << run.errors;
        EXPECT_NE(run.errors.substr(rgbAt).find(c.rgbLine), std::string::npos) << run.errors;
        // The expected text doubles as the sign of success: only a case that looks for "written "
        // may leave rgb.png in the folder, and otherwise the folder must stay empty.
        const bool rgbWritten = std::string(c.rgbLine) == "written ";
        EXPECT_EQ(FolderNames(folder),
                  rgbWritten ? std::vector<std::string>{"rgb.png"} : std::vector<std::string>{});
    }
}

}  // namespace
