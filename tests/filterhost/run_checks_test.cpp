// The checks before a run and the words of its failures, natively on real folders:
// each says what is wrong with the path as the user gave it.
#include <gtest/gtest.h>

#include <stdio.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "descriptor_text.h"
#include "module_width.h"
#include "path_checks.h"
#include "run_steps.h"

namespace {

// A folder of its own for each test, removed with what the test put in it.
struct ScratchFolder {
    ScratchFolder() {
        char name[] = "/tmp/filterhost_checks_XXXXXX";
        path = mkdtemp(name) ? name : "";
    }
    ~ScratchFolder() {
        for (const std::string& file : files) {
            chmod(file.c_str(), 0600);
            remove(file.c_str());
        }
        for (auto folder = folders.rbegin(); folder != folders.rend(); ++folder)
            rmdir(folder->c_str());
        rmdir(path.c_str());
    }
    std::string File(const std::string& name, const std::string& text = "x") {
        const std::string file = path + "/" + name;
        WriteTextFile(file, text);
        files.push_back(file);
        return file;
    }
    std::string Folder(const std::string& name) {
        const std::string folder = path + "/" + name;
        mkdir(folder.c_str(), 0700);
        folders.push_back(folder);
        return folder;
    }
    std::string path;
    std::vector<std::string> files;
    std::vector<std::string> folders;
};

TEST(PathChecks, TheFolderOfAPathIsWhatComesBeforeItsLastSeparator) {
    const struct {
        const char* path;
        const char* folder;
    } cases[] = {{"out.png", ""},       {"out\\b\\c.png", "out\\b"}, {"out/c.png", "out"},
                 {"C:\\out.png", "C:"}, {"\\out.png", "\\"},         {"/tmp/x/", "/tmp/x"}};
    for (const auto& c : cases) EXPECT_EQ(FolderOfPath(c.path), c.folder) << c.path;
}

TEST(PathChecks, AFolderIsNoPicture) {
    ScratchFolder scratch;
    const std::string folder = scratch.Folder("pictures");
    std::string error;
    EXPECT_FALSE(CheckPictureToRead(folder, &error));
    EXPECT_EQ(error, folder + " is a folder, not a picture");
    EXPECT_TRUE(CheckPictureToRead(scratch.File("a.png"), &error));
    EXPECT_TRUE(CheckPictureToRead(scratch.path + "/missing.png", &error))
        << "a missing picture is the reader's to report";
}

// Every way a destination can be impossible, each named as such; and a good one is
// taken without leaving anything behind.
TEST(PathChecks, ADestinationThatCannotBeWrittenSaysWhy) {
    ScratchFolder scratch;
    const std::string folder = scratch.Folder("out");
    const std::string readOnly = scratch.File("locked.png");
    chmod(readOnly.c_str(), 0444);
    const std::string plainFile = scratch.File("plain");
    const struct {
        std::string path;
        std::string error;
    } cases[] = {
        {folder, "cannot write " + folder + ": it is a folder"},
        {readOnly, "cannot write " + readOnly + ": it is read-only"},
        {scratch.path + "/none/out.png", "cannot write " + scratch.path +
                                             "/none/out.png: the folder " + scratch.path +
                                             "/none does not exist"},
        {plainFile + "/out.png",
         "cannot write " + plainFile + "/out.png: " + plainFile + " is a file, not a folder"},
        {folder + "/new.png", ""},
    };
    for (const auto& c : cases) {
        std::string error;
        EXPECT_EQ(CheckFileToWrite(c.path, &error), c.error.empty()) << c.path;
        EXPECT_EQ(error, c.error);
    }
    EXPECT_EQ(rmdir(folder.c_str()), 0) << "the probe stays behind in " << folder;
    mkdir(folder.c_str(), 0700);
}

// A run's checks go through every destination, and the output must not be the input.
TEST(PathChecks, EveryDestinationOfARunIsChecked) {
    ScratchFolder scratch;
    HostOptions options;
    options.inputPath = scratch.File("in.png");
    options.outputPath = scratch.path + "/out.png";
    std::string error;
    EXPECT_TRUE(CheckRunFiles(options, &error)) << error;
    options.reportPath = scratch.path + "/gone/report.txt";
    EXPECT_FALSE(CheckRunFiles(options, &error));
    EXPECT_EQ(error, "cannot write " + options.reportPath + ": the folder " + scratch.path +
                         "/gone does not exist");
    options.reportPath.clear();
    options.outputPath = options.inputPath;
    EXPECT_FALSE(CheckRunFiles(options, &error));
    EXPECT_EQ(error, "the output must not be the input file " + options.inputPath);
}

TEST(RunInputs, AFolderGivenAsThePictureOrTheMaskIsNamed) {
    ScratchFolder scratch;
    const std::string folder = scratch.Folder("in");
    HostOptions options;
    options.inputPath = folder;
    RunInputs inputs;
    std::string error;
    EXPECT_FALSE(ReadRunImages(options, &inputs, &error));
    EXPECT_EQ(error, folder + " is a folder, not a picture");

    HostImage picture;
    picture.width = 2;
    picture.height = 2;
    picture.colourPlanes = 1;
    picture.pixels.assign(4, 9);
    options.inputPath = scratch.path + "/picture.png";
    ASSERT_TRUE(WritePng(options.inputPath, picture, &error)) << error;
    scratch.files.push_back(options.inputPath);
    options.maskPath = folder;
    EXPECT_FALSE(ReadRunImages(options, &inputs, &error));
    EXPECT_EQ(error, folder + " is a folder, not a picture");
}

// A replay file takes the names --set takes; an unknown key is named with the file
// and the line, and so is a named key of the wrong type.
TEST(RunInputs, AReplayFileTakesReadableNamesAndNamesAnUnknownKey) {
    ScratchFolder scratch;
    HostOptions options;
    options.replayPath = scratch.File("good.txt",
                                      "scale long 4\nantialias bool true\nCoar long 9\n");
    std::vector<DescriptorEntry> entries;
    std::string error;
    ASSERT_TRUE(LoadDescriptor(options, &entries, &error)) << error;
    EXPECT_EQ(FormatDescriptorText(entries), "Scl  long 4\nAnti bool true\nCoar long 9\n");

    const struct {
        const char* text;
        const char* error;
    } bad[] = {
        {"Coar long 1\ncoarse long 3\n",
         ": descriptor line 2: unknown key \"coarse\" (use coarseness, scale, xOffset, "
         "yOffset, antialias or a four-character key)"},
        {"scale bool true\n", ": descriptor line 1: scale takes an integer: \"scale long N\""},
        {"antialias long 1\n",
         ": descriptor line 1: antialias takes true or false: \"antialias bool true|false\""},
    };
    for (const auto& c : bad) {
        options.replayPath = scratch.File("bad.txt", c.text);
        entries.clear();
        EXPECT_FALSE(LoadDescriptor(options, &entries, &error)) << c.text;
        EXPECT_EQ(error, options.replayPath + c.error);
    }
}

// A cancel is the user's, and says so; any other result names the call and the code.
TEST(PluginFailure, ACancelSaysCancelledAndOtherResultsNameTheCall) {
    const struct {
        int16_t result;
        const char* selector;
        const char* message;
    } cases[] = {
        {userCanceledErr, "Start", "cancelled; no output written"},
        {userCanceledErr, "Continue", "cancelled; no output written"},
        {userCanceledErr, "Parameters", "cancelled; no output written"},
        {memFullErr, "Start",
         "the plug-in failed in Start: -108 out of memory; no output written"},
        {filterBadParameters, "",
         "the plug-in failed: -30100 bad parameters; no output written"},
        {-9, "Finish", "the plug-in failed in Finish: -9; no output written"},
    };
    for (const auto& c : cases) {
        RunOutcome outcome;
        outcome.result = c.result;
        outcome.failedSelector = c.selector;
        EXPECT_EQ(PluginFailure(outcome), c.message) << c.result << " " << c.selector;
    }
}

// The first bytes of a Windows module: "MZ", the PE signature's offset at 0x3C, and
// the machine right after the signature.
std::vector<uint8_t> ModuleHeader(uint16_t machine) {
    std::vector<uint8_t> bytes(0x100, 0);
    bytes[0] = 'M';
    bytes[1] = 'Z';
    bytes[0x3C] = 0x80;
    memcpy(bytes.data() + 0x80, "PE\0\0", 4);
    bytes[0x84] = uint8_t(machine);
    bytes[0x85] = uint8_t(machine >> 8);
    return bytes;
}

TEST(ModuleRefusal, AFileThatIsNoPluginForThisHostSaysWhat) {
    const std::vector<uint8_t> text = {'h', 'e', 'l', 'l', 'o'};
    const std::vector<uint8_t> arm64 = ModuleHeader(0xAA64);
    const std::vector<uint8_t> own = ModuleHeader(sizeof(void*) == 8 ? 0x8664 : 0x014C);
    const std::vector<uint8_t> other = ModuleHeader(sizeof(void*) == 8 ? 0x014C : 0x8664);
    const struct {
        const std::vector<uint8_t>* bytes;
        std::string message;
    } cases[] = {
        {&text, "x.8bf is not a plug-in (not a Windows DLL)"},
        {&arm64, "x.8bf is not a plug-in for this host (a Windows DLL for another processor)"},
        {&own, ""},
        {&other, OtherWidthMessage("x.8bf", sizeof(void*) == 8 ? ModuleWidth::bits32
                                                               : ModuleWidth::bits64)},
    };
    for (const auto& c : cases) {
        const ModuleWidth width = ModuleWidthOfBytes(c.bytes->data(), c.bytes->size());
        EXPECT_EQ(ModuleRefusal("x.8bf", width), c.message);
    }
    EXPECT_NE(cases[3].message, "");
}

}  // namespace

