#include <dirent.h>
#include <gtest/gtest.h>
#include <math.h>
#include <stdlib.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "fake_image_host.h"
#include "host/block_heap.h"
#include "render/noise.h"
#include "render/pass_members.h"
#include "render/render_tone.h"
#include "scoped_seam.h"

namespace {

// Puts back the module-wide values a test changes.
struct ModuleStateGuard {
    int32_t hostKind = gHostKind;
    int32_t fullWidth = gFullWholeWidth;
    ~ModuleStateGuard() {
        gHostKind = hostKind;
        gFullWholeWidth = fullWidth;
    }
};

uint32_t FullScale(const FakeHost& host) { return host.bytesPerSample == 2 ? 32768u : 255u; }

// A ramp through every level of the depth, different per plane.
void FillRamp(FakeHost& host) {
    const uint32_t full = FullScale(host);
    host.FillIn(
        [&](int r, int c, int p) { return uint32_t((r * 37 + c * 11 + p * 53) % (full + 1)); });
}

std::set<uint32_t> OutputValues(const FakeHost& host, int plane) {
    std::set<uint32_t> values;
    for (int r = 0; r < host.image.rows; r++)
        for (int c = 0; c < host.image.columns; c++) values.insert(host.Out(r, c, plane));
    return values;
}

TEST(RenderTone, OutputHoldsOnlyTheLevelsOfTheMode) {
    struct Case {
        int16_t mode;
        int16_t antialias;
        std::set<uint32_t> levels;
    };
    const Case cases[] = {
        {plugInModeRGBColor, 1, {0, 64, 128, 191, 255}},
        {plugInModeRGBColor, 0, {0, 255}},
        {plugInModeRGB48, 1, {0, 8192, 16384, 24576, 32768}},
        {plugInModeRGB48, 0, {0, 32768}},
    };
    for (const Case& c : cases) {
        FakeHost host(FakeImage{64, 80, 3, c.mode});
        FillRamp(host);
        host.params.antialias = c.antialias;
        RenderTone(&host.globals);
        EXPECT_EQ(host.result, noErr);
        for (int p = 0; p < 3; p++)
            EXPECT_EQ(OutputValues(host, p), c.levels)
                << "mode " << c.mode << " aa " << c.antialias;
    }
}

TEST(RenderTone, EmptyAndFullSamplesKeepTheirValue) {
    for (int16_t mode : {plugInModeGrayScale, plugInModeGray16}) {
        for (int16_t aa : {0, 1}) {
            FakeHost host(FakeImage{30, 30, 1, mode});
            const uint32_t full = FullScale(host);
            // Alternating empty, full, and (16-bit) above full.
            host.FillIn([&](int r, int c, int) {
                const int k = (r + c) % 3;
                return k == 0 ? 0u : (k == 1 || full == 255) ? full : 40000u;
            });
            host.params = {-100, 1, 17, -4, aa};
            RenderTone(&host.globals);
            for (int r = 0; r < 30; r++)
                for (int c = 0; c < 30; c++)
                    ASSERT_EQ(host.Out(r, c, 0), host.In(r, c, 0) == 0 ? 0u : full);
        }
    }
}

TEST(RenderTone, SampleEqualToItsThresholdBecomesFull) {
    // The top-left pixel samples the lattice point (0, 0): noise 0, threshold 0.5,
    // which the 16-bit value 16384 equals exactly.
    for (uint32_t v : {16383u, 16384u}) {
        FakeHost host(FakeImage{1, 1, 1, plugInModeGray16});
        host.SetIn(0, 0, 0, v);
        RenderTone(&host.globals);
        EXPECT_EQ(host.Out(0, 0, 0), v == 16384u ? 32768u : 0u);
    }
}

TEST(RenderTone, ThresholdThatIsNotANumberCountsAsCovered) {
    (void)Noise2D(0.5f, 0.5f);
    const NoiseTables saved = gNoiseTables;
    for (auto& g : gNoiseTables.grad2) g[0] = g[1] = NAN;
    FakeHost host(FakeImage{8, 8, 1, plugInModeGrayScale});
    host.FillIn([](int r, int c, int) { return uint32_t(1 + r * 8 + c); });
    host.params.antialias = 1;
    RenderTone(&host.globals);
    gNoiseTables = saved;
    for (int r = 0; r < 8; r++)
        for (int c = 0; c < 8; c++) EXPECT_EQ(host.Out(r, c, 0), 255u);
}

TEST(RenderTone, ThresholdsColourPlanesAndCarriesTransparencyAndPlanesBeyondEight) {
    struct Case {
        int16_t planes;
        int16_t mode;
        int thresholded;
    };
    const Case cases[] = {{1, plugInModeGrayScale, 1},    {2, plugInModeGrayScale, 1},
                          {3, plugInModeRGBColor, 3},     {4, plugInModeRGBColor, 3},
                          {5, plugInModeMultichannel, 5}, {10, plugInModeMultichannel, 8},
                          {4, plugInModeRGB48, 3}};
    for (const Case& k : cases) {
        FakeHost host(FakeImage{20, 24, k.planes, k.mode});
        FillRamp(host);
        RenderTone(&host.globals);
        const uint32_t full = FullScale(host);
        for (int p = 0; p < k.planes; p++) {
            const bool transferred = p < 8;
            for (int r = 0; r < 20; r++)
                for (int c = 0; c < 24; c++) {
                    const uint32_t in = host.In(r, c, p), out = host.Out(r, c, p);
                    if (p < k.thresholded) {
                        ASSERT_TRUE(out == 0 || out == full) << k.planes << " plane " << p;
                    } else if (transferred) {
                        ASSERT_EQ(out, in) << k.planes << " kept plane " << p;
                    } else {
                        ASSERT_EQ(out, host.bytesPerSample == 2 ? 0xA5A5u : 0xA5u)
                            << k.planes << " plane " << p << " is not touched";
                    }
                }
        }
    }
}

std::vector<int32_t> ProgressDone(int32_t expectedTotal) {
    std::vector<int32_t> done;
    for (const ProgressReport& r : gFakeHostLog.progress) {
        EXPECT_EQ(r.total, expectedTotal);
        done.push_back(r.done);
    }
    return done;
}

TEST(RenderTone, ReportsProgressEvery200RowsOfBothStages) {
    const std::vector<int32_t> plain = {0,    200,  400,  450,  650,  850, 900,
                                        1100, 1300, 1350, 1550, 1750, 1801};
    std::vector<int32_t> antialiased = {0, 200, 400, 600, 800};
    antialiased.insert(antialiased.end(), plain.begin() + 3, plain.end());
    for (int16_t aa : {0, 1}) {
        FakeHost host(FakeImage{450, 3, 3, plugInModeRGBColor});
        host.params.antialias = aa;
        RenderTone(&host.globals);
        EXPECT_EQ(ProgressDone(1800), aa ? antialiased : plain);
        EXPECT_EQ(gFakeHostLog.abortCalls, int(aa ? antialiased.size() : plain.size()) - 1);
    }
}

TEST(RenderTone, CancelStopsWithoutWritingOrFinalReport) {
    struct Case {
        int16_t aa;
        int abortAt;
        std::vector<int32_t> reports;
    };
    const Case cases[] = {{0, 1, {0}},
                          {0, 2, {0, 200}},
                          {1, 5, {0, 200, 400, 600, 800}},
                          {0, 5, {0, 200, 400, 450, 650}}};
    for (const Case& k : cases) {
        FakeHost host(FakeImage{450, 5, 3, plugInModeRGBColor});
        FillRamp(host);
        host.params.antialias = k.aa;
        gFakeHostLog.abortAtCall = k.abortAt;
        RenderTone(&host.globals);
        EXPECT_EQ(host.result, userCanceledErr);
        EXPECT_EQ(ProgressDone(1800), k.reports);
        EXPECT_EQ(host.output, std::vector<uint8_t>(host.output.size(), 0xA5));
    }
}

TEST(RenderTone, EmptyRectangleDoesNothing) {
    ModuleStateGuard guard;
    gHostKind = hostAfterEffects;
    gFullWholeWidth = 4321;
    const Rect empties[] = {{0, 0, 0, 5}, {0, 0, 5, 0}, {4, 0, 2, 5}, {0, 5, 5, -3}};
    for (const Rect& r : empties) {
        FakeHost host(FakeImage{5, 5, 3, plugInModeRGBColor});
        host.globals.renderRect = r;
        host.result = 77;
        RenderTone(&host.globals);
        EXPECT_EQ(host.result, 77);
        EXPECT_TRUE(gFakeHostLog.progress.empty());
        EXPECT_EQ(gFakeHostLog.abortCalls, 0);
        EXPECT_EQ(host.output, std::vector<uint8_t>(host.output.size(), 0xA5));
        EXPECT_EQ(gFullWholeWidth, 4321);
    }
}

TEST(HostResolutionFactor, FollowsFullHalfAndQuarterWidths) {
    ModuleStateGuard guard;
    gFullWholeWidth = 0;
    FakeHost host(FakeImage{1, 1, 1, plugInModeGrayScale});
    struct Step {
        int16_t width;
        double factor;
        int32_t fullAfter;
    };
    const Step steps[] = {
        {1000, 1, 1000}, {250, 0.25, 1000}, {500, 0.5, 1000}, {334, 1, 334}, {1000, 1, 1000},
        {1001, 1, 1001}, {251, 0.25, 1001}, {501, 0.5, 1001}, {2, 1, 2},     {1, 0.25, 2}};
    for (const Step& s : steps) {
        host.record.wholeSize.h = s.width;
        EXPECT_EQ(HostResolutionFactor(&host.globals), s.factor) << s.width;
        EXPECT_EQ(gFullWholeWidth, s.fullAfter) << s.width;
    }
}

// Output plane 0 of a constant grey image, so the pattern is the threshold field.
std::vector<uint32_t> Pattern(FakeHost& host) {
    std::vector<uint32_t> pattern;
    const Rect& rect = host.globals.renderRect;
    for (int r = rect.top; r < rect.bottom; r++)
        for (int c = rect.left; c < rect.right; c++) pattern.push_back(host.Out(r, c, 0));
    return pattern;
}

std::vector<uint32_t> RenderConstant(FakeImage image, ToneParams params, Rect rect,
                                     int16_t wholeWidth = 0) {
    FakeHost host(image);
    host.FillIn([](int, int, int) { return 120u; });
    host.params = params;
    host.globals.renderRect = rect;
    if (wholeWidth) host.record.wholeSize.h = wholeWidth;
    RenderTone(&host.globals);
    EXPECT_EQ(host.result, noErr);
    return Pattern(host);
}

TEST(RenderTone, AfterEffectsHalfResolutionSamplesEveryOtherFullPixel) {
    ModuleStateGuard guard;
    gHostKind = hostAfterEffects;
    gFullWholeWidth = 0;
    const ToneParams params = {-95, 1, 3, -2, 0};
    const std::vector<uint32_t> full = RenderConstant({32, 32, 1, plugInModeGrayScale}, params,
                                                      {0, 0, 32, 32}, 1000);
    const std::vector<uint32_t> half = RenderConstant({16, 16, 1, plugInModeGrayScale}, params,
                                                      {0, 0, 16, 16}, 500);
    ASSERT_EQ(gFullWholeWidth, 1000);
    for (int r = 0; r < 16; r++)
        for (int q = 0; q < 16; q++) ASSERT_EQ(half[r * 16 + q], full[2 * r * 32 + 2 * q]);
    EXPECT_NE(std::set<uint32_t>(full.begin(), full.end()).size(), 1u);
}

TEST(RenderTone, PatternIsAnchoredAtTheRectangleAndShiftedByTheOffsets) {
    const ToneParams base = {-90, 2, 0, 0, 0};
    const FakeImage image{40, 40, 1, plugInModeGrayScale};
    const std::vector<uint32_t> atOrigin = RenderConstant(image, base, {0, 0, 20, 20});
    EXPECT_EQ(RenderConstant(image, base, {13, 9, 33, 29}), atOrigin);
    EXPECT_EQ(RenderConstant(image, base, {0, 0, 20, 20}), atOrigin) << "same field each pass";

    ToneParams shifted = base;
    shifted.xOffset = 3;
    shifted.yOffset = 2;
    const std::vector<uint32_t> moved = RenderConstant(image, shifted, {0, 0, 20, 20});
    for (int r = 0; r < 18; r++)
        for (int c = 0; c < 17; c++)
            ASSERT_EQ(moved[r * 20 + c], atOrigin[(r + 2) * 20 + c + 3]);
    EXPECT_NE(moved, atOrigin);
}

TEST(RenderTone, OutOfRangeParametersRenderAsTheirClampedValues) {
    const ToneParams delivered[] = {{0, 0, 0, 0, 0},           {-101, 1, 0, 0, 0},
                                    {-32768, -32768, 0, 0, 1}, {32767, 32767, 32767, 32767, 2},
                                    {5, 3, -32768, 32767, -1}, {-100, 1, 1000, -1000, 1}};
    const FakeImage image{30, 30, 3, plugInModeRGBColor};
    for (const ToneParams& p : delivered) {
        FakeHost host(image);
        FillRamp(host);
        host.params = p;
        RenderTone(&host.globals);
        EXPECT_EQ(host.result, noErr);
        EXPECT_EQ(memcmp(&host.params, &p, sizeof p), 0) << "the stored block is kept";

        FakeHost clamped(image);
        FillRamp(clamped);
        clamped.params = ClampedParams(p);
        RenderTone(&clamped.globals);
        EXPECT_EQ(host.output, clamped.output);
    }
}

// Counts the pass's blocks, fails the chosen one and knows what is still taken.
struct WatchedBlocks {
    int calls = 0;
    int failAt = 0;  // 1-based; 0: none fails
    std::map<void*, size_t> live;
};
WatchedBlocks gBlocks;

void* WatchedAllocate(size_t bytes) {
    if (++gBlocks.calls == gBlocks.failAt) return nullptr;
    void* block = malloc(bytes);
    if (block) gBlocks.live[block] = bytes;
    return block;
}

void WatchedRelease(void* block) {
    EXPECT_EQ(gBlocks.live.erase(block), 1u) << "a block released twice or never taken";
    free(block);
}

TEST(RenderTone, EachWorkingBlockThatCannotBeHadReportsMemFullAndLeavesNothing) {
    ModuleStateGuard guard;
    const ScopedSeam heap(&gBlockHeapHooks, BlockHeapHooks{WatchedAllocate, WatchedRelease});
    // 600 x 1000 x 8 level bytes need two bands: with the map rows and the band
    // table that is four blocks.
    // With helper threads, each helper's scratch and the crew's block follow.
    struct Case {
        FakeImage image;
        int16_t aa;
        int blocks;
        int32_t members;
    };
    const Case cases[] = {{{1000, 600, 8, plugInModeMultichannel}, 0, 4, 1},
                          {{1000, 600, 10, plugInModeMultichannel}, 1, 4, 1},
                          {{12, 9, 1, plugInModeGray16}, 1, 3, 1},
                          {{1000, 600, 8, plugInModeMultichannel}, 1, 7, 3},
                          {{12, 9, 1, plugInModeGray16}, 0, 5, 2}};
    const PassMemberSettings saved = gPassMemberSettings;
    for (const Case& k : cases) {
        gPassMemberSettings = PassMemberSettings{k.members, 0};
        gBlocks = WatchedBlocks();
        FakeHost reference(k.image);
        FillRamp(reference);
        reference.params.antialias = k.aa;
        RenderTone(&reference.globals);
        ASSERT_EQ(reference.result, noErr);
        ASSERT_EQ(gBlocks.calls, k.blocks);
        EXPECT_TRUE(gBlocks.live.empty());
        for (int failAt = 1; failAt <= k.blocks; failAt++) {
            SCOPED_TRACE("block " + std::to_string(failAt));
            gBlocks = WatchedBlocks();
            gBlocks.failAt = failAt;
            FakeHost host(k.image);
            FillRamp(host);
            host.params.antialias = k.aa;
            RenderTone(&host.globals);
            EXPECT_EQ(host.result, memFullErr);
            EXPECT_EQ(gBlocks.calls, failAt) << "nothing asked for after the failure";
            EXPECT_TRUE(gBlocks.live.empty()) << gBlocks.live.size() << " blocks left";
            EXPECT_TRUE(gFakeHostLog.progress.empty());
            EXPECT_EQ(gFakeHostLog.abortCalls, 0);
            EXPECT_EQ(host.output, std::vector<uint8_t>(host.output.size(), 0xA5));
        }
    }
    gPassMemberSettings = saved;
}

int ThreadsOfThisProcess() {
    int count = 0;
    DIR* tasks = opendir("/proc/self/task");
    if (!tasks) return -1;
    while (const dirent* entry = readdir(tasks)) count += entry->d_name[0] != '.';
    closedir(tasks);
    return count;
}

int gMostThreadsSeen = 0;
void HOSTCALL CountThreads(int32_t, int32_t) {
    const int n = ThreadsOfThisProcess();
    if (n > gMostThreadsSeen) gMostThreadsSeen = n;
}

int gAbortsUntilStop = 0;
Boolean HOSTCALL StopAtSecondCheckPoint(void) { return ++gAbortsUntilStop == 2; }

TEST(RenderTone, HelperThreadsWorkDuringThePassAndNoneOutlivesIt) {
    ModuleStateGuard guard;
    const PassMemberSettings saved = gPassMemberSettings;
    gPassMemberSettings = PassMemberSettings{6, 0};
    const int before = ThreadsOfThisProcess();
    ASSERT_GT(before, 0);
    for (bool cancel : {false, true}) {
        SCOPED_TRACE(cancel ? "cancelled" : "finished");
        FakeHost host({450, 40, 3, plugInModeRGBColor});
        FillRamp(host);
        host.record.progressProc = CountThreads;
        gAbortsUntilStop = 0;
        if (cancel) host.record.abortProc = StopAtSecondCheckPoint;
        gMostThreadsSeen = 0;
        RenderTone(&host.globals);
        EXPECT_EQ(host.result, cancel ? userCanceledErr : noErr);
        EXPECT_EQ(gMostThreadsSeen, before + 5) << "five helpers beside the host's thread";
        EXPECT_EQ(ThreadsOfThisProcess(), before);
    }
    gPassMemberSettings = saved;
}

}  // namespace
