// The engine's render pass over plain pixel views: levels, planes, check points,
// cancel, storage failures, helper threads and tables of the caller's own.
#include <gtest/gtest.h>
#include <math.h>
#include <sched.h>
#include <stdlib.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "engine/band_plan.h"
#include "engine/noise.h"
#include "engine/tone_pass.h"
#include "engine/work_crew.h"
#include "memory/block_heap.h"
#include "process_threads.h"
#include "reference_render_tone.h"
#include "scoped_seam.h"
#include "test_picture.h"

namespace {

// The parameters are clamped before the field is built, so a test may pass raw numbers and gets
// the field of whatever the clamp leaves of them.
ToneField FieldOf(const ToneParams& params) {
    return ReferenceField(ClampedParams(params), 1.0);
}

// The default parameters' field, with or without antialiasing.
ToneField DefaultField(bool antialias = false) {
    ToneParams params;
    SetDefaultParams(&params);
    params.antialias = antialias ? 1 : 0;
    return FieldOf(params);
}

// The count includes the calling thread: the thread test below asks for 6 members and expects five
// helpers, so 1 means that the caller works alone.
TonePassOptions MembersOption(int32_t members) {
    TonePassOptions options = DefaultTonePassOptions();
    options.members = PassMemberSettings{members, 0};
    return options;
}

// The check point has neither function nor context, so a run through here reports no progress and
// cannot be cancelled; what is left to check is the result and the pixels.
TonePassResult RunUnwatched(const PixelView& view, const ToneField& field,
                            const TonePassOptions& options = DefaultTonePassOptions()) {
    return RunTonePass(view, field, ToneCheckPoint{nullptr, nullptr}, options);
}

// A ramp through every level of the depth, different per plane.
void FillRamp(TestPicture* picture) {
    // The remainder is taken by full + 1 so that full scale itself is among the possible values.
    // At 8 bits, row 7, column 0, plane 0 gives 259 % 256 = 3, and the same pixel in plane 1 gives
    // 312 % 256 = 56.
    const uint32_t full = FullScaleOf(picture->shape);
    FillInput(picture, [&](int r, int c, int p) {
        return uint32_t((r * 37 + c * 11 + p * 53) % (full + 1));
    });
}

// Returning a set lets one comparison check two things: that no unexpected value occurs in the
// plane, and that each expected one occurs at least once.
std::set<uint32_t> OutputValues(const TestPicture& picture, int plane) {
    std::set<uint32_t> values;
    for (int r = 0; r < picture.shape.rows; r++)
        for (int c = 0; c < picture.shape.columns; c++)
            values.insert(OutputSample(picture, r, c, plane));
    return values;
}

// The antialiased levels are the quarters of full scale, rounded to whole numbers. At 8 bits
// 63.75, 127.5 and 191.25 become 64, 128 and 191; at 16 bits, where full scale is 32768, the
// quarters are exact.
TEST(TonePass, OutputHoldsOnlyTheLevelsOfTheDepth) {
    struct Case {
        int32_t bytesPerSample;
        bool antialias;
        std::set<uint32_t> levels;
    };
    const Case cases[] = {
        {1, true, {0, 64, 128, 191, 255}},
        {1, false, {0, 255}},
        {2, true, {0, 8192, 16384, 24576, 32768}},
        {2, false, {0, 32768}},
    };
    for (const Case& c : cases) {
        TestPicture picture = MakeTestPicture({64, 80, 3, c.bytesPerSample});
        FillRamp(&picture);
        EXPECT_EQ(RunUnwatched(WholeViewOf(&picture), DefaultField(c.antialias)),
                  kTonePassFinished);
        for (int p = 0; p < 3; p++)
            EXPECT_EQ(OutputValues(picture, p), c.levels)
                << "bytes " << c.bytesPerSample << " aa " << c.antialias;
    }
}

// The two ends of the scale must not depend on the threshold: 0 stays 0 and full stays full
// wherever the pattern falls, with antialiasing or without.
TEST(TonePass, EmptyAndFullSamplesKeepTheirValue) {
    for (int32_t bytes : {1, 2}) {
        for (int16_t aa : {0, 1}) {
            TestPicture picture = MakeTestPicture({30, 30, 1, bytes});
            const uint32_t full = FullScaleOf(picture.shape);
            // Alternating empty, full, and (16-bit) above full.
            FillInput(&picture, [&](int r, int c, int) {
                const int k = (r + c) % 3;
                // At 8 bits nothing lies above full scale, so k = 2 gives 255 again. At 16 bits it
                // gives 40000, which is above 32768 and must come out as 32768, not as 40000.
                return k == 0 ? 0u : (k == 1 || full == 255) ? full : 40000u;
            });
            // The result is not looked at, but a pass that wrote nothing would still be noticed:
            // the output starts out filled with 0xA5 bytes, which are neither 0 nor full scale at
            // either depth.
            RunUnwatched(WholeViewOf(&picture), FieldOf({-100, 1, 17, -4, aa}));
            for (int r = 0; r < 30; r++)
                for (int c = 0; c < 30; c++)
                    ASSERT_EQ(OutputSample(picture, r, c, 0),
                              InputSample(picture, r, c, 0) == 0 ? 0u : full);
        }
    }
}

// The two inputs sit on either side of the comparison: 16384 / 32768 is exactly 0.5 and becomes
// full, while 16383 is just below and becomes 0. A strict "greater than" in the pass would fail
// the second one.
TEST(TonePass, SampleEqualToItsThresholdBecomesFull) {
    // The top-left pixel samples the lattice point (0, 0): noise 0, threshold 0.5,
    // which the 16-bit value 16384 equals exactly.
    for (uint32_t v : {16383u, 16384u}) {
        TestPicture picture = MakeTestPicture({1, 1, 1, 2});
        SetInputSample(&picture, 0, 0, 0, v);
        RunUnwatched(WholeViewOf(&picture), DefaultField());
        EXPECT_EQ(OutputSample(picture, 0, 0, 0), v == 16384u ? 32768u : 0u);
    }
}

TEST(TonePass, ThresholdThatIsNotANumberCountsAsCovered) {
    // The tables have to be built before they are copied, or the copy would hold whatever was
    // there before and not the real tables with their gradients replaced.
    EnsureNoiseTablesBuilt();
    NoiseTables unknown = gNoiseTables;
    for (auto& g : unknown.grad2) g[0] = g[1] = NAN;
    TonePassOptions options = DefaultTonePassOptions();
    // The options keep a pointer to the local copy, so the copy has to live until the last run
    // that uses these options.
    options.tables = &unknown;
    for (bool antialias : {false, true}) {
        TestPicture picture = MakeTestPicture({8, 8, 1, 1});
        // The values run from 1 to 64. Zero is left out because an empty sample stays 0 whatever
        // its threshold, and the check below expects 255 in each pixel.
        FillInput(&picture, [](int r, int c, int) { return uint32_t(1 + r * 8 + c); });
        EXPECT_EQ(RunUnwatched(WholeViewOf(&picture), DefaultField(antialias), options),
                  kTonePassFinished);
        for (int r = 0; r < 8; r++)
            for (int c = 0; c < 8; c++) EXPECT_EQ(OutputSample(picture, r, c, 0), 255u);
    }
    // The module's own tables were left alone.
    TestPicture picture = MakeTestPicture({8, 8, 1, 1});
    // The same input as above, now with the default options. Both 0 and 255 must appear; had the
    // unusable gradients reached the shared tables, the whole plane would be 255 again.
    FillInput(&picture, [](int r, int c, int) { return uint32_t(1 + r * 8 + c); });
    RunUnwatched(WholeViewOf(&picture), DefaultField());
    EXPECT_EQ(OutputValues(picture, 0), (std::set<uint32_t>{0, 255}));
}

// Each plane has one of three fates. Those below the thresholded count become levels, the others
// among the first eight are copied from the input, and planes from the ninth on are not written at
// all.
TEST(TonePass, ThresholdsTheFirstPlanesCarriesTheRestAndLeavesThoseBeyondEight) {
    struct Case {
        int32_t planes;
        int32_t bytesPerSample;
        int32_t thresholded;  // asked for
        int expected;         // planes that become levels
    };
    // In {5, 1, 2, 2}, planes 0 and 1 are thresholded and 2 to 4 are carried. In {10, 1, 10, 8}
    // the request is cut to eight, so planes 8 and 9 keep their fill. A request of -1 counts as
    // none, and all three planes are carried.
    const Case cases[] = {{1, 1, 1, 1},  {2, 1, 1, 1}, {3, 1, 3, 3}, {4, 1, 3, 3},
                          {5, 1, 5, 5},  {5, 1, 2, 2}, {3, 1, 0, 0}, {10, 1, 10, 8},
                          {10, 1, 9, 8}, {4, 2, 3, 3}, {3, 2, -1, 0}};
    for (const Case& k : cases) {
        TestPicture picture = MakeTestPicture({20, 24, k.planes, k.bytesPerSample});
        FillRamp(&picture);
        PixelView view = WholeViewOf(&picture);
        // This replaces the count that the view came with; the number of planes in the picture
        // stays as it is, which is what leaves planes to be carried.
        view.thresholdedPlanes = k.thresholded;
        EXPECT_EQ(RunUnwatched(view, DefaultField()), kTonePassFinished);
        const uint32_t full = FullScaleOf(picture.shape);
        for (int p = 0; p < k.planes; p++) {
            for (int r = 0; r < 20; r++)
                for (int c = 0; c < 24; c++) {
                    const uint32_t in = InputSample(picture, r, c, p);
                    const uint32_t out = OutputSample(picture, r, c, p);
                    // The order of the branches matters: a thresholded plane is also below eight,
                    // so it has to be sorted out before the test for carried planes.
                    if (p < k.expected) {
                        ASSERT_TRUE(out == 0 || out == full) << k.planes << " plane " << p;
                    } else if (p < 8) {
                        ASSERT_EQ(out, in) << k.planes << " kept plane " << p;
                    } else {
                        ASSERT_EQ(out, k.bytesPerSample == 2 ? 0xA5A5u : 0xA5u)
                            << k.planes << " plane " << p << " is not touched";
                    }
                }
        }
    }
}

// The total is passed anew with each call and must stay the same for the whole pass; only the done
// value moves.
void ExpectTotals(const CheckPointLog& log, int32_t total) {
    for (const CheckPointCall& call : log.calls) EXPECT_EQ(call.total, total);
}

TEST(TonePass, ChecksEvery200RowsOfBothStages) {
    const std::vector<int32_t> plain = {0,   200,  400,  450,  650,  850,
                                        900, 1100, 1300, 1350, 1550, 1750};
    // Two map rows make an image row: done counts image rows, so that it only grows.
    std::vector<int32_t> antialiased = {0, 100, 200, 300, 400};
    antialiased.insert(antialiased.end(), plain.begin() + 3, plain.end());
    for (bool aa : {false, true}) {
        TestPicture picture = MakeTestPicture({450, 3, 3, 1});
        const ToneField field = DefaultField(aa);
        CheckPointLog log;
        EXPECT_EQ(RunTonePass(WholeViewOf(&picture), field, CheckPointInto(&log),
                              DefaultTonePassOptions()),
                  kTonePassFinished);
        EXPECT_EQ(DoneValuesOf(log), aa ? antialiased : plain);
        ExpectTotals(log, 1800);
    }
}

// The total is 450 x (1 + 4) = 2250 although one plane of the four is thresholded. The calls end
// at 850, in that plane; the three carried planes add 1350 rows to the total without a call of
// their own.
TEST(TonePass, CarriedPlanesCountInTheTotalButHaveNoCheckPoints) {
    TestPicture picture = MakeTestPicture({450, 3, 4, 1});
    PixelView view = WholeViewOf(&picture);
    view.thresholdedPlanes = 1;
    CheckPointLog log;
    RunTonePass(view, DefaultField(), CheckPointInto(&log), DefaultTonePassOptions());
    EXPECT_EQ(DoneValuesOf(log), (std::vector<int32_t>{0, 200, 400, 450, 650, 850}));
    ExpectTotals(log, 2250);
}

TEST(TonePass, CancelStopsWithoutWriting) {
    struct Case {
        bool aa;
        int stopAt;
        std::vector<int32_t> calls;
    };
    const Case cases[] = {
        {false, 1, {0}},
        {false, 2, {0, 200}},
        {true, 5, {0, 100, 200, 300, 400}},
        {false, 5, {0, 200, 400, 450, 650}},
        {false, 12, {0, 200, 400, 450, 650, 850, 900, 1100, 1300, 1350, 1550, 1750}}};
    for (const Case& k : cases) {
        TestPicture picture = MakeTestPicture({450, 5, 3, 1});
        FillRamp(&picture);
        const ToneField field = DefaultField(k.aa);
        CheckPointLog log;
        log.stopAt = k.stopAt;
        EXPECT_EQ(RunTonePass(WholeViewOf(&picture), field, CheckPointInto(&log),
                              DefaultTonePassOptions()),
                  kTonePassCancelled);
        EXPECT_EQ(DoneValuesOf(log), k.calls);
        EXPECT_FALSE(log.calls.back().goOn);
        EXPECT_EQ(picture.output, std::vector<uint8_t>(picture.output.size(), 0xA5));
    }
}

TEST(TonePass, EmptyRectangleIsFinishedWithoutACheckPoint) {
    // The order is top, left, bottom, right. The first has no rows and the second no columns; the
    // last two are inverted, with bottom above top and right before left, and count as empty too
    // instead of giving a negative size.
    const PixelRect empties[] = {{0, 0, 0, 5}, {0, 0, 5, 0}, {4, 0, 2, 5}, {0, 5, 5, -3}};
    for (const PixelRect& r : empties) {
        TestPicture picture = MakeTestPicture({5, 5, 3, 1});
        CheckPointLog log;
        EXPECT_EQ(RunTonePass(ViewOf(&picture, r, 3), DefaultField(), CheckPointInto(&log),
                              DefaultTonePassOptions()),
                  kTonePassFinished);
        EXPECT_TRUE(log.calls.empty());
        EXPECT_EQ(picture.output, std::vector<uint8_t>(picture.output.size(), 0xA5));
    }
}

// Strips as long as the largest document the property list announces reach past
// 2^16 on a side: the pass renders them as the reference pass does, and refuses a side
// longer than that.
TEST(TonePass, RendersStripsUpToTheLargestAnnouncedSide) {
    const struct {
        PictureShape shape;
        bool antialias;
    } cases[] = {{{2, 100000, 1, 1}, true},
                 {{70000, 2, 3, 1}, false},
                 {{1, kMaxPassSide, 1, 2}, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.shape.rows) + "x" + std::to_string(c.shape.columns));
        TestPicture picture = MakeTestPicture(c.shape);
        FillRamp(&picture);
        // Copied after the fill, so both passes start from the same input and the same output
        // bytes. Comparing the whole output buffers then also covers bytes that neither pass
        // writes.
        TestPicture reference = picture;
        const ToneField field = DefaultField(c.antialias);
        const ToneCheckPoint none = {nullptr, nullptr};
        // Four members here against the reference pass, so these cases also check that sharing out
        // the work does not change the picture.
        ASSERT_EQ(RunTonePass(WholeViewOf(&picture), field, none, MembersOption(4)),
                  kTonePassFinished);
        ASSERT_EQ(ReferenceTonePass(WholeViewOf(&reference), field, none), kTonePassFinished);
        EXPECT_TRUE(picture.output == reference.output);
    }
    TestPicture tooLong = MakeTestPicture({1, 4, 1, 1});
    PixelView view = WholeViewOf(&tooLong);
    // The buffer behind the view has four columns, so this test relies on the side being checked
    // before any pixel is read.
    view.rect.right = kMaxPassSide + 1;  // never read: refused before anything is taken
    EXPECT_EQ(RunUnwatched(view, DefaultField()), kTonePassOutOfMemory);
}

