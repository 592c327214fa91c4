/*
 * Builds preview panes from small synthetic pictures and compares them pixel by pixel with the
 * sample, box mean or mask blend that each place should show. The fixture fills a fake host,
 * allocates the pane buffers and frees them after each test; a test sets zoom, mask or callbacks,
 * calls BuildPreview and then reads previewPixels and previewMask. With false the build shows the
 * input, with true it runs the render pass first and shows the output. The last tests cancel the
 * build during or just after that pass and expect the pane to keep its earlier picture.
 */
#include <gtest/gtest.h>

#include <functional>

#include "preview_fixture.h"
#include "preview_poll_stand_in.h"
#include "ui/preview_build.h"
#include "ui/preview_geometry.h"

namespace {

// Has to match the pane size that host.SetUp uses when none is passed, because the helpers below
// take it as the row stride.
constexpr int kPane = 96;

// RGB test picture in which every pixel up to 4095 × 4095 is distinct.
uint8_t Red(int r, int) { return uint8_t(r % 256); }
uint8_t Green(int, int c) { return uint8_t(c % 256); }
// Holds the parts of the position that the other two lose: row / 256 in the high four bits and
// column / 256 in the low four. Row 300, column 520 gives red 44, green 8 and blue 1 * 16 + 2 =
// 18.
uint8_t Blue(int r, int c) { return uint8_t((r / 256) * 16 + c / 256); }

class PreviewBuild : public ::testing::Test {
protected:
    // The buffers hang on the host's globals and are not released by the fixture's destructor, so
    // they are freed here even when an assertion ended the test early.
    void TearDown() override { FreePreviewBuffers(&host.globals); }

    void SetUpRgb(int rows, int columns) {
        host.SetUp(rows, columns, 3, 1);
        for (int r = 0; r < rows; ++r)
            for (int c = 0; c < columns; ++c) {
                SetInputSample(&host.picture, r, c, 0, Red(r, c));
                SetInputSample(&host.picture, r, c, 1, Green(r, c));
                SetInputSample(&host.picture, r, c, 2, Blue(r, c));
            }
        // Allocation follows the host's set-up, since the size of a pane pixel depends on the
        // number of planes.
        AllocPreviewBuffers(&host.globals);
    }

    // A one-row image of count pixels: shown in pane row 47 from column (96-count)/2.
    void SetUpRow(int count, int bps) {
        host.SetUp(1, count, 1, bps);
        AllocPreviewBuffers(&host.globals);
    }
    // The free columns are halved with integer division: five pixels start at (96 - 5) / 2 = 45,
    // so image column 2 is shown in pane column 47.
    int RowPaneColumn(int c) const { return (kPane - int(host.record.imageSize.h)) / 2 + c; }

    const uint8_t* PanePixel(int row, int column) const {
        // Samples of a pixel lie side by side and rows follow each other without padding.
        return host.globals.previewPixels +
               (size_t(row) * kPane + column) * PreviewPixelBytes(&host.globals);
    }
    uint8_t PaneMask(int row, int column) const {
        return host.globals.previewMask[size_t(row) * kPane + column];
    }

    // Every pane pixel against the image pixel that rowOf/columnOf name (-1: none).
    void ExpectRgbSampling(const std::function<int(int)>& rowOf,
                           const std::function<int(int)>& columnOf) {
        int mismatches = 0;
        for (int i = 0; i < kPane; ++i) {
            for (int j = 0; j < kPane; ++j) {
                const int r = rowOf(i);
                const int c = columnOf(j);
                const uint8_t* px = PanePixel(i, j);
                // Either coordinate at -1 puts the pane pixel outside the image, where the colour
                // and the mask must both be 0.
                const bool shown = r >= 0 && c >= 0;
                const uint8_t want[3] = {shown ? Red(r, c) : uint8_t(0),
                                         shown ? Green(r, c) : uint8_t(0),
                                         shown ? Blue(r, c) : uint8_t(0)};
                // Without a document mask a shown pixel is marked with 1, not with 255.
                const uint8_t wantMask = shown ? 1 : 0;
                if (px[0] != want[0] || px[1] != want[1] || px[2] != want[2] ||
                    PaneMask(i, j) != wantMask) {
                    // Counts every mismatch but describes only the first four, so one wrong offset
                    // does not flood the log with thousands of lines.
                    if (++mismatches < 5) {
                        ADD_FAILURE() << "pane (" << i << "," << j << ") expected image (" << r
                                      << "," << c << ")";
                    }
                }
            }
        }
        EXPECT_EQ(0, mismatches);
    }

