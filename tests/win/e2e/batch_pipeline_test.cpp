// A batch over a folder of mixed pictures, read ahead and written behind while the
// module filters one picture after another, gives each picture the output and the
// message a run of its own gives it, in the inputs' order, with and without --force;
// and its report shows pictures on their way at once within the memory it allowed.
#include <windows.h>

#include <gtest/gtest.h>

#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "child_process.h"
#include "descriptor_text.h"
#include "host_picture.h"
#include "module_width.h"
#include "picture_files.h"
#include "picture_io.h"

namespace {

const char kWork[] = "tests\\e2e_batch_work";
const std::string kModule = ModuleFileName();
const char kParameters[] = "--quiet --set coarseness=-20 --set scale=2 --set xOffset=5 ";

std::string WorkFile(const std::string& name) { return std::string(kWork) + "\\" + name; }

uint32_t Sweep(int row, int column, int plane, uint32_t full) {
    return uint32_t((row * 5 + column * 3 + plane * 60) % int(full + 1));
}

struct Input {
    const char* name;  // the extension gives the format
    int width, height, planes;
    bool alpha;
    int bytes;
};

// PNG, TIFF and JPEG in several layouts, a damaged file in the middle.
const Input kInputs[] = {
    {"a_rgb.png", 160, 120, 3, false, 1}, {"b_cmyk.tif", 90, 70, 4, false, 1},
    {"c_rgb.jpg", 120, 80, 3, false, 1},  {"d_grey16.png", 75, 50, 1, false, 2},
    {"e_damaged.png", 0, 0, 0, false, 0}, {"f_rgba16.tif", 64, 96, 3, true, 2},
    {"g_grey.jpg", 100, 40, 1, false, 1}, {"h_grey_alpha.png", 33, 77, 1, true, 1},
    {"i_rgb.tif", 250, 180, 3, false, 1},
};
const size_t kCount = sizeof kInputs / sizeof kInputs[0];

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream stream(text);
    std::string line;
    while (std::getline(stream, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(line);
    }
    return lines;
}

// A batch line without its time, which no two runs share.
std::string Untimed(const std::string& line) {
    return std::regex_replace(line, std::regex("[0-9]+\\.[0-9][0-9] s, "), "");
}

void EmptyFolder(const std::string& folder) {
    CreateDirectoryA(folder.c_str(), nullptr);
    for (const std::string& name : FolderNames(folder))
        DeleteFileA((folder + "\\" + name).c_str());
}

struct Single {
    std::string head;    // "filterhost: [i/N] IN: "
    std::string line;    // what the batch's line is to say, untimed
    std::string output;  // the output's bytes, empty when it fails
};

class BatchPipeline : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        CreateDirectoryA(kWork, nullptr);
        CreateDirectoryA(WorkFile("in").c_str(), nullptr);
        for (const Input& input : kInputs) {
            const std::string path = WorkFile("in\\" + std::string(input.name));
            if (input.width == 0) {
                FILE* file = fopen(path.c_str(), "wb");
                ASSERT_NE(file, nullptr);
                fputs("\x89PNG\r\n\x1a\n not a picture after all", file);
                fclose(file);
                continue;
            }
            const HostImage picture = HostPictureOf(input.width, input.height, input.planes,
                                                    input.alpha, input.bytes, Sweep);
            std::string error;
            ASSERT_TRUE(WritePictureTo(path, path, picture, PictureMetadata(), 90, &error))
                << error;
        }
    }

    // Each picture through a run of its own: the line a batch gives it, and its output.
    static std::vector<Single> SingleRuns() {
        std::vector<Single> singles;
        const std::string folder = WorkFile("single");
        EmptyFolder(folder);
        for (size_t i = 0; i < kCount; ++i) {
            const Input& input = kInputs[i];
            const std::string in = WorkFile("in\\" + std::string(input.name));
            const std::string out = folder + "\\" + input.name;
            const ChildRun run = RunChild("filterhost.exe",
                                          kParameters + kModule + " " + in + " " + out, kWork);
            Single single;
            const std::string& head = single.head = "filterhost: [" + std::to_string(i + 1) +
                                                    "/" + std::to_string(kCount) + "] " + in +
                                                    ": ";
            if (run.exitCode == 0) {
                single.output = ReadWholeFile(out);
                single.line = head + std::to_string(input.width) + "x" +
                              std::to_string(input.height) + ", written " + WorkFile("batch") +
                              "\\" + input.name;
            } else {
                const std::vector<std::string> said = Lines(run.errors);
                EXPECT_EQ(said.size(), 1u) << run.errors;
                const std::string prefix = "filterhost: ";
                single.line = head +
                              "failed: " + (said.empty() ? "" : said[0].substr(prefix.size()));
            }
            singles.push_back(single);
        }
        return singles;
    }
};