// Progress counts in 32 bits: a plane count whose total cannot be counted on a tall
// rectangle is refused, not wrapped.
TEST(TonePass, ATotalBeyond32BitsIsRefused) {
    // Rows times one more than the planes is 200000 x 32768 = 6553600000, well beyond what a
    // signed 32-bit number holds. The product counts all planes, so asking for a single
    // thresholded one does not make it fit.
    TestPicture picture = MakeTestPicture({1, 1, 1, 1});
    PixelView view = WholeViewOf(&picture);
    view.planes = 32767;
    view.thresholdedPlanes = 1;
    view.rect.bottom = 200000;  // never read: refused before anything is taken
    EXPECT_EQ(RunUnwatched(view, DefaultField()), kTonePassOutOfMemory);
}

// Output plane 0 of a constant grey picture, so the pattern is the threshold field.
std::vector<uint32_t> RenderConstant(const PictureShape& shape, const ToneField& field,
                                     const PixelRect& rect) {
    // With the same input of 120 in each pixel, differences in the output can come from the
    // threshold alone. The result is packed row by row over the rectangle, so a pixel is found at
    // row x width + column, counted from the rectangle's corner.
    TestPicture picture = MakeTestPicture(shape);
    FillInput(&picture, [](int, int, int) { return 120u; });
    EXPECT_EQ(RunUnwatched(ViewOf(&picture, rect, shape.planes), field), kTonePassFinished);
    std::vector<uint32_t> pattern;
    for (int r = rect.top; r < rect.bottom; r++)
        for (int c = rect.left; c < rect.right; c++)
            pattern.push_back(OutputSample(picture, r, c, 0));
    return pattern;
}

