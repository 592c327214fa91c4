// The zoomed-out pane: shared across the workspace's helpers it equals the pane that
// the calling thread averages alone, for odd sizes and every level below 100 %, and
// with a mask, 16-bit samples or a transparency plane each pane pixel is the box mean
// of what those image pixels show at 100 %.
#include <gtest/gtest.h>

#include <vector>

#include "engine/tone_workspace.h"
#include "preview_fixture.h"
#include "ui/preview_build.h"
#include "ui/preview_geometry.h"
#include "ui/zoom_steps.h"

namespace {

constexpr int kRows = 299;
constexpr int kColumns = 401;
constexpr int kPaneW = 97;
constexpr int kPaneH = 61;

struct Kind {
    const char* name;
    int bps;
    bool mask;
    bool autoMask;
    bool transparency;
};

const Kind kKinds[] = {
    {"8-bit", 1, false, false, false},
    {"16-bit", 2, false, false, false},
    {"8-bit, mask, autoMask", 1, true, true, false},
    {"8-bit, mask", 1, true, false, false},
    {"16-bit, mask", 2, true, false, false},
    {"8-bit, transparency", 1, false, false, true},
    {"16-bit, mask, transparency", 2, true, false, true},
};

uint8_t Scrambled(size_t i, uint32_t salt) { return uint8_t(((i + salt) * 2654435761u) >> 24); }

// The mean of count bytes that add up to sum, rounded to nearest with halves up; an
// empty box shows 0.
uint8_t ExpectedMean(uint32_t sum, uint32_t count) {
    return count == 0 ? 0 : uint8_t(double(sum) / count + 0.5);
}

TEST(BoxMean, RoundsTheMeanToNearestWithHalvesUp) {
    const struct {
        uint32_t sum, count;
        uint8_t mean;
    } cases[] = {{0, 0, 0},         {7, 0, 0},
                 {3, 2, 2},         {5, 4, 1},
                 {1, 3, 0},         {2, 3, 1},
                 {255 * 9, 9, 255}, {254 * 4 + 2, 4, 255},
                 {100, 1, 100},     {4096 * 255, 4096, 255}};
    for (const auto& c : cases)
        EXPECT_EQ(BoxMean(c.sum, c.count), c.mean) << c.sum << "/" << c.count;
}

class PreviewBoxAverage : public ::testing::Test {
protected:
    void TearDown() override {
        host.globals.toneWorkspace = nullptr;
        ReleaseToneWorkspace(&workspace);
        FreePreviewBuffers(&host.globals);
    }

    // The pane shows the output (an empty filter rectangle keeps the pass from it), so
    // that a mask blends two different pictures.
    void SetUpPicture(const Kind& kind, int paneW, int paneH) {
        FreePreviewBuffers(&host.globals);
        host.SetUp(kRows, kColumns, 3, kind.bps, paneW, paneH);
        host.record.filterRect = Rect{0, 0, 0, 0};
        host.record.haveMask = kind.mask;
        host.record.autoMask = kind.autoMask;
        host.globals.hasTransparencyPlane = kind.transparency ? 1 : 0;
        for (size_t i = 0; i < host.picture.input.size(); ++i) {
            host.picture.input[i] = Scrambled(i, 1);
            host.picture.output[i] = Scrambled(i, 7);
        }
        for (size_t i = 0; i < host.mask.size(); ++i) host.mask[i] = Scrambled(i, 3);
        AllocPreviewBuffers(&host.globals);
        ASSERT_TRUE(host.globals.previewPixels);
        if (kind.transparency) {
            for (size_t i = 0; i < size_t(kRows) * kColumns; ++i)
                host.globals.transparencyCopy[i] = Scrambled(i, 5);
        }
        OpenToneWorkspace(&workspace);
    }

    std::vector<uint8_t> Pane(int paneW, int paneH) const {
        const uint8_t* pixels = host.globals.previewPixels;
        std::vector<uint8_t> pane(pixels, pixels + size_t(paneW) * paneH *
                                                       PreviewPixelBytes(&host.globals));
        pane.insert(pane.end(), host.globals.previewMask,
                    host.globals.previewMask + size_t(paneW) * paneH);
        return pane;
    }

