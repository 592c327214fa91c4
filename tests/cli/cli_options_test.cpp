// kestrane's command line: filterhost's options and words where they apply, its own
// forms of the files, and a clear refusal of what only a host of plug-ins does.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cli_options.h"

namespace {

bool Parse(std::vector<std::string> words, CliOptions* options, std::string* error) {
    words.insert(words.begin(), "kestrane");
    std::vector<char*> argv;
    for (std::string& word : words) argv.push_back(&word[0]);
    return ParseCliOptions(int(argv.size()), argv.data(), options, error);
}

struct RefusedCase {
    const char* name;
    std::vector<std::string> words;
    const char* error;  // the whole message
};

const RefusedCase kRefusedCases[] = {
    {"NoOutput", {"in.png"}, "expected INPUT OUTPUT, or INPUT... --out-dir DIR (see --help)"},
    {"ThreeFiles",
     {"a.png", "b.png", "c.png"},
     "expected INPUT OUTPUT, or INPUT... --out-dir DIR (see --help)"},
    {"FolderWithoutInputs",
     {"--out-dir", "out"},
     "expected at least one INPUT before --out-dir (see --help)"},
    // filterhost's parser and words, its own name swapped for kestrane's.
    {"BadRect",
     {"--rect", "1,2,3", "in.png", "out.png"},
     "bad --rect \"1,2,3\": expected TOP,LEFT,BOTTOM,RIGHT with 0 <= TOP <= BOTTOM and 0 <= "
     "LEFT <= RIGHT"},
    {"OptionBeforeACountError",
     {"--set", "scale=true", "in.png"},
     "--set: scale takes an integer, got \"true\""},
    {"RecordInABatch",
     {"a.png", "--out-dir", "o", "--record", "r.txt"},
     "--record serves a single image and does not go with --out-dir"},
    {"SetPastItsRange",
     {"--set", "scale=11", "in.png", "out.png"},
     "--set: scale takes 1 to 10, got 11"},
    {"ValueMissing", {"in.png", "out.png", "--jpeg-quality"}, "--jpeg-quality needs a value"},
    {"QualityPastRange",
     {"--jpeg-quality", "101", "in.png", "out.png"},
     "bad value \"101\" for --jpeg-quality (1 to 100)"},
    {"Unknown",
     {"--frobnicate", "in.png", "out.png"},
     "unknown option --frobnicate (see --help)"},
    {"Dialog",
     {"--dialog", "in.png", "out.png"},
     "--dialog: kestrane has no dialog; it filters with the values of --set and --replay (the "
     "plug-in's dialog shows in an editor or in filterhost.exe --dialog)"},
    {"OldHost",
     {"--old-host", "in.png", "out.png"},
     "--old-host is an option of filterhost.exe, a host of plug-ins; kestrane runs the filter "
     "itself and has no use for it (see --help)"},
    {"Report",
     {"--report", "r.txt", "in.png", "out.png"},
     "--report is an option of filterhost.exe, a host of plug-ins; kestrane runs the filter "
     "itself and has no use for it (see --help)"},
};

class CliRefusal : public ::testing::TestWithParam<RefusedCase> {};

TEST_P(CliRefusal, SaysWhyInOneLine) {
    CliOptions options;
    std::string error;
    EXPECT_FALSE(Parse(GetParam().words, &options, &error));
    EXPECT_EQ(error, GetParam().error);
}

INSTANTIATE_TEST_SUITE_P(Cases, CliRefusal, ::testing::ValuesIn(kRefusedCases),
                         [](const ::testing::TestParamInfo<RefusedCase>& param) {
                             return std::string(param.param.name);
                         });

TEST(CliOptions, ASingleRunTakesFilterhostsOptionsInAnyOrder) {
    CliOptions options;
    std::string error;
    ASSERT_TRUE(Parse({"--set", "scale=3", "in.tif", "--rect", "1,2,30,40", "out.png", "--mask",
                       "m.png", "--set", "antialias=true", "--as-multichannel", "--record",
                       "r.txt", "--replay", "p.txt", "--quiet"},
                      &options, &error))
        << error;
    const HostOptions& run = options.run;
    EXPECT_EQ(options.action, cliRun);
    EXPECT_EQ(run.inputPath, "in.tif");
    EXPECT_EQ(run.outputPath, "out.png");
    EXPECT_EQ(run.maskPath, "m.png");
    EXPECT_EQ(run.recordPath, "r.txt");
    EXPECT_EQ(run.replayPath, "p.txt");
    EXPECT_EQ(run.presentation, 1);
    ASSERT_TRUE(run.haveRect);
    EXPECT_EQ(std::vector<int>(run.rect, run.rect + 4), (std::vector<int>{1, 2, 30, 40}));
    EXPECT_EQ(FormatDescriptorInline(run.sets), "Scl  long 3; Anti bool true");
    EXPECT_TRUE(run.outDir.empty());
}

TEST(CliOptions, ABatchTakesEveryFileBeforeAndAfterTheFolder) {
    CliOptions options;
    std::string error;
    ASSERT_TRUE(Parse({"a.png", "--out-dir", "out", "b.jpg", "--force", "--out-format", "tif",
                       "--jpeg-quality", "80", "--as-duotone"},
                      &options, &error))
        << error;
    EXPECT_EQ(options.run.inputPaths, (std::vector<std::string>{"a.png", "b.jpg"}));
    EXPECT_EQ(options.run.outDir, "out");
    EXPECT_TRUE(options.run.force);
    EXPECT_EQ(options.run.outFormat, ".tif");
    EXPECT_EQ(options.run.jpegQuality, 80);
    EXPECT_EQ(options.run.presentation, 2);
}

TEST(CliOptions, HelpAndVersionNeedNoFiles) {
    CliOptions options;
    std::string error;
    ASSERT_TRUE(Parse({"--version"}, &options, &error)) << error;
    EXPECT_EQ(options.action, cliVersion);
    ASSERT_TRUE(Parse({"in.png", "-h"}, &options, &error)) << error;
    EXPECT_EQ(options.action, cliHelp);
}

TEST(CliOptions, FilterhostsWordsNameKestraneInstead) {
    EXPECT_EQ(SpokenByKestrane("filterhost: [1/2] a.png: 0.01 s, failed: x (.tif holds every "
                               "picture filterhost reads)"),
              "kestrane: [1/2] a.png: 0.01 s, failed: x (.tif holds every picture kestrane "
              "reads)");
}

}  // namespace