TEST(TonePass, PatternIsAnchoredAtTheRectangleAndShiftedByTheOffsets) {
    const ToneField base = FieldOf({-90, 2, 0, 0, 0});
    const PictureShape shape{40, 40, 1, 1};
    const std::vector<uint32_t> atOrigin = RenderConstant(shape, base, {0, 0, 20, 20});
    // The rectangle has the same 20 x 20 size but starts at row 13, column 9. Equal patterns show
    // that the field is counted from the rectangle's corner and not from that of the picture.
    EXPECT_EQ(RenderConstant(shape, base, {13, 9, 33, 29}), atOrigin);
    EXPECT_EQ(RenderConstant(shape, base, {0, 0, 20, 20}), atOrigin) << "same field each pass";

    ToneField shifted = base;
    // The offsets are set on the finished field, so everything else in it stays equal to the base
    // and the move is the one difference between the two runs.
    shifted.xOffset = 3;
    shifted.yOffset = 2;
    const std::vector<uint32_t> moved = RenderConstant(shape, shifted, {0, 0, 20, 20});
    // An offset moves the sampling point, so the pattern shifts up and left: moved[0] is
    // atOrigin[2 * 20 + 3], entry 43. The loops stop at 18 rows and 17 columns, since beyond them
    // the counterpart lies outside the 20 x 20 pattern.
    for (int r = 0; r < 18; r++)
        for (int c = 0; c < 17; c++)
            ASSERT_EQ(moved[r * 20 + c], atOrigin[(r + 2) * 20 + c + 3]);
    // A pattern of one single value would pass the loop above without showing any shift; this
    // rules it out.
    EXPECT_NE(moved, atOrigin);
}

