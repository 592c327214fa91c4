// The module of the build's width from Parameters to Finish, driven by filterhost.exe in a child
// process as a user drives it: silent runs, replays of recorded parameters,
// selections, cancellations, hosts that lack a callback, and the host names for
// which the module behaves differently.
#include <windows.h>

#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>
#include <map>
#include <set>
#include <string>

#include "child_process.h"
#include "kestrane_version.h"
#include "module_width.h"
#include "picture.h"
#include "picture_files.h"

namespace {

const char kWork[] = "tests\\e2e_work";
const std::string kModule = ModuleFileName();

std::string WorkFile(const std::string& name) { return std::string(kWork) + "\\" + name; }

uint32_t SweepSample(int row, int column, int plane, uint32_t full) {
    return uint32_t(row * 7 + column * 3 + plane * 40) % (full + 1);
}

// An 8-bit picture whose samples sweep the whole range, so that every halftone level
// shows.
HostImage MakePicture(int width, int height, int channels) {
    return PictureFromFormula(width, height, channels, 1, SweepSample);
}

void WritePicture(const std::string& name, const HostImage& image) {
    WritePictureFile(WorkFile(name), image);
}

HostImage ReadPicture(const std::string& name) { return ReadPictureFile(WorkFile(name)); }

struct HostResult {
    ChildRun child;
    std::map<std::string, std::string> report;
};

// Runs a host program (filterhost.exe or a copy of it) on the module.
HostResult RunHostProgram(const std::string& program, const std::string& options,
                          const std::string& input, const std::string& output) {
    DeleteFileA(WorkFile("report.txt").c_str());
    HostResult result;
    result.child = RunChild(program,
                            "--quiet --record-info 2 --report " + WorkFile("report.txt") + " " +
                                options + " " + kModule + " " + WorkFile(input) + " " +
                                WorkFile(output),
                            kWork);
    result.report = ReadKeyValueFile(WorkFile("report.txt"));
    return result;
}

HostResult RunHost(const std::string& options, const std::string& input = "picture.png",
                   const std::string& output = "out.png") {
    return RunHostProgram("filterhost.exe", options, input, output);
}

// filterhost.exe copied under another file name, in a folder of its own.
std::string HostCopyNamed(const std::string& fileName) {
    const std::string folder = WorkFile("host_" + fileName);
    CreateDirectoryA(folder.c_str(), nullptr);
    const std::string target = folder + "\\" + fileName;
    EXPECT_TRUE(CopyFileA("filterhost.exe", target.c_str(), FALSE));
    return target;
}

std::set<uint32_t> ColourLevels(const HostImage& image) {
    std::set<uint32_t> levels;
    for (int r = 0; r < image.height; ++r)
        for (int c = 0; c < image.width; ++c)
            for (int p = 0; p < image.colourPlanes; ++p)
                levels.insert(GetSample(image, r, c, p));
    return levels;
}

void ExpectCleanSuccess(const HostResult& run) {
    EXPECT_EQ(run.child.exitCode, 0u) << run.child.errors;
    EXPECT_EQ(run.report.at("result"), "0");
    EXPECT_EQ(run.report.at("live_handles"), "0") << "a handle leaked";
    EXPECT_EQ(run.report.at("open_descriptor_tokens"), "0");
}

class EndToEnd : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        CreateDirectoryA(kWork, nullptr);
        WritePicture("picture.png", MakePicture(60, 45, 3));
        WritePicture("wide.png", MakePicture(64, 48, 3));
    }
};

struct SilentCase {
    const char* name;
    const char* program;  // the host's file name
    const char* options;
    const char* recorded;  // what Finish wrote into the descriptor
    const char* selectors;
    bool antialiased;
};

const SilentCase kSilentCases[] = {
    {"first run, defaults", "filterhost.exe", "",
     "Coar long 0; Scl  long 1; xpos long 0; ypos long 0; Anti bool false", "2,3,4,5", false},
    {"replay of all five values", "filterhost.exe",
     "--set coarseness=25 --set scale=3 --set xOffset=-40 --set yOffset=600 --set "
     "antialias=false",
     "Coar long 25; Scl  long 3; xpos long -40; ypos long 600; Anti bool false", "2,3,4,5",
     false},
    {"descriptor with only Anti", "filterhost.exe", "--set antialias=true",
     "Coar long 0; Scl  long 1; xpos long 0; ypos long 0; Anti bool true", "2,3,4,5", true},
    {"unknown key before Coar", "filterhost.exe", "--set Zzzz=9 --set coarseness=30",
     "Coar long 30; Scl  long 1; xpos long 0; ypos long 0; Anti bool false", "2,3,4,5", false},
    {"play mode silent overrides the dialog request", "filterhost.exe",
     "--dialog --play-info 2 --set scale=2",
     "Coar long 0; Scl  long 2; xpos long 0; ypos long 0; Anti bool false", "1,2,3,4,5", false},
    {"Premiere", "premiere.exe", "",
     "Coar long 0; Scl  long 1; xpos long 0; ypos long 0; Anti bool false", "2,3,4,5", false},
};

