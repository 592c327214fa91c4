// The plug-in's layer over the engine: what it takes from the host's record, the
// parameter handle and the globals, and what it gives back to the host. What the pass
// itself does is tone_pass_test's.
#include <gtest/gtest.h>

#include <algorithm>
#include <stdlib.h>

#include <set>
#include <string>
#include <vector>

#include "engine/sample_values.h"
#include "memory/block_heap.h"
#include "record_over_picture.h"
#include "reference_render_tone.h"
#include "render/render_tone.h"
#include "scoped_seam.h"

namespace {

// Puts back the module-wide values a test changes.
struct ModuleStateGuard {
    // The value is taken when the guard is constructed, so the guard has to be declared before a
    // test sets gHostKind. The destructor also runs when a failed ASSERT leaves the test early, so
    // later tests don't inherit the changed host.
    int32_t hostKind = gHostKind;
    ~ModuleStateGuard() { gHostKind = hostKind; }
};

// The samples depend on position alone, so two pictures of one shape get identical input and their
// outputs can be compared byte for byte. For example, row 1, column 2, plane 1 gives 37 + 22 + 53
// = 112. The modulo keeps every sample at or below full scale.
void FillRamp(TestPicture* picture) {
    const uint32_t full = FullScaleOf(picture->shape);
    FillInput(picture, [&](int r, int c, int p) {
        return uint32_t((r * 37 + c * 11 + p * 53) % (full + 1));
    });
}

// Gives the sample size a picture must have to match its image mode. A mode not listed counts as
// 8-bit, so a further 16-bit mode has to be added here before a test can use it.
int BytesOfMode(int16_t mode) {
    switch (mode) {
    case plugInModeGray16:
    case plugInModeRGB48:
    case plugInModeCMYK64:
    case plugInModeDeepMultichannel:
    case plugInModeDuotone16:
        return 2;
    default:
        return 1;
    }
}

// The layer fields a host of the layer interface fills; all zero from an older host.
struct LayerFields {
    // The tables fill these fields by position: {4, 1, 0, 0} is four layer planes with a
    // transparency plane behind them, and {0, 0, 0, 5} is a flat document of five planes.
    int16_t layerPlanes;
    int16_t transparency;
    int16_t layerMasks;
    int16_t nonLayerPlanes;
};

const LayerFields kOlderHost = {0, 0, 0, 0};

void SetLayerFields(const LayerFields& fields, FilterRecord* record) {
    record->inLayerPlanes = fields.layerPlanes;
    record->inTransparencyMask = fields.transparency;
    record->inLayerMasks = fields.layerMasks;
    record->inNonLayerPlanes = fields.nonLayerPlanes;
}

// What the layer must hand the engine: the record's rectangle of its buffers, the
// planes before an alpha plane thresholded, the field of the clamped parameters.
struct LayerCase {
    int16_t mode;
    int32_t planes;
    // The expected number of leading planes to threshold, written out by hand for each row. It
    // goes straight to the engine in the comparison run, so it is independent of how the layer
    // reads the record.
    int32_t thresholded;
    VRect rect;
    ToneParams params;
    // A row that leaves this out describes an older host, which is how the table tells a host that
    // says nothing from one that calls the document flat.
    LayerFields fields = kOlderHost;
};

// Renders each case twice, once through the layer with a host record and once by calling the
// engine with the values the row expects. Equal output means the layer derived the same rectangle,
// plane count and field from the record.
TEST(RenderTone, HandsTheEngineTheRecordsPixelsPlanesAndField) {
    // Each row gives mode, planes, thresholded planes, rectangle, parameters and, where they
    // matter, the layer fields. Rectangles have to fit the picture of 20 rows by 24 columns. The
    // row with scale -5 and antialias 7 checks that parameters are clamped before the field is
    // made.
    const LayerCase cases[] = {
        {plugInModeGrayScale, 1, 1, {0, 0, 20, 24}, {-90, 2, 3, -5, 0}},
        {plugInModeGrayScale, 2, 1, {3, 4, 17, 20}, {-90, 2, 3, -5, 1}},
        {plugInModeRGBColor, 3, 3, {0, 0, 20, 24}, {10, 3, 0, 0, 1}},
        {plugInModeRGBColor, 4, 3, {1, 2, 19, 23}, {-60, 1, 7, 7, 0}},
        {plugInModeMultichannel, 5, 5, {0, 0, 20, 24}, {0, 1, 0, 0, 0}},
        {plugInModeMultichannel, 10, 10, {0, 0, 20, 24}, {0, 1, 0, 0, 1}},
        {plugInModeGray16, 1, 1, {0, 0, 20, 24}, {-97, 1, 0, 0, 0}},
        {plugInModeGray16, 2, 1, {2, 0, 20, 11}, {-97, 1, 0, 0, 1}},
        {plugInModeRGB48, 3, 3, {0, 0, 20, 24}, {-20, 4, -500, 600, 0}},
        {plugInModeRGB48, 4, 3, {0, 0, 20, 24}, {-20, 4, -500, 600, 1}},
        {plugInModeRGBColor, 3, 3, {0, 0, 20, 24}, {32767, -5, 5000, -5000, 7}},
        // Grey and RGB go by their plane count whatever the layer fields say.
        {plugInModeRGBColor, 4, 3, {0, 0, 20, 24}, {-60, 1, 7, 7, 1}, {0, 0, 0, 4}},
        {plugInModeGrayScale, 2, 1, {0, 0, 20, 24}, {-60, 1, 7, 7, 0}, {2, 0, 0, 0}},
        {plugInModeRGB48, 3, 3, {0, 0, 20, 24}, {-60, 1, 7, 7, 0}, {2, 1, 0, 0}},
        // CMYK: four planes are four inks; a fifth behind them is transparency when the
        // host says so or says nothing, an ink of a flat document otherwise.
        {plugInModeCMYKColor, 4, 4, {0, 0, 20, 24}, {-90, 2, 3, -5, 0}},
        {plugInModeCMYKColor, 4, 4, {1, 2, 19, 23}, {-90, 2, 3, -5, 1}, {0, 0, 0, 4}},
        {plugInModeCMYKColor, 5, 4, {0, 0, 20, 24}, {-90, 2, 3, -5, 1}, {4, 1, 0, 0}},
        {plugInModeCMYKColor, 5, 4, {0, 0, 20, 24}, {-90, 2, 3, -5, 0}},
        {plugInModeCMYKColor, 5, 5, {0, 0, 20, 24}, {-90, 2, 3, -5, 1}, {0, 0, 0, 5}},
        {plugInModeCMYKColor, 4, 4, {0, 0, 20, 24}, {-90, 2, 3, -5, 1}, {4, 1, 0, 0}},
        {plugInModeCMYKColor, 6, 4, {0, 0, 20, 24}, {-90, 2, 3, -5, 0}, {4, 1, 1, 0}},
        {plugInModeCMYK64, 4, 4, {0, 0, 20, 24}, {-97, 1, 0, 0, 1}},
        {plugInModeCMYK64, 5, 4, {2, 0, 20, 11}, {-97, 1, 0, 0, 1}, {4, 1, 0, 0}},
        {plugInModeCMYK64, 5, 4, {0, 0, 20, 24}, {-97, 1, 0, 0, 0}},
        // Duotone: one tone plane, and transparency behind it.
        {plugInModeDuotone, 1, 1, {0, 0, 20, 24}, {-20, 4, -500, 600, 0}},
        {plugInModeDuotone, 2, 1, {0, 0, 20, 24}, {-20, 4, -500, 600, 1}, {1, 1, 0, 0}},
        {plugInModeDuotone, 2, 1, {0, 0, 20, 24}, {-20, 4, -500, 600, 1}},
        {plugInModeDuotone16, 1, 1, {0, 0, 20, 24}, {-20, 4, -500, 600, 1}},
        {plugInModeDuotone16, 2, 1, {0, 0, 20, 24}, {-20, 4, -500, 600, 0}, {1, 1, 0, 0}},
        // Multichannel: every channel is an ink unless the host names a transparency.
        {plugInModeMultichannel, 2, 2, {0, 0, 20, 24}, {0, 1, 0, 0, 1}},
        {plugInModeMultichannel, 4, 4, {0, 0, 20, 24}, {0, 1, 0, 0, 0}},
        {plugInModeMultichannel, 3, 2, {0, 0, 20, 24}, {0, 1, 0, 0, 1}, {2, 1, 0, 0}},
        {plugInModeDeepMultichannel, 2, 2, {0, 0, 20, 24}, {0, 1, 0, 0, 1}},
        {plugInModeDeepMultichannel, 10, 8, {0, 0, 20, 24}, {0, 1, 0, 0, 1}, {0, 0, 0, 10}},
        {plugInModeDeepMultichannel, 4, 3, {0, 0, 20, 24}, {0, 1, 0, 0, 0}, {3, 1, 0, 0}},
    };
    // The loop variable has to stay a reference into the table, because the trace below gets the
    // case number by subtracting the table's address from the element's.
    for (const LayerCase& k : cases) {
        SCOPED_TRACE("mode " + std::to_string(k.mode) + " planes " + std::to_string(k.planes) +
                     " case " + std::to_string(&k - cases));
        const PictureShape shape{20, 24, k.planes, BytesOfMode(k.mode)};
        TestPicture picture = MakeTestPicture(shape);
        FillRamp(&picture);
        RecordOverPicture host;
        SetUpRecord(&host, &picture, k.mode);
        SetLayerFields(k.fields, &host.record);
        host.params = k.params;
        host.globals.renderRect = k.rect;
        RenderTone(&host.globals);
        EXPECT_EQ(host.result, noErr);

        // A second picture with the same ramp and untouched output, so that nothing the layer
        // wrote can leak into the expected bytes.
        TestPicture direct = MakeTestPicture(shape);
        FillRamp(&direct);
        const PixelRect rect{k.rect.top, k.rect.left, k.rect.bottom, k.rect.right};
        // Null check point members let the engine run without a host, and factor 1.0 asks for full
        // resolution. If this run did not finish, its output would be no reference, hence the
        // ASSERT.
        ASSERT_EQ(RunTonePass(ViewOf(&direct, rect, k.thresholded),
                              ReferenceField(ClampedParams(k.params), 1.0),
                              ToneCheckPoint{nullptr, nullptr}, DefaultTonePassOptions()),
                  kTonePassFinished);
        // The whole buffers are compared, including the bytes outside the rectangle, so a stray
        // write by the layer shows up as well.
        EXPECT_TRUE(picture.output == direct.output);
    }
}

// A print document of each mode, 8 and 16 bits, with and without a transparency plane
// behind its inks, with and without antialiasing.
struct PrintCase {
    int16_t mode;
    // Ink planes only. A transparency plane comes on top of this number, so CMYK with transparency
    // has five planes in the picture.
    int32_t inks;
    bool transparency;
    int16_t antialias;
};

// Crosses six modes with transparency and antialiasing, each off and on, which makes 24 cases.
std::vector<PrintCase> PrintCases() {
    const struct {
        int16_t mode;
        int32_t inks;
    } modes[] = {{plugInModeCMYKColor, 4},    {plugInModeCMYK64, 4},
                 {plugInModeMultichannel, 3}, {plugInModeDeepMultichannel, 3},
                 {plugInModeDuotone, 1},      {plugInModeDuotone16, 1}};
    std::vector<PrintCase> cases;
    for (const auto& m : modes)
        for (bool transparency : {false, true})
            for (int16_t aa : {0, 1}) cases.push_back({m.mode, m.inks, transparency, aa});
    return cases;
}

std::string NameOf(const PrintCase& k) {
    return "mode " + std::to_string(k.mode) + (k.transparency ? " with" : " without") +
           " transparency, antialias " + std::to_string(k.antialias);
}

// The host's layout of a print case: a layer with its transparency, or a flat document.
LayerFields FieldsOf(const PrintCase& k) {
    // The inks are layer planes here and the transparency plane is announced separately. Four inks
    // give {4, 1, 0, 0} for a picture of five planes.
    if (k.transparency) return {int16_t(k.inks), 1, 0, 0};
    return {0, 0, 0, int16_t(k.inks)};
}

// Ink planes hold every value from no ink (full scale) to full ink (0); the
// transparency plane every value, above full scale too in 16 bits.
void FillPrintPicture(TestPicture* picture, int32_t inks) {
    const uint32_t full = FullScaleOf(picture->shape);
    const uint32_t top = picture->shape.bytesPerSample == 2 ? 65535u : 255u;
    FillInput(picture, [&](int r, int c, int p) {
        // The transparency plane follows the inks, so its index equals their number. The modulus
        // is the sample type's range rather than full scale: in 16 bits, row 0, column 1 gives
        // 104729 % 65536 = 39193, which is above the full scale of 32768.
        if (p >= inks) return uint32_t((r * 7919 + c * 104729) % (top + 1));
        // In 16 bits the factor is 32768 / 255 + 1 = 129. Without it the sums would stay within
        // the lowest few per cent of the range, and the ink planes would hardly exercise the
        // thresholds.
        return uint32_t((r * 37 + c * 11 + p * 53) * (full / 255 + 1) % (full + 1));
    });
}

// Renders one print case over the whole picture through the layer and returns the picture, which
// holds both input and output, so callers can compare the two sample by sample.
TestPicture RenderPrintCase(const PrintCase& k, const ToneParams& params) {
    const int32_t planes = k.inks + (k.transparency ? 1 : 0);
    TestPicture picture = MakeTestPicture({26, 31, planes, BytesOfMode(k.mode)});
    FillPrintPicture(&picture, k.inks);
    RecordOverPicture host;
    SetUpRecord(&host, &picture, k.mode);
    SetLayerFields(FieldsOf(k), &host.record);
    host.params = params;
    // The case decides antialiasing, so whatever the caller's params hold in that member has no
    // effect.
    host.params.antialias = k.antialias;
    RenderTone(&host.globals);
    EXPECT_EQ(host.result, noErr);
    return picture;
}

// Every ink sample ends empty or full, or on one of the five levels with
// antialiasing, and each level turns up; the transparency plane comes back as it was
// (a 16-bit value above full scale as full scale).
TEST(RenderTone, PrintModesEndEveryInkSampleOnALevelAndCarryTheTransparency) {
    for (const PrintCase& k : PrintCases()) {
        SCOPED_TRACE(NameOf(k));
        const TestPicture picture = RenderPrintCase(k, {-90, 2, 3, -5, 0});
        const bool wide = picture.shape.bytesPerSample == 2;
        std::set<uint32_t> levels;
        // Without antialiasing the step is 4, which leaves 0 and 1; with it the values are 0,
        // 0.25, 0.5, 0.75 and 1. The engine's own conversion turns them into samples, so rounding
        // agrees with the output.
        for (int step = 0; step <= 4; step += k.antialias ? 1 : 4) {
            const float x = float(step) * 0.25f;
            levels.insert(wide ? PlaneToSample16(x) : PlaneToSample8(x));
        }
        // Collects the levels that really occur. Checking membership alone would also pass for an
        // output that is entirely empty or entirely full.
        std::set<uint32_t> seen;
        for (int r = 0; r < picture.shape.rows; r++)
            for (int c = 0; c < picture.shape.columns; c++) {
                for (int p = 0; p < k.inks; p++) {
                    const uint32_t v = OutputSample(picture, r, c, p);
                    ASSERT_EQ(levels.count(v), 1u)
                        << r << "," << c << " plane " << p << ": " << v;
                    seen.insert(v);
                }
                if (!k.transparency) continue;
                const uint32_t in = InputSample(picture, r, c, k.inks);
                // A 16-bit 40000 is expected back as 32768, while 20000 and any 8-bit value are
                // expected unchanged.
                const uint32_t carried = wide && in > 32768 ? 32768 : in;
                ASSERT_EQ(OutputSample(picture, r, c, k.inks), carried) << r << "," << c;
            }
        EXPECT_EQ(seen, levels);
    }
}

// The same rule as for a colour plane: each ink plane comes out as the same samples
// do as the one plane of a grey picture of the same depth.
TEST(RenderTone, EachInkPlaneIsThresholdedAsAGreyPlane) {
    const ToneParams params = {-60, 1, 7, -3, 0};
    for (const PrintCase& k : PrintCases()) {
        SCOPED_TRACE(NameOf(k));
        const TestPicture print = RenderPrintCase(k, params);
        const bool wide = print.shape.bytesPerSample == 2;
        for (int p = 0; p < k.inks; p++) {
            TestPicture grey = MakeTestPicture(
                {print.shape.rows, print.shape.columns, 1, print.shape.bytesPerSample});
            // The grey picture takes its samples from the print picture's input, not from its
            // output, so both renders start from the same values.
            FillInput(&grey, [&](int r, int c, int) { return InputSample(print, r, c, p); });
            RecordOverPicture host;
            // The grey mode has to match the sample size copied from the print picture, since the
            // record describes the buffers by this mode.
            SetUpRecord(&host, &grey, wide ? plugInModeGray16 : plugInModeGrayScale);
            host.params = params;
            host.params.antialias = k.antialias;
            RenderTone(&host.globals);
            // Plane p is compared with the grey plane at the same position. This holds only if the
            // thresholds do not depend on the plane's index or on the other planes.
            for (int r = 0; r < print.shape.rows; r++)
                for (int c = 0; c < print.shape.columns; c++)
                    ASSERT_EQ(OutputSample(print, r, c, p), OutputSample(grey, r, c, 0))
                        << r << "," << c << " plane " << p;
        }
    }
}

TEST(RenderTone, ZeroColumnStrideMeansPackedPixels) {
    for (int16_t mode : {plugInModeRGBColor, plugInModeRGB48}) {
        const PictureShape shape{15, 21, 3, BytesOfMode(mode)};
        std::vector<uint8_t> outputs[2];
        for (int stride = 0; stride < 2; stride++) {
            TestPicture picture = MakeTestPicture(shape);
            FillRamp(&picture);
            RecordOverPicture host;
            SetUpRecord(&host, &picture, mode);
            host.params = {-80, 1, 2, 3, 1};
            // Starting at row 2, column 5 makes the column stride count twice, in finding the
            // first pixel and in stepping along a row.
            host.globals.renderRect = {2, 5, 14, 19};
            // The first run clears both strides, and the second keeps those the set-up gave for
            // packed pixels. Equal outputs mean zero was read as the packed stride.
            if (stride == 0) host.record.inColumnBytes = host.record.outColumnBytes = 0;
            RenderTone(&host.globals);
            EXPECT_EQ(host.result, noErr);
            outputs[stride] = picture.output;
        }
        EXPECT_TRUE(outputs[0] == outputs[1]) << "mode " << mode;
        // Two runs that wrote nothing would be equal too. The output starts filled with 0xA5, so
        // this shows that the pass did write.
        EXPECT_NE(outputs[1], std::vector<uint8_t>(outputs[1].size(), 0xA5));
    }
}

TEST(RenderTone, OutOfRangeParametersRenderAsTheirClampedValues) {
    // Scale 0 and coarseness -101 lie one step outside their ranges and the 16-bit extremes lie
    // far outside. The last row sits exactly on limits and has to pass unchanged.
    const ToneParams delivered[] = {{0, 0, 0, 0, 0},           {-101, 1, 0, 0, 0},
                                    {-32768, -32768, 0, 0, 1}, {32767, 32767, 32767, 32767, 2},
                                    {5, 3, -32768, 32767, -1}, {-100, 1, 1000, -1000, 1}};
    const PictureShape shape{30, 30, 3, 1};
    for (const ToneParams& p : delivered) {
        TestPicture picture = MakeTestPicture(shape);
        FillRamp(&picture);
        RecordOverPicture host;
        SetUpRecord(&host, &picture, plugInModeRGBColor);
        host.params = p;
        RenderTone(&host.globals);
        EXPECT_EQ(host.result, noErr);
        // The layer has to clamp a copy: host.params is the block behind the parameter handle and
        // must still hold the delivered values afterwards.
        EXPECT_EQ(memcmp(&host.params, &p, sizeof p), 0) << "the stored block is kept";

        TestPicture clamped = MakeTestPicture(shape);
        FillRamp(&clamped);
        RecordOverPicture clampedHost;
        SetUpRecord(&clampedHost, &clamped, plugInModeRGBColor);
        clampedHost.params = ClampedParams(p);
        RenderTone(&clampedHost.globals);
        EXPECT_EQ(picture.output, clamped.output);
    }
}

TEST(RenderTone, NoParameterHandleRendersTheDefaults) {
    const PictureShape shape{30, 30, 3, 1};
    std::vector<uint8_t> outputs[2];
    for (int handle = 0; handle < 2; handle++) {
        TestPicture picture = MakeTestPicture(shape);
        FillRamp(&picture);
        RecordOverPicture host;
        SetUpRecord(&host, &picture, plugInModeRGBColor);
        // The other run keeps the handle and the block as the set-up left them, so the comparison
        // relies on that block holding the defaults.
        if (handle == 0) host.record.parameters = nullptr;
        RenderTone(&host.globals);
        EXPECT_EQ(host.result, noErr);
        outputs[handle] = picture.output;
    }
    EXPECT_TRUE(outputs[0] == outputs[1]);
}

// Returns the done values in call order and checks each total on the way. It reads the module-wide
// gHostCalls, so it belongs after the run in question and before the next one is set up.
std::vector<int32_t> ProgressDone(int32_t expectedTotal) {
    std::vector<int32_t> done;
    for (const HostProgress& r : gHostCalls.progress) {
        EXPECT_EQ(r.total, expectedTotal);
        done.push_back(r.done);
    }
    return done;
}

// With antialiasing the noise stage's check points come every 100 image rows (200 map
// rows) and count image rows, so that the bar only grows into the threshold stage.
TEST(RenderTone, ReportsProgressAndAsksForAbortAtEachCheckPointThenReportsTheEnd) {
    const std::vector<int32_t> plain = {0,    200,  400,  450,  650,  850, 900,
                                        1100, 1300, 1350, 1550, 1750, 1801};
    std::vector<int32_t> antialiased = {0, 100, 200, 300, 400};
    antialiased.insert(antialiased.end(), plain.begin() + 3, plain.end());
    for (int16_t aa : {0, 1}) {
        TestPicture picture = MakeTestPicture({450, 3, 3, 1});
        RecordOverPicture host;
        SetUpRecord(&host, &picture, plugInModeRGBColor);
        host.params.antialias = aa;
        RenderTone(&host.globals);
        const std::vector<int32_t> done = ProgressDone(1800);
        EXPECT_EQ(done, aa ? antialiased : plain);
        EXPECT_TRUE(std::is_sorted(done.begin(), done.end()));
        EXPECT_EQ(gHostCalls.abortCalls, int(aa ? antialiased.size() : plain.size()) - 1);
    }
}

// Fails every block from the chosen one on.
int gBlocksUntilFailure = 0;
void* FailingAllocate(size_t bytes) {
    // The count drops before the test: 1 fails the first block, while 2 lets the first through and
    // fails the second. It keeps falling, so later requests fail as well.
    return --gBlocksUntilFailure > 0 ? malloc(bytes) : nullptr;
}

TEST(RenderTone, ResultTellsHowThePassEnded) {
    struct Case {
        const char* name;
        // The 1-based abort call that answers stop; 0 lets the pass run to its end. Each check
        // point reports before it asks, so stopping at call 5 leaves five reports.
        int abortAt;
        int blocksUntilFailure;  // 0: none fails
        int16_t result;
        std::vector<int32_t> reports;
    };
    const Case cases[] = {
        {"finished",
         0,
         0,
         noErr,
         {0, 200, 400, 450, 650, 850, 900, 1100, 1300, 1350, 1550, 1750, 1801}},
        {"aborted at the first", 1, 0, userCanceledErr, {0}},
        {"aborted in the second stage", 5, 0, userCanceledErr, {0, 200, 400, 450, 650}},
        {"aborted at the last",
         12,
         0,
         userCanceledErr,
         {0, 200, 400, 450, 650, 850, 900, 1100, 1300, 1350, 1550, 1750}},
        {"first block fails", 0, 1, memFullErr, {}},
        {"second block fails", 0, 2, memFullErr, {}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        ModuleStateGuard guard;
        TestPicture picture = MakeTestPicture({450, 5, 3, 1});
        FillRamp(&picture);
        RecordOverPicture host;
        SetUpRecord(&host, &picture, plugInModeRGBColor);
        // A value the layer would not store itself, so the check below can tell a result left
        // alone from one that was set.
        host.result = 77;
        gHostCalls.abortAtCall = k.abortAt;
        gBlocksUntilFailure = k.blocksUntilFailure;
        // Null hooks leave the heap working as usual, which the finished and aborted cases need.
        // Both failing cases expect no reports, so both blocks have to be requested before the
        // first check point.
        const BlockHeapHooks hooks = {k.blocksUntilFailure ? FailingAllocate : nullptr, nullptr};
        const ScopedSeam heap(&gBlockHeapHooks, hooks);
        RenderTone(&host.globals);
        EXPECT_EQ(host.result, k.result == noErr ? 77 : k.result) << "noErr is not stored";
        EXPECT_EQ(ProgressDone(1800), k.reports);
        if (k.result != noErr) {
            // A pass that ends early leaves the output at its filler, even when stopped at the
            // twelfth and last check point. Output may therefore not be written before that one
            // has been answered.
            EXPECT_EQ(picture.output, std::vector<uint8_t>(picture.output.size(), 0xA5));
        }
    }
}

TEST(RenderTone, EmptyRectangleDoesNothing) {
    ModuleStateGuard guard;
    // Under After Effects the layer keeps track of the full width, so this setting gives the check
    // on fullWholeWidth its meaning: an empty rectangle has to return before the width is looked
    // at.
    gHostKind = hostAfterEffects;
    // No rows, no columns, bottom above top, and right left of left with a negative edge. The
    // reversed ones would slip past a test for zero size alone.
    const VRect empties[] = {{0, 0, 0, 5}, {0, 0, 5, 0}, {4, 0, 2, 5}, {0, 5, 5, -3}};
    for (const VRect& r : empties) {
        TestPicture picture = MakeTestPicture({5, 5, 3, 1});
        RecordOverPicture host;
        SetUpRecord(&host, &picture, plugInModeRGBColor);
        host.globals.renderRect = r;
        host.globals.fullWholeWidth = 4321;
        host.result = 77;
        RenderTone(&host.globals);
        EXPECT_EQ(host.result, 77);
        EXPECT_TRUE(gHostCalls.progress.empty());
        EXPECT_EQ(gHostCalls.abortCalls, 0);
        EXPECT_EQ(picture.output, std::vector<uint8_t>(picture.output.size(), 0xA5));
        EXPECT_EQ(host.globals.fullWholeWidth, 4321);
    }
}

TEST(HostResolutionFactor, FollowsFullHalfAndQuarterWidths) {
    TestPicture picture = MakeTestPicture({1, 1, 1, 1});
    RecordOverPicture host;
    SetUpRecord(&host, &picture, plugInModeGrayScale);
    host.globals.fullWholeWidth = 0;
    struct Step {
        int16_t width;
        double factor;
        int32_t fullAfter;
    };
    // The steps build on each other through fullWholeWidth, so their order matters. With 1001
    // stored, 251 is (1001 + 3) / 4 and 501 is (1001 + 1) / 2. A width that fits neither, such as
    // 334 after 1000, becomes the new full width. With 2 stored, width 1 fits both formulas and
    // the quarter wins.
    const Step steps[] = {
        {1000, 1, 1000}, {250, 0.25, 1000}, {500, 0.5, 1000}, {334, 1, 334}, {1000, 1, 1000},
        {1001, 1, 1001}, {251, 0.25, 1001}, {501, 0.5, 1001}, {2, 1, 2},     {1, 0.25, 2}};
    for (const Step& s : steps) {
        host.record.wholeSize.h = s.width;
        EXPECT_EQ(HostResolutionFactor(&host.globals), s.factor) << s.width;
        EXPECT_EQ(host.globals.fullWholeWidth, s.fullAfter) << s.width;
    }
}

// Output plane 0 of a constant grey picture, so the pattern is the threshold field;
// the globals' full width after the pass comes back in fullWidth.
std::vector<uint32_t> RenderConstant(int32_t side, ToneParams params, int16_t wholeWidth,
                                     int32_t* fullWidth) {
    TestPicture picture = MakeTestPicture({side, side, 1, 1});
    // With one input value everywhere, differences between output samples can come only from the
    // thresholds.
    FillInput(&picture, [](int, int, int) { return 120u; });
    RecordOverPicture host;
    SetUpRecord(&host, &picture, plugInModeGrayScale);
    host.params = params;
    host.record.wholeSize.h = wholeWidth;
    // The caller's value goes in before the pass and is replaced afterwards, so passing the same
    // variable to successive calls imitates a host that keeps its globals between renders.
    host.globals.fullWholeWidth = *fullWidth;
    RenderTone(&host.globals);
    EXPECT_EQ(host.result, noErr);
    *fullWidth = host.globals.fullWholeWidth;
    std::vector<uint32_t> pattern;
    for (int r = 0; r < side; r++)
        for (int c = 0; c < side; c++) pattern.push_back(OutputSample(picture, r, c, 0));
    return pattern;
}

TEST(RenderTone, AfterEffectsHalfResolutionSamplesEveryOtherFullPixel) {
    ModuleStateGuard guard;
    gHostKind = hostAfterEffects;
    const ToneParams params = {-95, 1, 3, -2, 0};
    int32_t fullWidth = 0;
    // The full-size render has to come first: it stores 1000 as the full width, and width 500
    // counts as half resolution only against that.
    const std::vector<uint32_t> full = RenderConstant(32, params, 1000, &fullWidth);
    ASSERT_EQ(fullWidth, 1000);
    const std::vector<uint32_t> half = RenderConstant(16, params, 500, &fullWidth);
    ASSERT_EQ(fullWidth, 1000);
    // Half-resolution pixel (3, 5), index 53, has to equal full-resolution pixel (6, 10), index
    // 202. The factor thus has to apply to the offsets as well as to the pixel positions.
    for (int r = 0; r < 16; r++)
        for (int q = 0; q < 16; q++) ASSERT_EQ(half[r * 16 + q], full[2 * r * 32 + 2 * q]);
    // A uniform pattern would satisfy the comparison above whatever pixels were sampled.
    EXPECT_NE(std::set<uint32_t>(full.begin(), full.end()).size(), 1u);

    // Another host renders every call at full resolution, whatever the widths.
    gHostKind = hostPhotoshop;
    fullWidth = 1000;
    const std::vector<uint32_t> other = RenderConstant(16, params, 500, &fullWidth);
    EXPECT_EQ(fullWidth, 1000);
    // The same widths now give the top left quarter of the full pattern: pixel (3, 5) is compared
    // with index 3 * 32 + 5 = 101, with no doubling of positions.
    for (int r = 0; r < 16; r++)
        for (int q = 0; q < 16; q++) ASSERT_EQ(other[r * 16 + q], full[r * 32 + q]);
}

}  // namespace