// The strides are the view's: pixels with gaps between them, and rows given bottom up
// with a negative row step, render as the packed picture does.
TEST(TonePass, StridesAreTheViewsOwn) {
    const PictureShape shape{23, 17, 3, 1};
    TestPicture packed = MakeTestPicture(shape);
    FillRamp(&packed);
    const PixelRect rect{2, 3, 21, 15};
    RunUnwatched(ViewOf(&packed, rect, 3), DefaultField());

    // Every pixel in a slot of 5 bytes; the rows in reverse order.
    const ptrdiff_t slot = 5, rowBytes = 17 * slot + 1;
    // A row takes 17 x 5 + 1 = 86 bytes, so there are two unused bytes after each pixel's three
    // planes and one more at the end of a row.
    std::vector<uint8_t> in(rowBytes * 23, 0), out(rowBytes * 23, 0xA5);
    for (int r = 0; r < 23; r++)
        for (int c = 0; c < 17; c++)
            for (int p = 0; p < 3; p++)
                in[(22 - r) * rowBytes + c * slot + p] = uint8_t(InputSample(packed, r, c, p));
    PixelView view = ViewOf(&packed, rect, 3);
    // The pointer names the picture's row 0, which lies last in memory, at 22 x 86 = 1892. The
    // negative step then leads back towards the start of the buffer. The rectangle keeps its
    // picture coordinates and is counted from this pointer, not from its own corner.
    view.input = in.data() + 22 * rowBytes;
    view.inputRowBytes = -rowBytes;
    view.inputColumnBytes = slot;
    view.output = out.data() + 22 * rowBytes;
    view.outputRowBytes = -rowBytes;
    view.outputColumnBytes = slot;
    EXPECT_EQ(RunUnwatched(view, DefaultField()), kTonePassFinished);
    for (int r = 0; r < 23; r++)
        for (int c = 0; c < 17; c++)
            for (int p = 0; p < 5; p++) {
                // The loop runs over all five bytes of a slot, so a write into the gap between
                // pixels is caught as well as one outside the rectangle.
                const uint8_t got = out[(22 - r) * rowBytes + c * slot + p];
                const bool inside = r >= 2 && r < 21 && c >= 3 && c < 15 && p < 3;
                ASSERT_EQ(got, inside ? OutputSample(packed, r, c, p) : 0xA5u)
                    << r << "," << c << "," << p;
            }
}