    // Below 100 %: every pane pixel against the mean of the n × n image pixels from the
    // one rowOf/columnOf name (-1: none), cut at the image's edge, rounded half up.
    void ExpectRgbBoxes(const std::function<int(int)>& rowOf,
                        const std::function<int(int)>& columnOf, int n) {
        const int rows = host.record.imageSize.v;
        const int columns = host.record.imageSize.h;
        int mismatches = 0;
        for (int i = 0; i < kPane; ++i) {
            for (int j = 0; j < kPane; ++j) {
                const int r0 = rowOf(i);
                const int c0 = columnOf(j);
                uint32_t sum[3] = {0, 0, 0};
                uint32_t count = 0;
                // The tests on r0 and c0 sit in the loop condition, so a pane pixel outside the
                // image adds nothing and leaves count at 0.
                for (int r = r0; r0 >= 0 && c0 >= 0 && r < r0 + n && r < rows; ++r)
                    for (int c = c0; c < c0 + n && c < columns; ++c) {
                        sum[0] += Red(r, c);
                        sum[1] += Green(r, c);
                        sum[2] += Blue(r, c);
                        ++count;
                    }
                const uint8_t* px = PanePixel(i, j);
                for (int k = 0; k < 3; ++k) {
                    // Adding half the count before dividing rounds halves up: a sum of 7 over 3
                    // pixels gives (7 + 1) / 3 = 2. A count of 0 takes the other branch and avoids
                    // the division.
                    const uint8_t want = count ? uint8_t((sum[k] + count / 2) / count) : 0;
                    if (px[k] != want && ++mismatches < 5) {
                        ADD_FAILURE() << "pane (" << i << "," << j << ") plane " << k << ": "
                                      << int(px[k]) << ", box mean " << int(want);
                    }
                }
                // The box helper expects the same 0 or 1 marking, however few image pixels a cut
                // box still contains.
                if (PaneMask(i, j) != (count ? 1 : 0)) ++mismatches;
            }
        }
        EXPECT_EQ(0, mismatches);
    }

    PreviewHost host;
};

// The 20 rows leave 76 pane rows free, and half of them go above the image, which therefore fills
// pane rows 38 to 57.
TEST_F(PreviewBuild, ShortImageIsCentredVertically) {
    SetUpRgb(20, 300);
    BuildPreview(&host.globals, false);
    // Columns: span 96 centred on column 150, from 102.
    ExpectRgbSampling([](int i) { return i >= 38 && i <= 57 ? i - 38 : -1; },
                      [](int j) { return 102 + j; });
}

TEST_F(PreviewBuild, ZoomTwoOnAnImageJustShorterThanTheSpanStartsAtRowZero) {
    SetUpRgb(190, 300);
    // At level 2 the pane spans 192 image pixels. The 190 rows fall short of that, so they start
    // at row 0 and fill 95 pane rows, leaving the last one blank. The 300 columns are centred as
    // usual: 150 - 96 = 54.
    host.globals.zoomLevel = 2;
    BuildPreview(&host.globals, false);
    ExpectRgbBoxes([](int i) { return i < 95 ? 2 * i : -1; }, [](int j) { return 54 + 2 * j; },
                   2);
}

TEST_F(PreviewBuild, ZoomInRepeatsEachImagePixelInBlocks) {
    // The block side is 2 - level. The pane then spans 96 / block image pixels around the centre
    // (250, 150): for level -1 that is 32 pixels, so it starts at row 250 - 16 = 234 and column
    // 150 - 16 = 134.
    const struct {
        int level;
        int block;
        int top;
        int left;
    } cases[] = {{0, 2, 226, 126}, {-1, 3, 234, 134}, {-10, 12, 246, 146}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.level);
        SetUpRgb(500, 300);
        host.globals.zoomLevel = int16_t(c.level);
        BuildPreview(&host.globals, false);
        ExpectRgbSampling([&](int i) { return c.top + i / c.block; },
                          [&](int j) { return c.left + j / c.block; });
        // This case's buffers are given back before SetUpRgb allocates those of the next one.
        FreePreviewBuffers(&host.globals);
    }
}