class SilentRuns : public EndToEnd, public ::testing::WithParamInterface<SilentCase> {};

TEST_P(SilentRuns, RenderTheHalftoneAndRecordTheParameters) {
    const SilentCase& c = GetParam();
    const std::string program = std::string(c.program) == "filterhost.exe"
                                    ? std::string("filterhost.exe")
                                    : HostCopyNamed(c.program);
    const HostResult run = RunHostProgram(
        program, std::string(c.options) + " --record " + WorkFile("record.txt"), "picture.png",
        "out.png");
    ExpectCleanSuccess(run);
    EXPECT_EQ(run.report.at("descriptor"), c.recorded);
    EXPECT_EQ(run.report.at("record_info"), "0") << "the step may replay with or without dialog";
    EXPECT_EQ(run.report.at("selectors"), c.selectors);
    EXPECT_EQ(run.report.at("display_pixels_calls"), "0") << "no dialog was shown";
    const std::string record = ReadWholeFile(WorkFile("record.txt"));
    for (const char* key : {"Coar", "Scl ", "xpos", "ypos", "Anti"})
        EXPECT_NE(record.find(key), std::string::npos) << key << " missing in\n" << record;

    const std::set<uint32_t> levels = ColourLevels(ReadPicture("out.png"));
    const std::set<uint32_t> allowed = c.antialiased ? std::set<uint32_t>{0, 64, 128, 191, 255}
                                                     : std::set<uint32_t>{0, 255};
    for (uint32_t v : levels) EXPECT_TRUE(allowed.count(v)) << "level " << v;
    EXPECT_TRUE(levels.count(0) && levels.count(255));
    if (c.antialiased) {
        EXPECT_GT(levels.size(), 2u);
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, SilentRuns, ::testing::ValuesIn(kSilentCases),
                         [](const ::testing::TestParamInfo<SilentCase>& param) {
                             std::string name;
                             for (const char* p = param.param.name; *p; ++p)
                                 if (isalnum(static_cast<unsigned char>(*p))) name += *p;
                             return name;
                         });

TEST_F(EndToEnd, ParametersChangeThePatternAndPremiereRendersAsPhotoshopDoes) {
    ExpectCleanSuccess(RunHost("", "picture.png", "defaults.png"));
    ExpectCleanSuccess(RunHost("--set scale=3", "picture.png", "scaled.png"));
    ExpectCleanSuccess(
        RunHostProgram(HostCopyNamed("premiere.exe"), "", "picture.png", "premiere.png"));
    EXPECT_NE(ReadPicture("defaults.png").pixels, ReadPicture("scaled.png").pixels);
    EXPECT_EQ(ReadPicture("defaults.png").pixels, ReadPicture("premiere.png").pixels);
}

// The pattern is anchored at the selection's corner: the selection renders as the
// same picture cut out and filtered whole would, and nothing outside it changes.
TEST_F(EndToEnd, SelectionAwayFromTheOriginRendersFromItsOwnCorner) {
    const HostImage picture = MakePicture(60, 45, 3);
    const int top = 5, left = 7, bottom = 40, right = 50;
    HostImage cut = picture;
    cut.width = right - left;
    cut.height = bottom - top;
    cut.pixels.assign(size_t(cut.RowBytes()) * cut.height, 0);
    for (int r = 0; r < cut.height; ++r)
        for (int c = 0; c < cut.width; ++c)
            for (int p = 0; p < 3; ++p)
                SetSample(&cut, r, c, p, GetSample(picture, r + top, c + left, p));
    WritePicture("cut.png", cut);

    ExpectCleanSuccess(
        RunHost("--set scale=2 --rect 5,7,40,50", "picture.png", "selection.png"));
    ExpectCleanSuccess(RunHost("--set scale=2", "cut.png", "cut_out.png"));
    const HostImage selection = ReadPicture("selection.png");
    const HostImage cutOut = ReadPicture("cut_out.png");
    int differing = 0;
    for (int r = 0; r < picture.height; ++r)
        for (int c = 0; c < picture.width; ++c)
            for (int p = 0; p < 3; ++p) {
                const bool inside = r >= top && r < bottom && c >= left && c < right;
                const uint32_t expected = inside ? GetSample(cutOut, r - top, c - left, p)
                                                 : GetSample(picture, r, c, p);
                differing += GetSample(selection, r, c, p) != expected;
            }
    EXPECT_EQ(differing, 0);
}

// An editor runs no filter on an empty selection; the host refuses it as one does,
// before anything is read or written.
TEST_F(EndToEnd, EmptySelectionIsRefused) {
    for (const char* rect : {"5,7,40,7", "0,0,0,0", "9,3,9,30"}) {
        SCOPED_TRACE(rect);
        DeleteFileA(WorkFile("empty.png").c_str());
        const HostResult run = RunHost(std::string("--rect ") + rect, "picture.png",
                                       "empty.png");
        EXPECT_EQ(run.child.exitCode, 1u) << run.child.errors;
        EXPECT_NE(run.child.errors.find("the selected area is empty"), std::string::npos)
            << run.child.errors;
        EXPECT_EQ(GetFileAttributesA(WorkFile("empty.png").c_str()), INVALID_FILE_ATTRIBUTES);
    }
}

TEST_F(EndToEnd, HostWithoutAdvanceStateIsWarnedAndCancelled) {
    DeleteFileA(WorkFile("never.png").c_str());
    const HostResult run = RunHost("--no-advance-state --close-alerts", "picture.png",
                                   "never.png");
    EXPECT_EQ(run.child.exitCode, 2u) << run.child.errors;
    EXPECT_EQ(run.report.at("result"), "-128");
    EXPECT_EQ(run.report.at("failed_selector"), "Start");
    EXPECT_EQ(run.report.at("alerts"), "1") << "exactly one warning box";
    EXPECT_EQ(run.report.at("alert1.icon"), "1");
    EXPECT_EQ(run.report.at("alert1.buttons"), "OK");
    EXPECT_EQ(run.report.at("advance_state_calls"), "0");
    EXPECT_EQ(run.report.at("live_handles"), "0");
    EXPECT_FALSE(FileExists(WorkFile("never.png")));
}

TEST_F(EndToEnd, CancelMidRenderLeavesTheOutputFileAlone) {
    FILE* previous = fopen(WorkFile("kept.png").c_str(), "wb");
    ASSERT_NE(previous, nullptr);
    fputs("earlier result", previous);
    fclose(previous);
    // The second check point is the first row of the threshold stage.
    const HostResult run = RunHost("--abort-after 2", "picture.png", "kept.png");
    EXPECT_EQ(run.child.exitCode, 2u);
    EXPECT_EQ(run.report.at("result"), "-128");
    EXPECT_EQ(run.report.at("failed_selector"), "Continue");
    EXPECT_EQ(run.report.at("abort_calls"), "2");
    EXPECT_EQ(run.report.at("live_handles"), "0");
    EXPECT_EQ(ReadWholeFile(WorkFile("kept.png")), "earlier result");
}

// A second run in the same host process finds the parameter block of the first and
// renders with it, without any descriptor.
TEST_F(EndToEnd, ParametersAreKeptFromOneRunToTheNext) {
    const HostResult twice = RunHost("--runs 2 --set scale=4 --set coarseness=10", "picture.png",
                                     "second.png");
    ExpectCleanSuccess(twice);
    EXPECT_EQ(twice.report.at("runs"), "2");
    EXPECT_EQ(twice.report.at("descriptor"),
              "Coar long 10; Scl  long 4; xpos long 0; ypos long 0; Anti bool false");
    ExpectCleanSuccess(RunHost("--set scale=4 --set coarseness=10", "picture.png", "once.png"));
    EXPECT_EQ(ReadPicture("second.png").pixels, ReadPicture("once.png").pixels);
}

// From the menu: Parameters asks for the dialog, the preview paints through the
// host's displayPixels, OK renders what was confirmed over the whole-image buffers,
// the host's progress bar shows that final run only, and the step is recorded.
TEST_F(EndToEnd, DialogRunRendersTheConfirmedParameters) {
    DeleteFileA(WorkFile("dialog.png").c_str());
    DeleteFileA(WorkFile("report.txt").c_str());
    const ChildRun child = RunChild(
        "filterhost.exe",
        "--dialog --confirm-dialog 1500 --set scale=3 --set antialias=true --report " +
            WorkFile("report.txt") + " " + kModule + " " + WorkFile("picture.png") + " " +
            WorkFile("dialog.png"),
        kWork);
    const auto report = ReadKeyValueFile(WorkFile("report.txt"));
    ASSERT_EQ(child.exitCode, 0u) << child.errors;
    EXPECT_EQ(report.at("result"), "0");
    EXPECT_EQ(report.at("selectors"), "1,2,3,4,5");
    EXPECT_EQ(report.at("alerts"), "1");
    EXPECT_EQ(report.at("alert1.title"), "Kestrane " KESTRANE_VERSION_TEXT);
    EXPECT_NE(report.at("display_pixels_calls"), "0") << "the preview was painted";
    EXPECT_EQ(report.at("descriptor"),
              "Coar long 0; Scl  long 3; xpos long 0; ypos long 0; Anti bool true");
    EXPECT_EQ(report.at("live_handles"), "0");
    size_t bars = 0;
    for (size_t at = child.errors.find("100%"); at != std::string::npos;
         at = child.errors.find("100%", at + 1))
        ++bars;
    EXPECT_EQ(bars, 1u) << "the preview renders drew on the progress bar";

    ExpectCleanSuccess(
        RunHost("--set scale=3 --set antialias=true", "picture.png", "silent_same.png"));
    EXPECT_EQ(ReadPicture("dialog.png").pixels, ReadPicture("silent_same.png").pixels);
}

// The dialog closed without OK (as Escape or the close box do) is the user's cancel:
// one line that says so, the exit code of a plug-in's error, and no output.
TEST_F(EndToEnd, DialogCancelledSaysSoAndWritesNothing) {
    DeleteFileA(WorkFile("cancelled.png").c_str());
    DeleteFileA(WorkFile("report.txt").c_str());
    const ChildRun child = RunChild(
        "filterhost.exe",
        "--quiet --dialog --close-alerts --report " + WorkFile("report.txt") + " " + kModule +
            " " + WorkFile("picture.png") + " " + WorkFile("cancelled.png"),
        kWork);
    EXPECT_EQ(child.exitCode, 2u) << child.errors;
    EXPECT_EQ(child.errors, "filterhost: cancelled; no output written\r\n");
    const auto report = ReadKeyValueFile(WorkFile("report.txt"));
    ASSERT_FALSE(report.empty()) << "no report: the host did not get to the end";
    EXPECT_EQ(report.at("result"), "-128");
    EXPECT_EQ(report.at("alert1.title"), "Kestrane " KESTRANE_VERSION_TEXT)
        << "the dialog was what closed";
    EXPECT_FALSE(FileExists(WorkFile("cancelled.png")));
}

// A batch with the dialog: the parameters confirmed for the first picture serve the
// second too, and each output is what a silent single run with them renders.
TEST_F(EndToEnd, BatchAppliesTheConfirmedParametersToEveryPicture) {
    const std::string folder = WorkFile("batch");
    CreateDirectoryA(folder.c_str(), nullptr);
    DeleteFileA((folder + "\\picture.png").c_str());
    DeleteFileA((folder + "\\wide.png").c_str());
    const ChildRun child = RunChild(
        "filterhost.exe",
        "--quiet --dialog --confirm-dialog 1500 --set scale=3 --set coarseness=-40 " + kModule +
            " " + WorkFile("picture.png") + " " + WorkFile("wide.png") + " --out-dir " + folder,
        kWork);
    ASSERT_EQ(child.exitCode, 0u) << child.errors;
    EXPECT_NE(child.errors.find("filterhost: 2 of 2 images written"), std::string::npos)
        << child.errors;
    for (const char* name : {"picture.png", "wide.png"}) {
        const std::string single = std::string("single_") + name;
        ExpectCleanSuccess(RunHost("--set scale=3 --set coarseness=-40", name, single));
        EXPECT_EQ(ReadWholeFile(folder + "\\" + name), ReadWholeFile(WorkFile(single))) << name;
    }
}

// A host that cannot deliver the image: the preview asks for it as the dialog opens
// and gets -108. The dialog stays usable with a black pane and OK ends the run with
// that error; nothing is rendered and no output is written.
TEST_F(EndToEnd, DialogWhoseImageCannotBeHadEndsOutOfMemoryWithoutOutput) {
    DeleteFileA(WorkFile("no_image.png").c_str());
    DeleteFileA(WorkFile("report.txt").c_str());
    const ChildRun child = RunChild(
        "filterhost.exe",
        "--dialog --confirm-dialog 1500 --fail-advance-state --report " +
            WorkFile("report.txt") + " " + kModule + " " + WorkFile("picture.png") + " " +
            WorkFile("no_image.png"),
        kWork);
    const auto report = ReadKeyValueFile(WorkFile("report.txt"));
    EXPECT_EQ(child.exitCode, 2u) << child.errors;
    EXPECT_NE(child.errors.find("the plug-in failed in Start: -108 out of memory"),
              std::string::npos)
        << child.errors;
    ASSERT_FALSE(report.empty()) << "no report: the host did not get to the end";
    EXPECT_EQ(report.at("result"), "-108");
    EXPECT_EQ(report.at("failed_selector"), "Start");
    EXPECT_EQ(report.at("selectors"), "1,2,3");
    EXPECT_EQ(report.at("alerts"), "1") << "the dialog was shown and confirmed";
    EXPECT_EQ(report.at("progress_calls"), "0") << "a render ran without buffers";
    EXPECT_EQ(report.at("live_handles"), "0");
    EXPECT_FALSE(FileExists(WorkFile("no_image.png")));
}

// After Effects renders at half and quarter resolution; the pattern keeps its size
// relative to the picture, so a reduced render is the full render sampled at every
// second (fourth) pixel. Another host keeps the pattern's size in pixels instead.
TEST_F(EndToEnd, AfterEffectsReducedRendersKeepThePatternRelativeToThePicture) {
    const std::string afterEffects = HostCopyNamed("AfterFX.exe");
    ExpectCleanSuccess(RunHostProgram(afterEffects, "--set scale=2", "wide.png", "full.png"));
    const HostImage full = ReadPicture("full.png");
    for (int factor : {2, 4}) {
        const std::string name = "reduced" + std::to_string(factor) + ".png";
        ExpectCleanSuccess(RunHostProgram(
            afterEffects, "--set scale=2 --runs 2 --run-scales 1," + std::to_string(factor),
            "wide.png", name));
        const HostImage reduced = ReadPicture(name);
        ASSERT_EQ(reduced.width, 64 / factor);
        ASSERT_EQ(reduced.height, 48 / factor);
        int differing = 0;
        for (int r = 0; r < reduced.height; ++r)
            for (int c = 0; c < reduced.width; ++c)
                for (int p = 0; p < 3; ++p)
                    differing += GetSample(reduced, r, c, p) !=
                                 GetSample(full, r * factor, c * factor, p);
        EXPECT_EQ(differing, 0) << "factor " << factor;
    }

    ExpectCleanSuccess(
        RunHost("--set scale=2 --runs 2 --run-scales 1,2", "wide.png", "other_half.png"));
    const HostImage otherHalf = ReadPicture("other_half.png");
    int differing = 0;
    for (int r = 0; r < otherHalf.height; ++r)
        for (int c = 0; c < otherHalf.width; ++c)
            differing += GetSample(otherHalf, r, c, 0) != GetSample(full, 2 * r, 2 * c, 0);
    EXPECT_GT(differing, 0) << "only After Effects adapts the sampling";
}

}  // namespace

