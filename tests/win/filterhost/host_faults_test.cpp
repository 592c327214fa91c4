// filterhost.exe when things go wrong around the plug-in: a plug-in that crashes (in
// its own code or in a library it calls), alone and in a batch, and other programs
// that take or hold an output's name while a run writes it.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <thread>
#include <vector>

#include "child_process.h"
#include "picture.h"
#include "picture_files.h"

namespace {

const char kWork[] = "tests\\host_faults_work";
const char kInvert[] = "tests\\invert_test.8bf";

std::string WorkFile(const std::string& name) { return std::string(kWork) + "\\" + name; }

ChildRun RunHost(const std::string& arguments) {
    return RunChild("filterhost.exe", "--quiet " + arguments, kWork);
}

uint32_t Scattered(int row, int column, int plane, uint32_t full) {
    return (uint32_t(row * 31 + column * 7 + plane * 59) * 613u) % (full + 1);
}

void WritePicture(const std::string& name, int width) {
    WritePictureFile(WorkFile(name), PictureFromFormula(width, 4, 3, 1, Scattered));
}

// The names in a folder, sorted, without the capture files of the runs.
std::vector<std::string> FilesIn(const std::string& folder) {
    std::vector<std::string> names;
    WIN32_FIND_DATAA found;
    HANDLE search = FindFirstFileA((folder + "\\*").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) return names;
    do {
        if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
            names.push_back(found.cFileName);
    } while (FindNextFileA(search, &found));
    FindClose(search);
    std::sort(names.begin(), names.end());
    return names;
}

void EmptyFolder(const std::string& folder) {
    CreateDirectoryA(folder.c_str(), nullptr);
    for (const std::string& name : FilesIn(folder)) DeleteFileA((folder + "\\" + name).c_str());
}

bool Contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

class HostFaultsTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        CreateDirectoryA(kWork, nullptr);
        WritePicture("a.png", 6);
        WritePicture("b.png", 5);
        WritePicture("c.png", 6);
    }
};

// Each planted fault ends the run with the message, the plug-in's exit code and no
// output; a crash in the plug-in's own code names its module, one in a library the
// library's. The run must end by itself (RunChild waits two minutes at most): with
// Wine's debugger on, a crash waits for it.
TEST_F(HostFaultsTest, ACrashIsReportedAndNothingIsWritten) {
    struct Case {
        const char* settings;
        const char* message;
        const char* place;
    };
    const Case cases[] = {
        {"--set mode=5 --set crss=3",
         "the plug-in crashed in selector 3 (Start): exception C0000005 (access violation) at "
         "0x",
         " in invert_test.8bf+0x"},
        {"--set mode=5", "the plug-in crashed in selector 4 (Continue): exception C0000005",
         " in invert_test.8bf+0x"},
        {"--set mode=5 --set crss=5", "the plug-in crashed in selector 5 (Finish): exception",
         " in invert_test.8bf+0x"},
        {"--set mode=6", "the plug-in crashed in selector 4 (Continue): exception C0000005",
         " in msvcrt.dll+0x"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.settings);
        const std::string out = WorkFile("crashed.png");
        DeleteFileA(out.c_str());
        const ChildRun run = RunHost(std::string(c.settings) + " --report " +
                                     WorkFile("crash_report.txt") + " " + kInvert + " " +
                                     WorkFile("a.png") + " " + out);
        EXPECT_EQ(run.exitCode, 2u) << run.errors;
        EXPECT_TRUE(Contains(run.errors, std::string("filterhost: ") + c.message)) << run.errors;
        EXPECT_TRUE(Contains(run.errors, c.place)) << run.errors;
        EXPECT_TRUE(Contains(run.errors, "; no output written")) << run.errors;
        EXPECT_FALSE(FileExists(out));
        // The report still tells what happened.
        EXPECT_TRUE(Contains(ReadWholeFile(WorkFile("crash_report.txt")), c.message));
    }
}