TEST_F(PreviewBuild, ZoomOutAveragesTheBoxOfImagePixelsEachPanePixelCovers) {
    SetUpRgb(500, 300);
    // The pane spans 3 * 96 = 288 image pixels, which starts it at row 250 - 144 = 106 and column
    // 150 - 144 = 6.
    host.globals.zoomLevel = 3;
    BuildPreview(&host.globals, false);
    ExpectRgbBoxes([](int i) { return 106 + 3 * i; }, [](int j) { return 6 + 3 * j; }, 3);
}

// An image of 7 × 7 at level 4 shows 2 × 2 pane pixels: the last ones' boxes are cut
// at the image's edge and average only what lies inside.
TEST_F(PreviewBuild, BoxesAtTheImageEdgeAverageOnlyTheImagePixelsInside) {
    SetUpRgb(7, 7);
    host.globals.zoomLevel = 4;
    BuildPreview(&host.globals, false);
    const int offset = (kPane - 2) / 2;
    // The two boxes along each side start at image pixels 0 and 4. The second has only pixels 4 to
    // 6 left, so the corner box averages 9 pixels instead of 16.
    auto at = [&](int p) { return p >= offset && p < offset + 2 ? 4 * (p - offset) : -1; };
    ExpectRgbBoxes(at, at, 4);
}

// An exact half goes up, as in (1 + 1) / 2 = 1, while a quarter goes down, as in (1 + 2) / 4 = 0.
// A count of 0 must yield 0 without a division.
TEST(BoxMean, RoundsHalfUpAndShowsNothingAsZero) {
    const struct {
        uint32_t sum, count;
        uint8_t mean;
    } cases[] = {{0, 0, 0}, {1, 2, 1}, {2, 4, 1}, {1, 4, 0}, {255 * 9, 9, 255}, {7, 3, 2}};
    for (const auto& c : cases)
        EXPECT_EQ(c.mean, BoxMean(c.sum, c.count)) << c.sum << "/" << c.count;
}

TEST_F(PreviewBuild, WithoutRenderTheInputIsShownEvenWhereTheOutputDiffers) {
    SetUpRgb(100, 100);
    // Gives the output a value that would stand out at once if the build took its samples from
    // there.
    for (uint8_t& b : host.picture.output) b = 0xEE;
    BuildPreview(&host.globals, false);
    ExpectRgbSampling([](int i) { return 2 + i; }, [](int j) { return 2 + j; });
}

TEST_F(PreviewBuild, SixteenBitSamplesWithoutMaskMapToEightBits) {
    // Full scale is 32768 and the expected bytes are the samples shifted right by 7: 256 becomes 2
    // and 127 becomes 0. 32768 would become 256 and is held at 255.
    const uint16_t samples[] = {32768, 32767, 256, 127, 0};
    const uint8_t expected[] = {255, 255, 2, 0, 0};
    SetUpRow(5, 2);
    for (int c = 0; c < 5; ++c) SetInputSample(&host.picture, 0, c, 0, samples[c]);
    BuildPreview(&host.globals, false);
    for (int c = 0; c < 5; ++c) {
        EXPECT_EQ(expected[c], PanePixel(47, RowPaneColumn(c))[0]) << c;
        EXPECT_EQ(1, PaneMask(47, RowPaneColumn(c))) << c;
    }
}

