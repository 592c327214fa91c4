// kestrane's files: written beside their destinations and moved into place all or
// none; a destination to keep is not replaced even when it appears late; what a killed
// run left is cleared by the next run of that output, unless its process still runs.
#include <gtest/gtest.h>

#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

#include "batch_outputs.h"
#include "descriptor_text.h"
#include "staged_outputs.h"

namespace {

class StagedOutputsTest : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/kestrane-staged-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        folder = pattern;
    }
    void TearDown() override {
        const std::string command = "rm -rf '" + folder + "'";
        EXPECT_EQ(system(command.c_str()), 0);
    }
    std::string In(const std::string& name) const { return folder + "/" + name; }
    std::string Text(const std::string& name) const {
        std::string text;
        return ReadTextFile(In(name), &text) ? text : std::string("(missing)");
    }
    std::string folder;
};

TEST_F(StagedOutputsTest, NothingIsInPlaceBeforeTheCommitAndEverythingAfter) {
    ASSERT_TRUE(WriteTextFile(In("b.txt"), "old"));
    StagedOutputs outputs;
    std::string error;
    ASSERT_TRUE(StageText(&outputs, In("a.txt"), "one", &error)) << error;
    ASSERT_TRUE(StageText(&outputs, In("b.txt"), "two", &error)) << error;
    EXPECT_EQ(Text("a.txt"), "(missing)");
    EXPECT_EQ(Text("b.txt"), "old");
    ASSERT_TRUE(CommitOutputs(&outputs, &error)) << error;
    EXPECT_EQ(Text("a.txt"), "one");
    EXPECT_EQ(Text("b.txt"), "two");
    EXPECT_EQ(Text(std::string("b.txt.kestrane-partial-") + std::to_string(getpid())),
              "(missing)");
}

TEST_F(StagedOutputsTest, ADiscardLeavesTheDestinationsAndNoTemporary) {
    ASSERT_TRUE(WriteTextFile(In("a.txt"), "old"));
    StagedOutputs outputs;
    std::string error;
    ASSERT_TRUE(StageText(&outputs, In("a.txt"), "new", &error)) << error;
    DiscardOutputs(&outputs);
    EXPECT_EQ(Text("a.txt"), "old");
    EXPECT_EQ(system(("test -z \"$(ls '" + folder + "' | grep partial)\"").c_str()), 0);
}

TEST_F(StagedOutputsTest, AFileToKeepThatCameMeanwhileStays) {
    StagedOutputs outputs;
    outputs.keepExisting = true;
    std::string error;
    ASSERT_TRUE(StageText(&outputs, In("a.txt"), "filtered", &error)) << error;
    ASSERT_TRUE(WriteTextFile(In("a.txt"), "the user's"));
    EXPECT_FALSE(CommitOutputs(&outputs, &error));
    EXPECT_EQ(error, In("a.txt") + " exists (--force replaces it)");
    EXPECT_EQ(Text("a.txt"), "the user's");
    EXPECT_EQ(Text("a.txt.kestrane-partial-" + std::to_string(getpid())), "(missing)");
}

TEST_F(StagedOutputsTest, AKilledRunsTemporaryGoesAndARunningOnesStays) {
    const pid_t child = fork();
    if (child == 0) _exit(0);
    ASSERT_GT(child, 0);
    waitpid(child, nullptr, 0);  // a process that is gone
    const std::string dead = TemporaryOf(In("a.txt"), long(child));
    const std::string alive = TemporaryOf(In("a.txt"), long(getppid()));
    ASSERT_TRUE(WriteTextFile(dead, "half"));
    ASSERT_TRUE(WriteTextFile(alive, "half"));
    StagedOutputs outputs;
    std::string error;
    ASSERT_TRUE(StageText(&outputs, In("a.txt"), "whole", &error)) << error;
    ASSERT_TRUE(CommitOutputs(&outputs, &error)) << error;
    struct stat facts;
    EXPECT_NE(stat(dead.c_str(), &facts), 0) << "the dead run's temporary is still there";
    EXPECT_EQ(stat(alive.c_str(), &facts), 0) << "a running process's temporary was removed";
    EXPECT_EQ(TemporaryOwnerOf(In("a.txt"), alive), long(getppid()));
    EXPECT_EQ(TemporaryOwnerOf(In("a.txt"), In("a.txt.kestrane-partial-12x")), -1);
    EXPECT_EQ(TemporaryOwnerOf(In("b.txt"), alive), -1);
}

TEST_F(StagedOutputsTest, AnUnwritableDestinationNamesItselfNotTheTemporary) {
    StagedOutputs outputs;
    std::string error;
    EXPECT_FALSE(StageText(&outputs, In("no/such/a.txt"), "x", &error));
    EXPECT_EQ(error.rfind("cannot write " + In("no/such/a.txt") + ": ", 0), 0u) << error;
    EXPECT_EQ(error.find("partial"), std::string::npos) << error;
}

TEST(BatchOutputs, EachInputKeepsItsNameAndFormatInTheFolder) {
    EXPECT_EQ(OutputPathInFolder("out", "photos/a.PNG"), "out/a.png");
    EXPECT_EQ(OutputPathInFolder("out/", "b.Tiff"), "out/b.tiff");
    EXPECT_EQ(OutputPathInFolder("out", "c.jpg", ".tif"), "out/c.tif");
    EXPECT_EQ(OutputPathInFolder("out", "no_extension"), "out/no_extension.png");
    // The content names the format, as in filterhost: a JPEG named .png stays a JPEG.
    EXPECT_EQ(OutputPathInFolder("out", "a.png", "", formatJpeg), "out/a.jpg");
    EXPECT_EQ(OutputPathInFolder("out", "b.TIFF", "", formatTiff), "out/b.tiff");
    // A backslash is part of a name here, not a folder.
    EXPECT_EQ(OutputPathInFolder("o", "x/a\\b.png"), "o/a\\b.png");
    const std::vector<std::string> outputs = {"o/a.png", "o/A.png", "o/a.png"};
    EXPECT_EQ(EarlierSameOutputName(outputs, 1), -1) << "names of another case are other files";
    EXPECT_EQ(EarlierSameOutputName(outputs, 2), 0);
}

}  // namespace
