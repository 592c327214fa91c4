// The host's command line: the options that take one whole number.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host_options.h"

namespace {

using Reader = int (*)(const HostOptions&);

int AbortAfter(const HostOptions& o) { return o.abortAfter; }
int PlayInfo(const HostOptions& o) { return o.playInfo; }
int RecordInfo(const HostOptions& o) { return o.recordInfo; }
int ConfirmDialogMs(const HostOptions& o) { return o.confirmDialogMs; }
int Runs(const HostOptions& o) { return o.runs; }
int HandleSuiteVersion(const HostOptions& o) { return o.handleSuiteVersion; }
int FirstRunScale(const HostOptions& o) { return RunScale(o, 0); }
int BridgeMasterPointerBytes(const HostOptions& o) { return o.bridgeMasterPointerBytes; }
int JpegQuality(const HostOptions& o) { return o.jpegQuality; }

const Reader kReaders[] = {
    AbortAfter, PlayInfo,           RecordInfo,    ConfirmDialogMs,
    Runs,       HandleSuiteVersion, FirstRunScale, BridgeMasterPointerBytes,
    JpegQuality};

struct CountCase {
    const char* name;
    std::vector<const char*> arguments;  // after the three file names
    Reader read;                         // null: refused
    int value;
    const char* error;  // the whole message when refused
};

bool Parse(const std::vector<const char*>& arguments, HostOptions* options, std::string* error) {
    std::vector<char*> argv;
    std::vector<std::string> words = {"filterhost.exe", "p.8bf", "in.png", "out.png"};
    words.insert(words.end(), arguments.begin(), arguments.end());
    for (std::string& word : words) argv.push_back(&word[0]);
    return ParseHostOptions(int(argv.size()), argv.data(), options, error);
}

class CountOptions : public ::testing::TestWithParam<CountCase> {};

TEST_P(CountOptions, SetTheirOwnFieldWithinTheirRangeOnly) {
    const CountCase c = GetParam();
    HostOptions options;
    std::string error;
    const bool parsed = Parse(c.arguments, &options, &error);
    if (!c.read) {
        EXPECT_FALSE(parsed);
        EXPECT_EQ(error, c.error);
        return;
    }
    ASSERT_TRUE(parsed) << error;
    EXPECT_EQ(c.read(options), c.value);
    const HostOptions defaults;
    for (Reader other : kReaders) {
        if (other == c.read) continue;
        EXPECT_EQ(other(options), other(defaults));
    }
    EXPECT_EQ(options.pluginPath, "p.8bf");
    EXPECT_EQ(options.outputPath, "out.png");
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CountOptions,
    ::testing::Values(
        CountCase{"AbortAfterOne", {"--abort-after", "1"}, AbortAfter, 1, ""},
        CountCase{"AbortAfterZero",
                  {"--abort-after", "0"},
                  nullptr,
                  0,
                  "bad value \"0\" for --abort-after (1 to 1000000)"},
        CountCase{"PlayInfoZero", {"--play-info", "0"}, PlayInfo, 0, ""},
        CountCase{"PlayInfoNegative",
                  {"--play-info", "-1"},
                  nullptr,
                  0,
                  "bad value \"-1\" for --play-info (0 to 1000000)"},
        CountCase{"RecordInfoTwo", {"--record-info", "2"}, RecordInfo, 2, ""},
        CountCase{"ConfirmDialogMs", {"--confirm-dialog", "1500"}, ConfirmDialogMs, 1500, ""},
        CountCase{"ConfirmDialogWord",
                  {"--confirm-dialog", "soon"},
                  nullptr,
                  0,
                  "bad value \"soon\" for --confirm-dialog (0 to 1000000)"},
        CountCase{"RunsLargest", {"--runs", "1000000"}, Runs, 1000000, ""},
        CountCase{"RunsBeyondLargest",
                  {"--runs", "1000001"},
                  nullptr,
                  0,
                  "bad value \"1000001\" for --runs (1 to 1000000)"},
        CountCase{"RunsBeyondLong",
                  {"--runs", "99999999999999999999"},
                  nullptr,
                  0,
                  "bad value \"99999999999999999999\" for --runs (1 to 1000000)"},
        CountCase{"RunsZero",
                  {"--runs", "0"},
                  nullptr,
                  0,
                  "bad value \"0\" for --runs (1 to 1000000)"},
        CountCase{
            "RunsEmpty", {"--runs", ""}, nullptr, 0, "bad value \"\" for --runs (1 to 1000000)"},
        CountCase{"RunsWithoutValue", {"--runs"}, nullptr, 0, "--runs needs a value"},
        CountCase{"RunsLastOneCounts", {"--runs", "2", "--runs", "3"}, Runs, 3, ""},
        CountCase{"HandleSuiteVersionZero",
                  {"--handle-suite-version", "0"},
                  HandleSuiteVersion,
                  0,
                  ""},
        CountCase{"HandleSuiteVersionTrailingText",
                  {"--handle-suite-version", "2x"},
                  nullptr,
                  0,
                  "bad value \"2x\" for --handle-suite-version (0 to 1000000)"},
        CountCase{"ScaleDownOne", {"--scale-down", "1"}, FirstRunScale, 1, ""},
        CountCase{"JpegQualityHundred", {"--jpeg-quality", "100"}, JpegQuality, 100, ""},
        CountCase{"JpegQualityZeroNamesTheRange",
                  {"--jpeg-quality", "0"},
                  nullptr,
                  0,
                  "bad value \"0\" for --jpeg-quality (1 to 100)"},
        CountCase{"BridgeMasterPointerTen",
                  {"--bridge-reads-master-pointer", "10"},
                  BridgeMasterPointerBytes,
                  10,
                  ""},
        CountCase{"BridgeMasterPointerZero",
                  {"--bridge-reads-master-pointer", "0"},
                  nullptr,
                  0,
                  "bad value \"0\" for --bridge-reads-master-pointer (1 to 65536)"},
        CountCase{"ScaleDownTwo", {"--scale-down", "2"}, FirstRunScale, 2, ""},
        CountCase{"ScaleDownFour", {"--scale-down", "4"}, FirstRunScale, 4, ""},
        CountCase{"ScaleDownThree",
                  {"--scale-down", "3"},
                  nullptr,
                  0,
                  "bad value \"3\" for --scale-down"},
        CountCase{"ScaleDownZero",
                  {"--scale-down", "0"},
                  nullptr,
                  0,
                  "bad value \"0\" for --scale-down"},
        CountCase{"ScaleDownEight",
                  {"--scale-down", "8"},
                  nullptr,
                  0,
                  "bad value \"8\" for --scale-down"},
        CountCase{
            "ScaleDownWithoutValue", {"--scale-down"}, nullptr, 0, "--scale-down needs a value"},
        // names match whole and with their case
        CountCase{
            "PartOfAName", {"--run", "3"}, nullptr, 0, "unknown option --run (see --help)"},
        CountCase{"NameInCapitals",
                  {"--RUNS", "3"},
                  nullptr,
                  0,
                  "unknown option --RUNS (see --help)"}),
    [](const ::testing::TestParamInfo<CountCase>& param_info) {
        return std::string(param_info.param.name);
    });

struct BatchCase {
    const char* name;
    std::vector<const char*> words;   // after the program's name
    std::vector<std::string> inputs;  // empty: refused
    const char* error;
};

bool ParseWords(const std::vector<const char*>& arguments, HostOptions* options,
                std::string* error) {
    std::vector<std::string> words = {"filterhost.exe"};
    words.insert(words.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (std::string& word : words) argv.push_back(&word[0]);
    return ParseHostOptions(int(argv.size()), argv.data(), options, error);
}

class BatchOptions : public ::testing::TestWithParam<BatchCase> {};

TEST_P(BatchOptions, OutDirTakesEveryFileAfterThePlugin) {
    const BatchCase c = GetParam();
    HostOptions options;
    std::string error;
    const bool parsed = ParseWords(c.words, &options, &error);
    if (c.inputs.empty()) {
        EXPECT_FALSE(parsed);
        EXPECT_EQ(error, c.error);
        return;
    }
    ASSERT_TRUE(parsed) << error;
    EXPECT_EQ(options.pluginPath, "p.8bf");
    EXPECT_EQ(options.inputPaths, c.inputs);
    EXPECT_EQ(options.outDir, "dir");
    EXPECT_TRUE(options.inputPath.empty());
    EXPECT_TRUE(options.outputPath.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BatchOptions,
    ::testing::Values(
        BatchCase{"OneInput", {"p.8bf", "a.png", "--out-dir", "dir"}, {"a.png"}, ""},
        BatchCase{"ThreeInputsDirFirst",
                  {"--out-dir", "dir", "p.8bf", "a.png", "b.png", "c.png"},
                  {"a.png", "b.png", "c.png"},
                  ""},
        BatchCase{"WithSetsAndForce",
                  {"--set", "scale=3", "p.8bf", "a.png", "--force", "b.png", "--out-dir", "dir"},
                  {"a.png", "b.png"},
                  ""},
        BatchCase{"NoInput",
                  {"p.8bf", "--out-dir", "dir"},
                  {},
                  "expected PLUGIN.8bf and at least one INPUT before --out-dir (see "
                  "--help)"},
        BatchCase{
            "DirWithoutValue", {"p.8bf", "a.png", "--out-dir"}, {}, "--out-dir needs a value"},
        BatchCase{"WithRecord",
                  {"--record", "r.txt", "p.8bf", "a.png", "--out-dir", "dir"},
                  {},
                  "--record serves a single image and does not go with --out-dir"},
        BatchCase{"WithReport",
                  {"--report", "r.txt", "p.8bf", "a.png", "--out-dir", "dir"},
                  {"a.png"},
                  ""},
        BatchCase{"WithRuns",
                  {"--runs", "2", "p.8bf", "a.png", "--out-dir", "dir"},
                  {},
                  "--runs serves a single image and does not go with --out-dir"},
        BatchCase{"WithTheBridge",
                  {"--like-gimp-bridge", "k.txt", "p.8bf", "a.png", "--out-dir", "dir"},
                  {},
                  "--like-gimp-bridge serves a single image and does not go with --out-dir"}),
    [](const ::testing::TestParamInfo<BatchCase>& param_info) {
        return std::string(param_info.param.name);
    });

TEST(SingleImageForm, KeepsItsThreeFilesAndNoBatch) {
    HostOptions options;
    std::string error;
    ASSERT_TRUE(ParseWords({"--force", "p.8bf", "in.png", "out.png"}, &options, &error))
        << error;
    EXPECT_EQ(options.inputPath, "in.png");
    EXPECT_EQ(options.outputPath, "out.png");
    EXPECT_TRUE(options.inputPaths.empty());
    EXPECT_TRUE(options.outDir.empty());
    EXPECT_FALSE(ParseWords({"p.8bf", "a.png", "b.png", "c.png"}, &options, &error));
    EXPECT_EQ(error, "expected PLUGIN.8bf INPUT OUTPUT (see --help)");
}

}  // namespace

// A selection reaches the plug-in only when it holds a pixel; an empty one is refused as
// an editor refuses it, and a malformed one as before.
TEST(RectOption, AnEmptySelectionIsRefusedAndOthersAreTaken) {
    const struct {
        const char* rect;
        const char* error;  // empty: taken
    } cases[] = {
        {"0,0,1,1", ""},
        {"5,7,40,50", ""},
        {"0,0,0,0", "selects no pixel: the selected area is empty"},
        {"5,7,40,7", "selects no pixel"},
        {"9,3,9,30", "selects no pixel"},
        {"5,7,4,50", "bad --rect \"5,7,4,50\""},
        // A selection of a big document reaches past 16-bit coordinates.
        {"10,30000,50,40000", ""},
        {"0,0,300000,300000", ""},
        {"0,0,1,2147483648", "bad --rect"},
    };
    for (const auto& c : cases) {
        HostOptions options;
        std::string error;
        const bool taken = ParseWords({"--rect", c.rect, "p.8bf", "in.png", "out.png"}, &options,
                                      &error);
        EXPECT_EQ(taken, *c.error == '\0') << c.rect << ": " << error;
        EXPECT_NE(error.find(c.error), std::string::npos) << c.rect << ": " << error;
    }
}

// The kinds of host filterhost can be, each a switch of its own.
TEST(HostKindOptions, SetOnlyTheirOwnSwitch) {
    HostOptions options;
    std::string error;
    ASSERT_TRUE(Parse({"--old-host"}, &options, &error)) << error;
    EXPECT_TRUE(options.oldHost);
    EXPECT_FALSE(options.zeroColumnStrides);
    EXPECT_TRUE(options.bridgePath.empty());

    HostOptions zero;
    ASSERT_TRUE(Parse({"--zero-column-strides"}, &zero, &error)) << error;
    EXPECT_TRUE(zero.zeroColumnStrides);
    EXPECT_FALSE(zero.oldHost);

    HostOptions bridge;
    ASSERT_TRUE(Parse({"--like-gimp-bridge", "kept.txt"}, &bridge, &error)) << error;
    EXPECT_EQ(bridge.bridgePath, "kept.txt");
    EXPECT_FALSE(bridge.oldHost);
    EXPECT_EQ(bridge.outputPath, "out.png");

    HostOptions none;
    EXPECT_FALSE(Parse({"--like-gimp-bridge"}, &none, &error));
    EXPECT_EQ(error, "--like-gimp-bridge needs a value");
}

// --out-format names the batch's extension in small letters, however it was typed.
TEST(OutFormatOption, IsKeptInSmallLettersWithItsDot) {
    const struct {
        const char* given;
        const char* kept;  // null: refused
    } cases[] = {{"TIFF", ".tiff"}, {".JPG", ".jpg"}, {"png", ".png"}, {"gif", nullptr}};
    for (const auto& c : cases) {
        HostOptions options;
        std::string error;
        const bool parsed = ParseWords(
            {"--out-format", c.given, "p.8bf", "a.png", "--out-dir", "d"}, &options, &error);
        if (!c.kept) {
            EXPECT_FALSE(parsed) << c.given;
            continue;
        }
        ASSERT_TRUE(parsed) << error;
        EXPECT_EQ(options.outFormat, c.kept);
    }
}