// Counts the pass's blocks, fails the chosen one and knows what is still taken.
struct WatchedBlocks {
    int calls = 0;
    int failAt = 0;  // 1-based; 0: none fails
    std::map<void*, size_t> live;
};
// Global because the two hooks are plain functions that get no context. Nothing here is locked,
// and a test has to reset it before each run that it wants to count.
WatchedBlocks gBlocks;

void* WatchedAllocate(size_t bytes) {
    // A refused request is counted too, so after a failure the count equals failAt unless
    // something more was asked for. Counting starts at 1, which is why a failAt of 0 never
    // matches.
    if (++gBlocks.calls == gBlocks.failAt) return nullptr;
    void* block = malloc(bytes);
    if (block) gBlocks.live[block] = bytes;
    return block;
}

void WatchedRelease(void* block) {
    // The entry is erased before the memory goes back, and an erase count other than 1 means that
    // the block is not on record. A null pointer would be reported as well, since it is never
    // entered.
    EXPECT_EQ(gBlocks.live.erase(block), 1u) << "a block released twice or never taken";
    free(block);
}

TEST(TonePass, EachWorkingBlockThatCannotBeHadIsOutOfMemoryAndLeavesNothing) {
    const ScopedSeam heap(&gBlockHeapHooks, BlockHeapHooks{WatchedAllocate, WatchedRelease});
    // 4200 x 1000 x 8 levels of a bit (1000 x 8 x 1600 three to a byte) need two bands:
    // with the map rows and the band table that is four blocks.
    // With helper threads, each helper's scratch and the crew's block follow.
    struct Case {
        PictureShape shape;
        bool aa;
        int blocks;
        int32_t members;
    };
    // The cases differ in bands and members. The small picture needs three blocks alone and the
    // two-band ones four. Three members add two helpers' scratch and the crew's block, 4 + 2 + 1 =
    // 7; two members on the small picture give 3 + 1 + 1 = 5.
    const Case cases[] = {{{1000, 4200, 8, 1}, false, 4, 1},
                          {{1600, 1000, 10, 1}, true, 4, 1},
                          {{12, 9, 1, 2}, true, 3, 1},
                          {{1600, 1000, 8, 1}, true, 7, 3},
                          {{12, 9, 1, 2}, false, 5, 2}};
    for (const Case& k : cases) {
        const TonePassOptions options = MembersOption(k.members);
        const ToneField field = DefaultField(k.aa);
        gBlocks = WatchedBlocks();
        TestPicture reference = MakeTestPicture(k.shape);
        FillRamp(&reference);
        ASSERT_EQ(RunUnwatched(WholeViewOf(&reference), field, options), kTonePassFinished);
        // The undisturbed run fixes the number of blocks first. If it differed from the table, the
        // loop below would either skip a block or wait for a failure that never comes, so the test
        // ends here.
        ASSERT_EQ(gBlocks.calls, k.blocks);
        EXPECT_TRUE(gBlocks.live.empty());
        for (int failAt = 1; failAt <= k.blocks; failAt++) {
            SCOPED_TRACE("block " + std::to_string(failAt));
            gBlocks = WatchedBlocks();
            gBlocks.failAt = failAt;
            TestPicture picture = MakeTestPicture(k.shape);
            FillRamp(&picture);
            CheckPointLog log;
            EXPECT_EQ(RunTonePass(WholeViewOf(&picture), field, CheckPointInto(&log), options),
                      kTonePassOutOfMemory);
            EXPECT_EQ(gBlocks.calls, failAt) << "nothing asked for after the failure";
            EXPECT_TRUE(gBlocks.live.empty()) << gBlocks.live.size() << " blocks left";
            // An empty log means that all blocks are taken before the first check point: a pass
            // that runs out of memory has reported no progress.
            EXPECT_TRUE(log.calls.empty());
            EXPECT_EQ(picture.output, std::vector<uint8_t>(picture.output.size(), 0xA5));
        }
    }
}

