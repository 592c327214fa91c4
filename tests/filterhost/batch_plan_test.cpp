// The batch's output names and its per-image lines.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "batch_plan.h"

namespace {

struct NameCase {
    const char* folder;
    const char* input;
    PictureFormat content;  // what the input's first bytes show
    const char* output;
};

const NameCase kNameCases[] = {
    {"out", "photo.png", formatPng, "out\\photo.png"},
    {"out\\", "C:\\pictures\\photo.png", formatPng, "out\\photo.png"},
    {"D:/out/", "pictures/holiday.2024.PNG", formatPng, "D:/out/holiday.2024.png"},
    {"out", "Z:\\a\\no_extension", formatUnknown, "out\\no_extension.png"},
    {"out", "C:.hidden", formatUnknown, "out\\.hidden.png"},
    {"C:", "frame.png", formatPng, "C:frame.png"},
    // joined with the separator the folder is written with
    {"out/filtered", "in\\a.png", formatPng, "out/filtered/a.png"},
    // the content's format, whatever the name says
    {"out", "photo.dat", formatJpeg, "out\\photo.jpg"},
    {"out", "scan.png", formatTiff, "out\\scan.tif"},
    {"out", "scan.TIF", formatTiff, "out\\scan.tif"},
    {"out", "photo.jpeg", formatJpeg, "out\\photo.jpeg"},
    {"out", "scan.tiff", formatUnknown, "out\\scan.tiff"},
};

TEST(BatchPlan, OutputTakesTheInputsNameInTheFolderAndItsContentsFormat) {
    for (const NameCase& c : kNameCases)
        EXPECT_EQ(BatchOutputPath(c.folder, c.input, "", c.content), c.output)
            << c.folder << " " << c.input;
    EXPECT_EQ(BatchOutputPath("out", "scan.png", ".jpg", formatTiff), "out\\scan.jpg")
        << "--out-format wins";
}

TEST(BatchPlan, SameOutputNamesAreFoundWhateverTheirCase) {
    const std::vector<std::string> outputs = {"o\\a.png", "o\\b.png", "o\\A.PNG", "o\\c.png",
                                              "o\\B.png"};
    const int expected[] = {-1, -1, 0, -1, 1};
    for (size_t i = 0; i < outputs.size(); ++i)
        EXPECT_EQ(EarlierSameOutput(outputs, i), expected[i]) << i;
}

TEST(BatchPlan, ImageLinesTellNameSizeTimeAndResult) {
    BatchImageResult written;
    written.input = "in\\a.png";
    written.width = 640;
    written.height = 480;
    written.seconds = 0.414;
    written.written = true;
    written.detail = "out\\a.png";
    EXPECT_EQ(BatchImageLine(1, 3, written),
              "filterhost: [2/3] in\\a.png: 640x480, 0.41 s, written out\\a.png");
    BatchImageResult failed;
    failed.input = "in\\b.png";
    failed.seconds = 0.004;
    failed.detail = "in\\b.png is a corrupt PNG image (no IHDR)";
    EXPECT_EQ(BatchImageLine(2, 3, failed),
              "filterhost: [3/3] in\\b.png: 0.00 s, failed: in\\b.png is a corrupt PNG image "
              "(no IHDR)");
    EXPECT_EQ(BatchSummaryLine(2, 3), "filterhost: 2 of 3 images written");
    EXPECT_EQ(BatchSummaryLine(1, 1), "filterhost: 1 of 1 image written");
    EXPECT_EQ(BatchInterruptedLine(28, 99, 28),
              "filterhost: interrupted after 28 of 99 images; 28 written");
    EXPECT_EQ(BatchInterruptedLine(0, 1, 0),
              "filterhost: interrupted after 0 of 1 image; 0 written");
}

}  // namespace