    // The pane at level, built by the calling thread alone and then with helpers.
    void ExpectSameWithHelpers(int level) {
        host.globals.zoomLevel = int16_t(level);
        host.globals.toneWorkspace = nullptr;
        BuildPreview(&host.globals, true);
        const std::vector<uint8_t> alone = Pane(kPaneW, kPaneH);
        host.globals.toneWorkspace = &workspace;
        BuildPreview(&host.globals, true);
        const std::vector<uint8_t> shared = Pane(kPaneW, kPaneH);
        host.globals.toneWorkspace = nullptr;
        bool anyShown = false;
        for (uint8_t byte : alone) anyShown = anyShown || byte != 0;
        EXPECT_TRUE(anyShown) << "level " << level;
        EXPECT_EQ(alone, shared) << "level " << level;
    }

    PreviewHost host;
    ToneWorkspace workspace;
};

TEST_F(PreviewBoxAverage, HelpersAverageAsTheCallingThreadAloneAtEveryLevelBelow100) {
    for (const Kind& kind : kKinds) {
        SCOPED_TRACE(kind.name);
        SetUpPicture(kind, kPaneW, kPaneH);
        // Every level up to the one that shows the image in one pixel, then the ladder
        // of "-" while the image still shows in a pixel.
        for (int level = 2; level <= kColumns; level += level < 24 ? 1 : 37)
            ExpectSameWithHelpers(level);
        for (int level = ZoomLevelOut(1); level <= 2 * kRows; level = ZoomLevelOut(level))
            ExpectSameWithHelpers(level);
        // Panned off centre, where the boxes start at an odd pixel.
        host.globals.panRow = 101;
        host.globals.panColumn = 157;
        for (int level = 2; level <= 4; ++level) ExpectSameWithHelpers(level);
    }
}

// A level at which the pane shows the whole image, centred: the mean of each box of
// the bytes the 100 % pane shows for its pixels, cut at the image's edge.
TEST_F(PreviewBoxAverage, EachPanePixelIsTheBoxMeanOfWhatItsPixelsShowAt100) {
    for (const Kind& kind : kKinds) {
        SCOPED_TRACE(kind.name);
        SetUpPicture(kind, kColumns, kRows);  // at 100 % the pane is the image
        BuildPreview(&host.globals, true);
        const int bytes = PreviewPixelBytes(&host.globals);
        const std::vector<uint8_t> full = Pane(kColumns, kRows);
        const uint8_t* fullMask = full.data() + size_t(kRows) * kColumns * bytes;
        SetUpPicture(kind, kPaneW, kPaneH);
        host.globals.toneWorkspace = &workspace;
        for (int n : {5, 6, 7, 9, 13, 64, 300}) {
            SCOPED_TRACE(n);
            host.globals.zoomLevel = int16_t(n);
            BuildPreview(&host.globals, true);
            const std::vector<uint8_t> pane = Pane(kPaneW, kPaneH);
            const uint8_t* paneMask = pane.data() + size_t(kPaneW) * kPaneH * bytes;
            const int shownW = int(double(kColumns) / n + 0.5);
            const int shownH = int(double(kRows) / n + 0.5);
            const int left = (kPaneW - shownW) / 2;
            const int top = (kPaneH - shownH) / 2;
            int mismatches = 0;
            for (int i = 0; i < shownH; ++i) {
                for (int j = 0; j < shownW; ++j) {
                    uint32_t sum[5] = {0, 0, 0, 0, 0};
                    uint32_t count = 0;
                    for (int r = i * n; r < (i + 1) * n && r < kRows; ++r)
                        for (int c = j * n; c < (j + 1) * n && c < kColumns; ++c) {
                            const uint8_t* px = full.data() + (size_t(r) * kColumns + c) * bytes;
                            for (int k = 0; k < bytes; ++k) sum[k] += px[k];
                            sum[bytes] += fullMask[size_t(r) * kColumns + c];
                            ++count;
                        }
                    const size_t at = size_t(top + i) * kPaneW + left + j;
                    for (int k = 0; k < bytes; ++k)
                        if (pane[at * bytes + k] != ExpectedMean(sum[k], count)) ++mismatches;
                    if (paneMask[at] != ExpectedMean(sum[bytes], count)) ++mismatches;
                }
            }
            EXPECT_EQ(0, mismatches);
        }
    }
}

}  // namespace