namespace {

TEST_F(EndToEnd, InfoShowsTheLargestSizeAndSmartFilters) {
    const ChildRun child = RunChild("filterhost.exe", std::string("--info ") + kModule, kWork);
    ASSERT_EQ(child.exitCode, 0u) << child.errors;
    EXPECT_NE(child.output.find("largest:     300000 x 300000 pixels, width x height ('ms32')"),
              std::string::npos)
        << child.output;
    EXPECT_NE(child.output.find("layers:      smart filters ('flly')"), std::string::npos)
        << child.output;
}

// GIMP's bridge repeats the last filter in a new process: the data slot comes back as
// the first process left it, an address of a process that has ended, and the
// parameters in a moveable global block the bridge made from the bytes it read. The
// faithful bridge reads the module's handle with GlobalSize and GlobalLock, which give
// the handle's master block (the data address and the tag: 8 bytes, 16 on x64), not
// the parameters; a bridge that reads the handle's data (as it reads a handle of its
// own suite) keeps the ten bytes of the parameter block.
struct BridgeCase {
    const char* name;
    const char* firstOptions;
    const char* repeatOptions;
    int savedBytes;  // 0: the module's master block
    bool recordedUsed;
};

const BridgeCase kBridgeCases[] = {
    {"FaithfulBridge", "", "", 0, false},
    {"FaithfulBridgeRepeatedWithoutHandleSuite", "", "--no-handle-suite", 0, false},
    {"BridgeKeepingTheParameterBlock", "--bridge-reads-master-pointer 10", "", 10, true},
    {"ParameterBlockRepeatedWithoutHandleSuite", "--bridge-reads-master-pointer 10",
     "--no-handle-suite", 10, true},
};

class GimpBridge : public EndToEnd, public ::testing::WithParamInterface<BridgeCase> {};

TEST_P(GimpBridge, RepeatWithAStaleSlotUsesTheTenBytesWhereTheyAreAndTheDefaultsOtherwise) {
    const BridgeCase& c = GetParam();
    const std::string kept = WorkFile(std::string("bridge_") + c.name + ".txt");
    DeleteFileA(kept.c_str());
    const std::string given =
        "--set coarseness=25 --set scale=3 --set xOffset=-40 "
        "--set antialias=true";
    const int savedBytes = c.savedBytes ? c.savedBytes : (kBuiltFor64Bit ? 16 : 8);

    const HostResult first = RunHost("--like-gimp-bridge " + kept + " " + c.firstOptions + " " +
                                         given,
                                     "picture.png", "bridge_first.png");
    ExpectCleanSuccess(first);
    EXPECT_EQ(first.report.at("bridge_repeat"), "0");
    EXPECT_EQ(first.report.at("bridge_bytes_saved"), std::to_string(savedBytes));

    const HostResult repeat = RunHost("--like-gimp-bridge " + kept + " " + c.repeatOptions,
                                      "picture.png", "bridge_repeat.png");
    ExpectCleanSuccess(repeat);
    EXPECT_EQ(repeat.report.at("bridge_repeat"), "1");
    EXPECT_NE(repeat.report.at("bridge_slot_given"), "0") << "the slot is the first run's";
    EXPECT_EQ(repeat.report.at("bridge_bytes_given"), std::to_string(savedBytes));

    ExpectCleanSuccess(RunHost("", "picture.png", "bridge_defaults.png"));
    const std::vector<uint8_t> firstPixels = ReadPicture("bridge_first.png").pixels;
    const std::vector<uint8_t> defaults = ReadPicture("bridge_defaults.png").pixels;
    ASSERT_NE(firstPixels, defaults);
    EXPECT_EQ(ReadPicture("bridge_repeat.png").pixels, c.recordedUsed ? firstPixels : defaults);
}

INSTANTIATE_TEST_SUITE_P(Cases, GimpBridge, ::testing::ValuesIn(kBridgeCases),
                         [](const ::testing::TestParamInfo<BridgeCase>& param) {
                             return std::string(param.param.name);
                         });

// The dialog on a picture 40,000 pixels wide: it opens on the whole picture through
// the 32-bit coordinates, and OK renders what a silent run renders.
TEST_F(EndToEnd, DialogOnAPictureWiderThan32767EqualsTheSilentRun) {
    WritePicture("big_wide.png", MakePicture(40000, 64, 3));
    DeleteFileA(WorkFile("big_dialog.png").c_str());
    const HostResult dialog = RunHost(
        "--dialog --confirm-dialog 1500 --set scale=3 --set "
        "xOffset=100",
        "big_wide.png", "big_dialog.png");
    ExpectCleanSuccess(dialog);
    EXPECT_EQ(dialog.report.at("selectors"), "1,2,3,4,5");
    EXPECT_EQ(dialog.report.at("coordinates"), "32");
    EXPECT_NE(dialog.report.at("display_pixels_calls"), "0") << "the preview was painted";
    const HostResult silent = RunHost("--set scale=3 --set xOffset=100", "big_wide.png",
                                      "big_silent.png");
    ExpectCleanSuccess(silent);
    EXPECT_EQ(silent.report.at("coordinates"), "32");
    const HostImage fromDialog = ReadPicture("big_dialog.png");
    EXPECT_EQ(fromDialog.width, 40000);
    EXPECT_EQ(fromDialog.pixels, ReadPicture("big_silent.png").pixels);
}

}  // namespace