// Each ink of a 16-bit print document is shown as 8 bits, unfiltered and filtered.
TEST_F(PreviewBuild, SixteenBitPrintModesShowEveryInkInEightBits) {
    const uint16_t samples[] = {32768, 32767, 256, 127, 0, 20000};
    const uint8_t expected[] = {255, 255, 2, 0, 0, 156};
    const struct {
        int16_t mode;
        int planes;
    } modes[] = {{plugInModeCMYK64, 4},
                 {plugInModeDeepMultichannel, 3},
                 {plugInModeDuotone16, 1}};
    for (const auto& m : modes) {
        SCOPED_TRACE(m.mode);
        // The number of planes changes from mode to mode and with it the size of a pane pixel, so
        // the buffers are allocated anew for each.
        FreePreviewBuffers(&host.globals);
        host.SetUpInMode(1, 6, m.planes, 2, m.mode);
        AllocPreviewBuffers(&host.globals);
        // Each ink starts one step further along the sample list, so swapped or repeated planes
        // are noticed. Column 2 of ink 1 holds samples[3], which is 127 and shows as 0.
        for (int c = 0; c < 6; ++c)
            for (int k = 0; k < m.planes; ++k)
                SetInputSample(&host.picture, 0, c, k, samples[(c + k) % 6]);
        // The checks below step through the inks of a pane pixel, which is valid only if the pixel
        // has that many bytes.
        ASSERT_EQ(m.planes, PreviewPixelBytes(&host.globals));
        BuildPreview(&host.globals, false);
        for (int c = 0; c < 6; ++c)
            for (int k = 0; k < m.planes; ++k)
                EXPECT_EQ(expected[(c + k) % 6], PanePixel(47, RowPaneColumn(c))[k])
                    << c << "/" << k;
        BuildPreview(&host.globals, true);
        for (int c = 0; c < 6; ++c)
            for (int k = 0; k < m.planes; ++k) {
                // The render pass writes either no ink or full scale, so the pane can show only 0
                // or 255 here.
                const uint32_t filtered = OutputSample(host.picture, 0, c, k);
                EXPECT_TRUE(filtered == 0 || filtered == 32768) << filtered;
                EXPECT_EQ(filtered ? 255 : 0, PanePixel(47, RowPaneColumn(c))[k])
                    << c << "/" << k;
            }
    }
}

// One pixel of a blend test: its mask byte, the sample before and after filtering, and the byte
// the pane should show.
struct BlendCase {
    uint8_t mask;
    uint16_t input;
    uint16_t filtered;
    uint8_t expected;
};

// The filtered samples come from the output buffer; an empty filter rectangle keeps
// the render pass from touching it, so the blend sees exactly these values.
class PreviewBlend : public PreviewBuild {
protected:
    // Lays the cases side by side in a one-row image, builds once and checks each pane pixel
    // together with its mask byte.
    void Run(const BlendCase* cases, int count, int bps, bool autoMask) {
        SetUpRow(count, bps);
        host.record.filterRect = Rect{0, 0, 0, 0};
        host.record.haveMask = 1;
        host.record.autoMask = autoMask;
        for (int c = 0; c < count; ++c) {
            if (bps == 1) {
                SetInputSample(&host.picture, 0, c, 0, uint8_t(cases[c].input));
                SetOutputSample(&host.picture, 0, c, 0, uint8_t(cases[c].filtered));
            } else {
                SetInputSample(&host.picture, 0, c, 0, cases[c].input);
                SetOutputSample(&host.picture, 0, c, 0, cases[c].filtered);
            }
            host.mask[c] = cases[c].mask;
        }
        BuildPreview(&host.globals, true);
        for (int c = 0; c < count; ++c) {
            SCOPED_TRACE(c);
            EXPECT_EQ(cases[c].expected, PanePixel(47, RowPaneColumn(c))[0]);
            // The pane's mask holds the document's byte unchanged, whether or not the colour was
            // blended with it.
            EXPECT_EQ(cases[c].mask, PaneMask(47, RowPaneColumn(c)));
        }
    }
};

TEST_F(PreviewBlend, EightBitBlendTruncatesWithHaveMaskAndAutoMask) {
    // With mask 128 the blend is 100 + 100 * 128 / 255, about 150.2, which shows as 150. In the
    // last case 255 * 1 / 255 is 1, yet 0 is expected: the result is cut, where rounding to
    // nearest would show 1.
    const BlendCase cases[] = {{0, 100, 200, 100},
                               {255, 100, 200, 200},
                               {128, 100, 200, 150},
                               {254, 255, 0, 0}};
    Run(cases, 4, 1, true);
}

// With 8-bit samples a mask alone does not blend. Even mask 0 shows the filtered 200, because
// autoMask is off.
TEST_F(PreviewBlend, EightBitWithoutAutoMaskShowsTheFilteredSample) {
    const BlendCase cases[] = {{0, 100, 200, 200}, {128, 10, 20, 20}};
    Run(cases, 2, 1, false);
}