// Counts the threads at every check point and stops at the chosen one. The helpers
// start one another while the pass goes on: with a count to wait for, each check point
// first waits until there are that many.
struct ThreadWatch {
    int mostThreads = 0;
    int calls = 0;
    int stopAt = 0;     // 0: never
    int waitForAt = 0;  // 0: count at once
};

// Returning false asks the pass to stop, which happens on the call whose number is stopAt. The
// highest count is kept, so helpers that end during later check points do not lower it.
bool WatchThreads(void* context, int32_t, int32_t) {
    ThreadWatch* watch = static_cast<ThreadWatch*>(context);
    // Once every helper has been seen the rest may end as the rows run out.
    const bool waits = watch->waitForAt && watch->mostThreads < watch->waitForAt;
    const int n = waits ? ThreadsOnceThereAre(watch->waitForAt) : ThreadsOfThisProcess();
    if (n > watch->mostThreads) watch->mostThreads = n;
    return ++watch->calls != watch->stopAt;
}

TEST(TonePass, HelperThreadsWorkDuringThePassAndNoneOutlivesIt) {
    // A pass with a helper first, so that the runtime's threads are there before counting.
    const int first = ThreadsOfThisProcess();
    TestPicture warmUp = MakeTestPicture({450, 40, 3, 1});
    FillRamp(&warmUp);
    ASSERT_EQ(RunTonePass(WholeViewOf(&warmUp), DefaultField(), ToneCheckPoint{nullptr, nullptr},
                          MembersOption(2)),
              kTonePassFinished);
    const int before = ThreadsOnceThereAre(first + kRuntimeThreads);
    ASSERT_GT(before, 0);
    for (bool cancel : {false, true}) {
        SCOPED_TRACE(cancel ? "cancelled" : "finished");
        TestPicture picture = MakeTestPicture({450, 40, 3, 1});
        FillRamp(&picture);
        ThreadWatch watch;
        // Stopping at the second call still leaves the first one to wait for all the helpers, so
        // the cancelled pass too is seen with its full crew before it ends.
        watch.stopAt = cancel ? 2 : 0;
        watch.waitForAt = before + 5;
        EXPECT_EQ(RunTonePass(WholeViewOf(&picture), DefaultField(),
                              ToneCheckPoint{WatchThreads, &watch}, MembersOption(6)),
                  cancel ? kTonePassCancelled : kTonePassFinished);
        EXPECT_EQ(watch.mostThreads, before + 5) << "five helpers beside the caller's thread";
        // Waits for the count to settle instead of reading it once, as a thread that is just
        // ending may still be listed. Both the finished and the cancelled pass must come back to
        // the starting number.
        EXPECT_EQ(ThreadsOnceThereAre(before), before);
    }
}