// A crash in the plug-in's own code fails that picture alone: the plug-in is loaded
// again, and the next picture is filtered as if nothing had happened. One in a library
// leaves nothing to trust: the batch stops there.
TEST_F(HostFaultsTest, ABatchGoesOnAfterACrashOnlyWithACleanReload) {
    const std::string folder = WorkFile("batch_crash");
    const std::string inputs = WorkFile("a.png") + " " + WorkFile("b.png") + " " +
                               WorkFile("c.png") + " --out-dir " + folder;
    EmptyFolder(folder);
    ChildRun run = RunHost("--set mode=5 --set crsw=5 " + std::string(kInvert) + " " + inputs);
    EXPECT_EQ(run.exitCode, 2u) << run.errors;
    EXPECT_TRUE(Contains(run.errors, "[2/3] " + WorkFile("b.png") + ": 5x4, ")) << run.errors;
    EXPECT_TRUE(Contains(run.errors, "failed: the plug-in crashed in selector 4 (Continue)"))
        << run.errors;
    EXPECT_TRUE(Contains(run.errors, "filterhost: 2 of 3 images written")) << run.errors;
    EXPECT_EQ(FilesIn(folder), (std::vector<std::string>{"a.png", "c.png"}));
    // The picture after the crash is the one a run of its own gives.
    const ChildRun single = RunHost("--set mode=5 --set crsw=5 " + std::string(kInvert) + " " +
                                    WorkFile("c.png") + " " + WorkFile("c_single.png"));
    ASSERT_EQ(single.exitCode, 0u) << single.errors;
    EXPECT_EQ(ReadWholeFile(folder + "\\c.png"), ReadWholeFile(WorkFile("c_single.png")));

    EmptyFolder(folder);
    run = RunHost("--set mode=6 " + std::string(kInvert) + " " + inputs);
    EXPECT_EQ(run.exitCode, 2u) << run.errors;
    EXPECT_TRUE(Contains(run.errors, "[1/3] ")) << run.errors;
    EXPECT_TRUE(Contains(run.errors, "[2/3] " + WorkFile("b.png") +
                                         ": 0.00 s, failed: not filtered: the batch stopped"))
        << run.errors;
    EXPECT_TRUE(Contains(run.errors,
                         "filterhost: the plug-in cannot be used again after its "
                         "crash: it crashed outside its own code (in msvcrt.dll+0x"))
        << run.errors;
    EXPECT_TRUE(Contains(run.errors, "; the batch stops")) << run.errors;
    EXPECT_EQ(FilesIn(folder), std::vector<std::string>{});
}

// Another program creates an output's name after the batch found it free: without
// --force the batch keeps that file, says so, and goes on. The test filter creates the
// file at Start, as such a program would.
TEST_F(HostFaultsTest, ABatchKeepsAnOutputThatAppearedMeanwhile) {
    const std::string folder = WorkFile("batch_appears");
    EmptyFolder(folder);
    SetEnvironmentVariableA("INVERT_TEST_APPEARS", (folder + "\\b.png").c_str());
    const std::string inputs = WorkFile("a.png") + " " + WorkFile("b.png") + " --out-dir " +
                               folder;
    const std::string settings = "--set mode=7 --set crsw=5 ";
    ChildRun run = RunHost(settings + kInvert + " " + inputs);
    EXPECT_EQ(run.exitCode, 1u) << run.errors;
    EXPECT_TRUE(Contains(run.errors, "failed: " + folder +
                                         "\\b.png appeared while the run was under way; it is "
                                         "kept and nothing is written there (--force replaces "
                                         "it)"))
        << run.errors;
    EXPECT_TRUE(Contains(run.errors, "filterhost: 1 of 2 images written")) << run.errors;
    EXPECT_EQ(ReadWholeFile(folder + "\\b.png"), "appeared");
    EXPECT_EQ(FilesIn(folder), (std::vector<std::string>{"a.png", "b.png"}));
    // With --force the batch replaces it.
    DeleteFileA((folder + "\\a.png").c_str());
    DeleteFileA((folder + "\\b.png").c_str());
    run = RunHost("--force " + settings + kInvert + " " + inputs);
    SetEnvironmentVariableA("INVERT_TEST_APPEARS", nullptr);
    EXPECT_EQ(run.exitCode, 0u) << run.errors;
    EXPECT_NE(ReadWholeFile(folder + "\\b.png"), "appeared");
}

// Runs started together onto one output all succeed, and the file ends whole: one
// that finds the name held by another's move waits its turn.
TEST_F(HostFaultsTest, ConcurrentRunsOntoOnePathAllSucceed) {
    const std::string out = WorkFile("shared.png");
    DeleteFileA(out.c_str());
    const ChildRun alone = RunHost(std::string(kInvert) + " " + WorkFile("a.png") + " " +
                                   WorkFile("shared_alone.png"));
    ASSERT_EQ(alone.exitCode, 0u) << alone.errors;
    const int kRuns = 8;
    std::vector<ChildRun> runs(kRuns);
    std::vector<std::thread> threads;
    for (int i = 0; i < kRuns; ++i) {
        // Each run's captured streams in a folder of its own: the names do not collide.
        const std::string captures = WorkFile("capture" + std::to_string(i));
        CreateDirectoryA(captures.c_str(), nullptr);
        threads.emplace_back([&runs, i, captures, out] {
            runs[size_t(i)] = RunChild("filterhost.exe",
                                       "--quiet " + std::string(kInvert) + " " +
                                           WorkFile("a.png") + " " + out,
                                       captures);
        });
    }
    for (std::thread& t : threads) t.join();
    for (const ChildRun& run : runs) EXPECT_EQ(run.exitCode, 0u) << run.errors;
    EXPECT_EQ(ReadWholeFile(out), ReadWholeFile(WorkFile("shared_alone.png")));
}

}  // namespace