TEST_F(PreviewBlend, SixteenBitBlendRoundsAndClampsWithHaveMaskAlone) {
    const BlendCase cases[] = {
        {255, 0, 32768, 255},   // v = 256 is clamped
        {0, 1280, 32768, 10},   // the input alone: 1280 >> 7
        {128, 0, 2560, 10},     // 20 × 0.50196 = 10.04
        {128, 1280, 2560, 15},  // 10 × 0.498 + 20 × 0.502 = 15.02
    };
    // autoMask is off here as well, but 16-bit samples are blended as soon as there is a mask.
    Run(cases, 4, 2, false);
}

TEST_F(PreviewBuild, TransparencyByteFollowsTheColourSamples) {
    host.SetUp(1, 4, 3, 1);
    // Set before the allocation, so that the transparency copy filled below exists.
    host.globals.hasTransparencyPlane = 1;
    AllocPreviewBuffers(&host.globals);
    for (int c = 0; c < 4; ++c) {
        for (int k = 0; k < 3; ++k) SetInputSample(&host.picture, 0, c, k, uint8_t(10 * c + k));
        host.globals.transparencyCopy[c] = uint8_t(200 + c);
    }
    // Three colour samples and the transparency byte, which comes last in each pane pixel.
    ASSERT_EQ(4, PreviewPixelBytes(&host.globals));
    BuildPreview(&host.globals, false);
    for (int c = 0; c < 4; ++c) {
        const uint8_t* px = PanePixel(47, RowPaneColumn(c));
        EXPECT_EQ(10 * c, px[0]);
        EXPECT_EQ(10 * c + 1, px[1]);
        EXPECT_EQ(10 * c + 2, px[2]);
        EXPECT_EQ(200 + c, px[3]);
    }
    // Pane row 46 lies just above the one-row image, and there the transparency byte is cleared
    // like the colours.
    EXPECT_EQ(0, PanePixel(46, RowPaneColumn(0))[3]);
}

TEST_F(PreviewBuild, MissingBuffersLeaveEverythingUntouched) {
    SetUpRgb(50, 50);
    free(host.globals.previewPixels);
    // Tells the build that the buffer is missing, and keeps the clean-up from freeing the same
    // block twice.
    host.globals.previewPixels = nullptr;
    // A build without a mask marks pixels with 0 or 1, so a remaining 0x5A shows that the mask was
    // not written.
    memset(host.globals.previewMask, 0x5A, kPane * kPane);
    BuildPreview(&host.globals, true);
    BuildPreview(&host.globals, false);
    EXPECT_EQ(0x5A, PaneMask(0, 0));
    EXPECT_EQ(0x5A, PaneMask(95, 95));

    // With a transparency plane the copy is needed too.
    AllocPreviewBuffers(&host.globals);
    // Turned on only after the allocation, so the pane buffers are there but the transparency copy
    // is not.
    host.globals.hasTransparencyPlane = 1;
    memset(host.globals.previewMask, 0x5A, kPane * kPane);
    BuildPreview(&host.globals, false);
    EXPECT_EQ(0x5A, PaneMask(47, 47));
}

int gProgressCalls = 0;
void CountProgress(int32_t, int32_t) { ++gProgressCalls; }
// Asks for a cancel at the first poll, so the render pass stops before it writes anything.
Boolean AbortAtOnce() { return 1; }