// Puts the thread's processors back however the test ends.
struct ScopedAffinity {
    cpu_set_t saved;
    bool held = false;
    // A process id of 0 means the calling thread. If the mask cannot be read, held stays false and
    // the destructor leaves the affinity alone, since saved then has no meaningful content.
    ScopedAffinity() { held = sched_getaffinity(0, sizeof saved, &saved) == 0; }
    ~ScopedAffinity() {
        if (held) sched_setaffinity(0, sizeof saved, &saved);
    }
};

TEST(TonePass, UnderAOneProcessorAffinityThePassStartsNoHelper) {
    const ScopedAffinity restore;
    ASSERT_TRUE(restore.held);
    // Has to be read before the mask is narrowed; it is the number that must return at the end.
    const int all = UsableProcessorCount();
    cpu_set_t one;
    CPU_ZERO(&one);
    // Picks the lowest processor from the saved mask and not simply number 0, which this thread
    // may not be allowed to use; a mask without any permitted processor would be refused.
    for (int cpu = 0; cpu < CPU_SETSIZE; cpu++)
        if (CPU_ISSET(cpu, &restore.saved)) {
            CPU_SET(cpu, &one);
            break;
        }
    ASSERT_EQ(sched_setaffinity(0, sizeof one, &one), 0);
    EXPECT_EQ(UsableProcessorCount(), 1);
    const int before = ThreadsOfThisProcess();
    // Work enough for many members, had the machine's count been taken.
    TestPicture picture = MakeTestPicture({1200, 1000, 3, 1});
    FillRamp(&picture);
    // With no count to wait for, each check point counts at once. The default options leave the
    // number of members to the pass, so a highest count equal to the one before means that it
    // started no thread.
    ThreadWatch watch;
    EXPECT_EQ(RunTonePass(WholeViewOf(&picture), DefaultField(true),
                          ToneCheckPoint{WatchThreads, &watch}, DefaultTonePassOptions()),
              kTonePassFinished);
    EXPECT_EQ(watch.mostThreads, before);
    // Put back by hand so that the count can be compared while the test still runs. The destructor
    // then sets the same mask once more, and is what restores it when an assertion ends the test
    // early.
    sched_setaffinity(0, sizeof restore.saved, &restore.saved);
    EXPECT_EQ(UsableProcessorCount(), all);
}

}  // namespace