// A write that fails names what the user asked for, not the temporary the bytes went to,
// and a full disk says so.
TEST(PathChecks, AFailedWriteNamesItsDestinationAndAFullDisk) {
    EXPECT_EQ(CannotWriteMessage("out\\a.png", true, "Windows error 112"),
              "cannot write out\\a.png: the disk is full");
    EXPECT_EQ(CannotWriteMessage("out\\a.png", false, "Windows error 5"),
              "cannot write out\\a.png: Windows error 5");
    EXPECT_EQ(CannotWriteMessage("a.png", false, ""), "cannot write a.png");
}

// Temporaries are plainly no outputs and tell their process, so that the next run of a
// destination can remove one a killed run left; names of anything else are no
// temporaries of that destination.
TEST(PathChecks, ATemporaryTellsItsDestinationAndProcess) {
    const std::string name = TemporaryName("out\\a.png", 372);
    EXPECT_EQ(name, "out\\a.png.filterhost-partial-372");
    EXPECT_EQ(TemporaryOwner("out\\a.png", name), 372);
    const struct {
        const char* name;
    } others[] = {{"out\\a.png"},
                  {"out\\a.png.filterhost-partial-"},
                  {"out\\a.png.filterhost-partial-12x"},
                  {"out\\a.png.filterhost-372-probe"},
                  {"out\\ab.png.filterhost-partial-372"},
                  {"out\\a.png.filterhost-partial-1234567890"}};
    for (const auto& other : others)
        EXPECT_EQ(TemporaryOwner("out\\a.png", other.name), -1) << other.name;
}