ChildRun RunBatch(const std::string& options) {
    std::string inputs;
    for (const Input& input : kInputs)
        inputs += " " + WorkFile("in\\" + std::string(input.name));
    DeleteFileA(WorkFile("report.txt").c_str());
    return RunChild("filterhost.exe",
                    kParameters + options + " --report " + WorkFile("report.txt") + " " +
                        kModule + inputs + " --out-dir " + WorkFile("batch"),
                    kWork);
}

TEST_F(BatchPipeline, EachPictureAsItsOwnRunWithAndWithoutForce) {
    const std::vector<Single> singles = SingleRuns();
    ASSERT_EQ(singles.size(), kCount);
    ASSERT_TRUE(singles[4].output.empty()) << "the damaged picture was read";
    const std::string folder = WorkFile("batch");
    EmptyFolder(folder);

    struct Pass {
        const char* name;
        const char* options;
        bool written;  // the good pictures are written (otherwise their outputs exist)
    };
    const Pass passes[] = {
        {"into an empty folder", "", true},
        {"again, without --force", "", false},
        {"again, with --force", "--force", true},
    };
    for (const Pass& pass : passes) {
        SCOPED_TRACE(pass.name);
        if (!pass.written)  // what an earlier batch wrote stays as it is
            for (size_t i = 0; i < kCount; ++i)
                if (!singles[i].output.empty())
                    WriteTextFile(folder + "\\" + kInputs[i].name, "earlier");
        const ChildRun run = RunBatch(pass.options);
        EXPECT_EQ(run.exitCode, 1u) << run.errors;
        const std::vector<std::string> lines = Lines(run.errors);
        ASSERT_EQ(lines.size(), kCount + 1) << run.errors;
        size_t written = 0;
        for (size_t i = 0; i < kCount; ++i) {
            const std::string name = kInputs[i].name;
            const bool good = !singles[i].output.empty();
            const std::string expected = good && !pass.written
                                             ? singles[i].head + "failed: " + folder + "\\" +
                                                   name + " exists (--force replaces it)"
                                             : singles[i].line;
            EXPECT_EQ(Untimed(lines[i]), expected) << run.errors;
            if (good && pass.written) {
                EXPECT_TRUE(ReadWholeFile(folder + "\\" + name) == singles[i].output)
                    << name << " is not what a run of its own writes";
                ++written;
            }
            if (good && !pass.written) {
                EXPECT_EQ(ReadWholeFile(folder + "\\" + name), "earlier");
            }
        }
        EXPECT_EQ(lines.back(), "filterhost: " + std::to_string(written) + " of " +
                                    std::to_string(kCount) + " images written");
        EXPECT_EQ(FolderNames(folder).size(), kCount - 1) << "a temporary or stray file is left";
        const auto report = ReadKeyValueFile(WorkFile("report.txt"));
        ASSERT_FALSE(report.empty()) << run.errors;
        EXPECT_EQ(report.at("images"), std::to_string(kCount));
        EXPECT_EQ(report.at("written"), std::to_string(written));
        EXPECT_LE(std::stoull(report.at("peak_memory_kb")),
                  std::stoull(report.at("memory_budget_kb")));
        if (pass.written) {
            EXPECT_GE(std::stoi(report.at("pictures_most_at_once")), 2)
                << "no picture was read ahead or written behind another";
        }
    }
}

}  // namespace