TEST_F(PreviewBuild, RenderShowsTheFilteredFilterRectangle) {
    host.SetUp(64, 64, 1, 1);
    // A ramp down the rows, from 0 to 63 * 4 = 252, which still fits in a byte.
    for (int r = 0; r < 64; ++r)
        for (int c = 0; c < 64; ++c) SetInputSample(&host.picture, r, c, 0, uint8_t(r * 4));
    host.record.filterRect = Rect{8, 4, 40, 60};
    host.record.progressProc = CountProgress;
    host.params.scale = 2;
    AllocPreviewBuffers(&host.globals);
    // The counter is global, so it starts from zero here whatever ran before.
    gProgressCalls = 0;
    BuildPreview(&host.globals, true);
    // Progress reports are the sign that the render pass really ran.
    EXPECT_GT(gProgressCalls, 0);
    EXPECT_EQ(8, host.globals.renderRect.top);
    EXPECT_EQ(4, host.globals.renderRect.left);
    EXPECT_EQ(40, host.globals.renderRect.bottom);
    EXPECT_EQ(60, host.globals.renderRect.right);
    // The 64 × 64 image is centred in the pane from (16, 16).
    int changed = 0;
    for (int r = 0; r < 64; ++r) {
        for (int c = 0; c < 64; ++c) {
            const uint8_t shown = PanePixel(16 + r, 16 + c)[0];
            EXPECT_EQ(OutputSample(host.picture, r, c, 0), shown);
            const bool inside = r >= 8 && r < 40 && c >= 4 && c < 60;
            if (inside) {
                EXPECT_TRUE(shown == 0 || shown == 255) << r << "," << c;
                // Inside the rectangle the ramp runs from 32 to 156, so a filtered 0 or 255
                // differs from the input and counts as a change.
                changed += shown != InputSample(host.picture, r, c, 0);
            } else {
                EXPECT_EQ(0, shown);  // output the pass never wrote
            }
        }
    }
    EXPECT_GT(changed, 0);
}

// The output a cancelled pass leaves may be another parameter's or the unfiltered
// picture: the pane keeps the picture it had.
TEST_F(PreviewBuild, CancelledRenderKeepsThePanesLastPicture) {
    host.SetUp(16, 16, 1, 1);
    for (uint8_t& b : host.picture.input) b = 100;
    // 33 is neither the input's 100 nor a value the filter writes, so it marks output that was not
    // touched.
    for (uint8_t& b : host.picture.output) b = 33;
    AllocPreviewBuffers(&host.globals);
    BuildPreview(&host.globals, false);
    ASSERT_EQ(100, PanePixel(40, 40)[0]);
    // Installed after the first build, which has already put the unfiltered picture into the pane.
    host.record.abortProc = AbortAtOnce;
    BuildPreview(&host.globals, true);
    // The cancel is reported through the host's result, since the build itself returns nothing the
    // test could check.
    EXPECT_EQ(userCanceledErr, host.result);
    EXPECT_EQ(100, PanePixel(40, 40)[0]);
    EXPECT_EQ(1, PaneMask(40, 40));
    EXPECT_EQ(33, OutputSample(host.picture, 8, 8, 0)) << "the pass wrote nothing";
}

// The poll as the queue answers when a newer request came in just as the render
// finished: nothing during the render, a cancel once the output has been written.
const std::vector<uint8_t>* gWatchedOutput = nullptr;
// Looks at the output itself instead of counting calls, so the answer does not depend on how often
// the render polls. It turns to 1 as soon as one byte is no longer 33.
int CancelOnceTheOutputIsWritten() {
    for (uint8_t b : *gWatchedOutput)
        if (b != 33) return 1;
    return 0;
}

TEST_F(PreviewBuild, ANewerRequestAfterTheRenderKeepsTheLastPicture) {
    host.SetUp(16, 16, 1, 1);
    for (uint8_t& b : host.picture.input) b = 100;
    for (uint8_t& b : host.picture.output) b = 33;
    AllocPreviewBuffers(&host.globals);
    BuildPreview(&host.globals, false);
    ASSERT_EQ(100, PanePixel(40, 40)[0]);

    // Has to be set before the poll goes in, because the poll follows this pointer at each call.
    gWatchedOutput = &host.picture.output;
    const ScopedSeam<PreviewPollStandIn> poll{&gPreviewPollStandIn,
                                              CancelOnceTheOutputIsWritten};
    // The pass runs to its end with the poll answering 0. The cancel is seen only afterwards, when
    // the output is complete but the pane has not been filled from it.
    BuildPreview(&host.globals, true);
    EXPECT_EQ(noErr, host.result) << "the render itself finished";
    EXPECT_NE(33, OutputSample(host.picture, 8, 8, 0)) << "and wrote the output";
    // The newer build will show it; until then the pane keeps the unfiltered picture.
    for (int r = 40; r < 56; ++r)
        for (int c = 40; c < 56; ++c) ASSERT_EQ(100, PanePixel(r, c)[0]) << r << "," << c;
}

}  // namespace
