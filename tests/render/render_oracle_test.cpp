// The banded render pass against the scalar reference pass it replaced: for a table
// of cases and for random ones, the same output bytes, the same result and the same
// check points with the same values, also when a check point stops the pass at any of
// them. Then the plug-in's layer over each pass, which must make the same host calls
// (progress, abort, the preview's poll) and store the same result.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <thread>
#include <vector>

#include "engine/noise_row_kernel.h"
#include "engine/pass_members.h"
#include "engine/tone_pass.h"
#include "preview_poll_stand_in.h"
#include "record_over_picture.h"
#include "reference_render_tone.h"
#include "render/plane_roles.h"
#include "render/render_tone.h"
#include "scoped_seam.h"

namespace {

struct PassCase {
    int32_t rows;
    int32_t columns;
    int16_t planes;
    int16_t imageMode;  // 10, 11, 13, 14 and 15 have 16-bit samples
    ToneParams params;
    VRect rect;
    int32_t hostKind = hostOther;
    int16_t wholeWidth = 0;       // After Effects: the width of wholeSize
    int32_t fullWidthBefore = 0;  // After Effects: the globals' full width before the pass
    uint32_t seed = 1;
    uint32_t constant = 0;  // non-zero: every sample holds this value
    // The record's layer fields; all zero as an older host leaves them.
    int16_t layerPlanes = 0;
    int16_t transparency = 0;
    int16_t nonLayerPlanes = 0;
};

void SetLayerFields(const PassCase& k, FilterRecord* record) {
    record->inLayerPlanes = k.layerPlanes;
    record->inTransparencyMask = k.transparency;
    record->inNonLayerPlanes = k.nonLayerPlanes;
}

std::string Name(const PassCase& k) {
    return std::to_string(k.rows) + "x" + std::to_string(k.columns) + " planes " +
           std::to_string(k.planes) + " mode " + std::to_string(k.imageMode) + " rect " +
           std::to_string(k.rect.top) + "," + std::to_string(k.rect.left) + "," +
           std::to_string(k.rect.bottom) + "," + std::to_string(k.rect.right) + " params " +
           std::to_string(k.params.coarseness) + " " + std::to_string(k.params.scale) + " " +
           std::to_string(k.params.xOffset) + " " + std::to_string(k.params.yOffset) + " " +
           std::to_string(k.params.antialias) + " host " + std::to_string(k.hostKind) +
           " layer " + std::to_string(k.layerPlanes) + "+" + std::to_string(k.transparency) +
           "+" + std::to_string(k.nonLayerPlanes);
}

bool SixteenBit(int16_t mode) {
    return mode == plugInModeGray16 || mode == plugInModeRGB48 || mode == plugInModeCMYK64 ||
           mode == plugInModeDeepMultichannel || mode == plugInModeDuotone16;
}

PictureShape ShapeOf(const PassCase& k) {
    return PictureShape{k.rows, k.columns, k.planes, SixteenBit(k.imageMode) ? 2 : 1};
}

// Samples of every kind: empty, full, above full (16-bit), and anything between.
TestPicture PictureOf(const PassCase& k) {
    TestPicture picture = MakeTestPicture(ShapeOf(k));
    if (k.constant) {
        FillInput(&picture, [&](int, int, int) { return k.constant; });
        return picture;
    }
    std::mt19937 random(k.seed);
    const uint32_t full = FullScaleOf(picture.shape);
    const uint32_t top = picture.shape.bytesPerSample == 2 ? 65535u : 255u;
    FillInput(&picture, [&](int, int, int) {
        const uint32_t pick = random() % 20;
        if (pick == 0) return 0u;
        if (pick == 1) return full;
        if (pick == 2) return top;
        return uint32_t(random() % (full + 1));
    });
    return picture;
}

// The resolution factor an After Effects case asks of the layer, worked out as the
// test's own reading: full, half or quarter of the width before, else a new full width.
double FactorOf(const PassCase& k) {
    if (k.hostKind != hostAfterEffects || k.wholeWidth == 0) return 1.0;
    const int32_t w = k.wholeWidth, full = k.fullWidthBefore;
    if (w == full) return 1.0;
    if (w == (full + 3) / 4) return 0.25;
    if (w == (full + 1) / 2) return 0.5;
    return 1.0;
}

// The planes before a transparency plane are thresholded, as the layer reads the case's
// record.
int32_t ThresholdedOf(const PassCase& k) {
    FilterRecord record;
    memset(&record, 0, sizeof record);
    record.planes = k.planes;
    record.imageMode = k.imageMode;
    SetLayerFields(k, &record);
    return ThresholdedPlanesOf(&record);
}

// The engine's inputs of a case: what the layer would hand it.
PixelView EngineViewOf(const PassCase& k, TestPicture* picture) {
    return ViewOf(picture, PixelRect{k.rect.top, k.rect.left, k.rect.bottom, k.rect.right},
                  ThresholdedOf(k));
}

ToneField EngineFieldOf(const PassCase& k) {
    return ReferenceField(ClampedParams(k.params), FactorOf(k));
}

// --- The engine against the reference pass --------------------------------------------

// Check points as the hook saw them, and whether one came on another thread.
struct EngineRecord {
    CheckPointLog log;
    std::thread::id caller = std::this_thread::get_id();
    int offCallerCalls = 0;
};

bool RecordEngineCheckPoint(void* context, int32_t done, int32_t total) {
    EngineRecord* record = static_cast<EngineRecord*>(context);
    record->offCallerCalls += std::this_thread::get_id() != record->caller;
    return LogCheckPoint(&record->log, done, total);
}

struct EngineOutcome {
    std::vector<uint8_t> out;
    std::vector<CheckPointCall> calls;
    TonePassResult result;
    int offCallerCalls;
};

typedef TonePassResult (*EnginePass)(const PixelView&, const ToneField&, const ToneCheckPoint&,
                                     const TonePassOptions&);

TonePassResult ReferencePass(const PixelView& view, const ToneField& field,
                             const ToneCheckPoint& checkPoint, const TonePassOptions&) {
    return ReferenceTonePass(view, field, checkPoint);
}

// stopAt: the 1-based check point that answers stop; 0: none.
EngineOutcome RunEngine(EnginePass pass, const PassCase& k, int stopAt,
                        const TonePassOptions& options) {
    TestPicture picture = PictureOf(k);
    EngineRecord record;
    record.log.stopAt = stopAt;
    const std::vector<uint8_t> in = picture.input;
    const TonePassResult result = pass(EngineViewOf(k, &picture), EngineFieldOf(k),
                                       ToneCheckPoint{RecordEngineCheckPoint, &record}, options);
    EXPECT_EQ(picture.input, in) << "the input is only read";
    return EngineOutcome{picture.output, record.log.calls, result, record.offCallerCalls};
}

std::string Describe(const std::vector<CheckPointCall>& calls) {
    std::string text;
    for (const CheckPointCall& c : calls)
        text += "(" + std::to_string(c.done) + "," + std::to_string(c.total) +
                (c.goOn ? "" : " stop") + ") ";
    return text;
}

void ExpectSameEngine(const PassCase& k, int stopAt, const TonePassOptions& options) {
    SCOPED_TRACE(Name(k) + " stop at " + std::to_string(stopAt));
    const EngineOutcome reference = RunEngine(ReferencePass, k, stopAt, options);
    const EngineOutcome banded = RunEngine(RunTonePass, k, stopAt, options);
    EXPECT_EQ(banded.result, reference.result);
    ASSERT_EQ(banded.calls, reference.calls) << "banded:    " << Describe(banded.calls)
                                             << "\nreference: " << Describe(reference.calls);
    EXPECT_TRUE(banded.out == reference.out) << "output bytes differ";
    EXPECT_EQ(banded.offCallerCalls, 0) << "the hook was called from a helper thread";
}

int EngineCheckPointsOf(const PassCase& k) {
    return int(RunEngine(ReferencePass, k, 0, DefaultTonePassOptions()).calls.size());
}

// Without a stop, then stopped at every check point in turn.
void ExpectSameEngineAtEveryStop(const PassCase& k, const TonePassOptions& options) {
    ExpectSameEngine(k, 0, options);
    const int checkPoints = EngineCheckPointsOf(k);
    for (int at = 1; at <= checkPoints; at++) ExpectSameEngine(k, at, options);
}

// --- The plug-in's layer over each pass -------------------------------------------------

// One host callback as the host saw it: progress(done, total), or abort / poll with
// what it answered.
struct HostCall {
    char kind;  // 'P' progress, 'A' abort, 'Q' preview poll
    int32_t a;
    int32_t b;
    bool operator==(const HostCall& o) const { return kind == o.kind && a == o.a && b == o.b; }
};

std::string Describe(const std::vector<HostCall>& calls) {
    std::string text;
    for (const HostCall& c : calls)
        text += std::string(1, c.kind) + "(" + std::to_string(c.a) +
                (c.kind == 'P' ? "," + std::to_string(c.b) : "") + ") ";
    return text;
}

// Which answer stops the pass: the n-th abort call or the n-th poll (1-based).
struct Stop {
    char kind = 0;  // 0 never, 'A' or 'Q'
    int at = 0;
};

struct Recorder {
    std::vector<HostCall> calls;
    Stop stop;
    int aborts = 0;
    int polls = 0;
    std::thread::id host = std::this_thread::get_id();
    int offHostCalls = 0;  // calls that came on another thread than the pass's caller
};
Recorder gRecorder;

void NoteThread() { gRecorder.offHostCalls += std::this_thread::get_id() != gRecorder.host; }

void HOSTCALL RecordProgress(int32_t done, int32_t total) {
    NoteThread();
    gRecorder.calls.push_back({'P', done, total});
}

Boolean HOSTCALL RecordAbort(void) {
    NoteThread();
    const bool stop = gRecorder.stop.kind == 'A' && ++gRecorder.aborts == gRecorder.stop.at;
    gRecorder.calls.push_back({'A', stop ? 1 : 0, 0});
    return stop ? 1 : 0;
}

int RecordPoll(void) {
    NoteThread();
    const bool stop = gRecorder.stop.kind == 'Q' && ++gRecorder.polls == gRecorder.stop.at;
    gRecorder.calls.push_back({'Q', stop ? 1 : 0, 0});
    return stop ? 1 : 0;
}

struct LayerOutcome {
    std::vector<uint8_t> out;
    std::vector<HostCall> calls;
    int16_t result;
    int32_t fullWidthAfter;
    int offHostCalls;
};

LayerOutcome RunLayer(void (*pass)(FilterGlobals*), const PassCase& k, Stop stop) {
    TestPicture picture = PictureOf(k);
    RecordOverPicture host;
    SetUpRecord(&host, &picture, k.imageMode);
    host.params = k.params;
    host.globals.renderRect = k.rect;
    host.globals.fullWholeWidth = k.fullWidthBefore;
    host.record.progressProc = RecordProgress;
    host.record.abortProc = RecordAbort;
    if (k.wholeWidth) host.record.wholeSize.h = k.wholeWidth;
    SetLayerFields(k, &host.record);
    gHostKind = k.hostKind;
    gRecorder = Recorder();
    gRecorder.stop = stop;
    const std::vector<uint8_t> in = picture.input;
    pass(&host.globals);
    EXPECT_EQ(picture.input, in) << "the input is only read";
    return LayerOutcome{picture.output, gRecorder.calls, host.result,
                        host.globals.fullWholeWidth, gRecorder.offHostCalls};
}

void ExpectSameLayer(const PassCase& k, Stop stop) {
    SCOPED_TRACE(Name(k) + " stop " + (stop.kind ? std::string(1, stop.kind) : "-") + " " +
                 std::to_string(stop.at));
    const LayerOutcome reference = RunLayer(ReferenceRenderTone, k, stop);
    const LayerOutcome banded = RunLayer(RenderTone, k, stop);
    EXPECT_EQ(banded.result, reference.result);
    ASSERT_EQ(banded.calls, reference.calls) << "banded:    " << Describe(banded.calls)
                                             << "\nreference: " << Describe(reference.calls);
    EXPECT_TRUE(banded.out == reference.out) << "output bytes differ";
    EXPECT_EQ(banded.fullWidthAfter, reference.fullWidthAfter);
    EXPECT_EQ(banded.offHostCalls, 0) << "the host was called from a helper thread";
}

int HostCheckPointsOf(const std::vector<HostCall>& calls) {
    int count = 0;
    for (const HostCall& c : calls) count += c.kind == 'A';
    return count;
}

class RenderOracle : public ::testing::Test {
protected:
    void SetUp() override { hostKind = gHostKind; }
    void TearDown() override { gHostKind = hostKind; }
    const ScopedSeam<PreviewPollStandIn> poll{&gPreviewPollStandIn, RecordPoll};
    // Without a stop, then stopped by the host at every check point in turn, and by
    // the poll at the first and the last.
    void ExpectSameLayerAtEveryStop(const PassCase& k) {
        ExpectSameLayer(k, Stop{});
        const LayerOutcome plain = RunLayer(ReferenceRenderTone, k, Stop{});
        const int checkPoints = HostCheckPointsOf(plain.calls);
        for (int at = 1; at <= checkPoints; at++) ExpectSameLayer(k, Stop{'A', at});
        if (checkPoints > 0) {
            ExpectSameLayer(k, Stop{'Q', 1});
            ExpectSameLayer(k, Stop{'Q', checkPoints});
        }
    }
    int32_t hostKind = hostOther;
};

PassCase Whole(int32_t rows, int32_t columns, int16_t planes, int16_t mode, ToneParams params) {
    PassCase k;
    k.rows = rows;
    k.columns = columns;
    k.planes = planes;
    k.imageMode = mode;
    k.params = params;
    k.rect = {0, 0, int16_t(rows), int16_t(columns)};
    return k;
}

// A layer of the given planes with a transparency plane behind them, as a host of the
// layer interface describes it.
PassCase WithTransparency(PassCase k, int16_t layerPlanes) {
    k.layerPlanes = layerPlanes;
    k.transparency = 1;
    return k;
}

// A flat document, as a host of the layer interface describes it: no transparency.
PassCase Flat(PassCase k) {
    k.nonLayerPlanes = k.planes;
    return k;
}

PassCase Part(int32_t rows, int32_t columns, int16_t planes, int16_t mode, ToneParams params,
              VRect rect) {
    PassCase k = Whole(rows, columns, planes, mode, params);
    k.rect = rect;
    return k;
}

std::vector<PassCase> TableCases() {
    std::vector<PassCase> cases;
    const ToneParams fine = {-97, 1, 3, -5, 0};
    for (int16_t aa : {0, 1}) {
        ToneParams p = fine;
        p.antialias = aa;
        // 1 to 5 planes, beyond the eighth, 8 and 16 bits.
        cases.push_back(Whole(23, 17, 1, plugInModeGrayScale, p));
        cases.push_back(Whole(23, 17, 2, plugInModeGrayScale, p));
        cases.push_back(Whole(23, 17, 3, plugInModeRGBColor, p));
        cases.push_back(Whole(23, 17, 4, plugInModeRGBColor, p));
        cases.push_back(Whole(23, 17, 5, plugInModeMultichannel, p));
        cases.push_back(Whole(9, 11, 8, plugInModeMultichannel, p));
        cases.push_back(Whole(9, 11, 10, plugInModeMultichannel, p));
        cases.push_back(Whole(23, 17, 1, plugInModeGray16, p));
        cases.push_back(Whole(23, 17, 2, plugInModeGray16, p));
        cases.push_back(Whole(23, 17, 3, plugInModeRGB48, p));
        cases.push_back(Whole(23, 17, 4, plugInModeRGB48, p));
        // Several check points in every stage; 450 rows give 5 map-row check points
        // with antialiasing, 3 without.
        cases.push_back(Whole(450, 5, 3, plugInModeRGBColor, p));
        cases.push_back(Whole(401, 3, 4, plugInModeRGB48, p));
        cases.push_back(Whole(201, 2, 5, plugInModeMultichannel, p));
        cases.push_back(Whole(200, 7, 2, plugInModeGrayScale, p));
        // Away from the origin, widths that are no multiple of 8, one row, one column.
        cases.push_back(Part(40, 50, 3, plugInModeRGBColor, p, {7, 11, 33, 48}));
        cases.push_back(Part(40, 50, 4, plugInModeRGB48, p, {3, 5, 38, 18}));
        cases.push_back(Part(40, 50, 3, plugInModeRGBColor, p, {12, 9, 13, 46}));
        cases.push_back(Part(40, 50, 3, plugInModeRGBColor, p, {2, 31, 39, 32}));
        cases.push_back(Part(40, 50, 1, plugInModeGray16, p, {39, 49, 40, 50}));
        cases.push_back(Part(260, 20, 2, plugInModeGrayScale, p, {30, 3, 255, 16}));
        // Coarse and fine fields, offsets at the ends of their ranges, values out of
        // range (clamped by both).
        cases.push_back(Whole(30, 30, 3, plugInModeRGBColor, {100, 10, -1000, 1000, aa}));
        cases.push_back(Whole(30, 30, 3, plugInModeRGBColor, {-100, 1, 1000, -1000, aa}));
        cases.push_back(Whole(30, 30, 3, plugInModeRGBColor, {0, 0, 0, 0, aa}));
        cases.push_back(Whole(30, 30, 1, plugInModeGray16, {-101, 1, 32767, -32768, aa}));
        // Scale 1 and coarseness -100 put every map entry on a lattice point, where
        // the threshold is exactly 0.5: the 16-bit sample 16384 equals it everywhere.
        PassCase equal = Whole(21, 19, 3, plugInModeRGB48, {-100, 1, 4, -2, aa});
        equal.constant = 16384;
        cases.push_back(equal);
        // The print modes, 8 and 16 bits: ink planes alone, as a flat document and from
        // an older host; behind a transparency plane the host describes or, from an
        // older host, one plane more than CMYK's or a duotone's inks; transparency left
        // out of planes; a channel past the eighth.
        for (int16_t mode : {plugInModeCMYKColor, plugInModeCMYK64}) {
            cases.push_back(Whole(23, 17, 4, mode, p));
            cases.push_back(Flat(Whole(23, 17, 4, mode, p)));
            cases.push_back(WithTransparency(Whole(23, 17, 5, mode, p), 4));
            cases.push_back(Whole(23, 17, 5, mode, p));
            cases.push_back(WithTransparency(Whole(23, 17, 4, mode, p), 4));
            cases.push_back(Part(40, 50, 5, mode, p, {3, 5, 38, 18}));
            cases.push_back(WithTransparency(Part(40, 50, 5, mode, p, {7, 11, 33, 48}), 4));
        }
        for (int16_t mode : {plugInModeDuotone, plugInModeDuotone16}) {
            cases.push_back(Whole(23, 17, 1, mode, p));
            cases.push_back(Whole(23, 17, 2, mode, p));
            cases.push_back(WithTransparency(Whole(23, 17, 2, mode, p), 1));
            cases.push_back(Flat(Whole(23, 17, 2, mode, p)));
        }
        for (int16_t mode : {plugInModeMultichannel, plugInModeDeepMultichannel}) {
            cases.push_back(Whole(23, 17, 2, mode, p));
            cases.push_back(Whole(23, 17, 4, mode, p));
            cases.push_back(Flat(Whole(23, 17, 3, mode, p)));
            cases.push_back(WithTransparency(Whole(23, 17, 3, mode, p), 2));
            cases.push_back(WithTransparency(Whole(9, 11, 10, mode, p), 9));
            cases.push_back(WithTransparency(Whole(9, 11, 10, mode, p), 6));
        }
        cases.push_back(WithTransparency(Whole(401, 3, 5, plugInModeCMYK64, p), 4));
        // After Effects at full, half and quarter resolution, and a new full width.
        for (int16_t whole : {1000, 500, 250, 333}) {
            PassCase k = Whole(25, 21, 3, plugInModeRGBColor, p);
            k.hostKind = hostAfterEffects;
            k.wholeWidth = whole;
            k.fullWidthBefore = 1000;
            cases.push_back(k);
        }
    }
    uint32_t seed = 1;
    for (PassCase& k : cases) k.seed = seed++;
    return cases;
}

TonePassOptions KernelOption(int kernel) {
    TonePassOptions options = DefaultTonePassOptions();
    options.kernelCeiling = static_cast<NoiseKernel>(kernel);
    options.members = PassMemberSettings{1, 0};
    return options;
}

TonePassOptions MembersOption(int32_t members) {
    TonePassOptions options = DefaultTonePassOptions();
    options.members = PassMemberSettings{members, 0};
    return options;
}

// On the calling thread alone, with every noise kernel this machine has.
TEST_F(RenderOracle, TableOfImagesFieldsAndRectangles) {
    const std::vector<PassCase> cases = TableCases();
    for (int kernel = kNoiseKernelScalar; kernel <= BestNoiseKernel(); kernel++) {
        SCOPED_TRACE("noise kernel " + std::to_string(kernel));
        for (const PassCase& k : cases) ExpectSameEngineAtEveryStop(k, KernelOption(kernel));
    }
}

// The same with helper threads on even the smallest pass: as many as rows, and more.
TEST_F(RenderOracle, TableWithHelperThreads) {
    const std::vector<PassCase> cases = TableCases();
    for (int32_t members : {2, 5, 16}) {
        SCOPED_TRACE("members " + std::to_string(members));
        for (const PassCase& k : cases) ExpectSameEngineAtEveryStop(k, MembersOption(members));
    }
}

// The plug-in's layer over both: parameters from the handle, After Effects' factor,
// the host's abort and the preview's poll, the final progress call and the result.
TEST_F(RenderOracle, TableThroughThePlugInsLayer) {
    for (const PassCase& k : TableCases()) ExpectSameLayerAtEveryStop(k);
}

TEST_F(RenderOracle, EmptyRectanglesCallNothingInEither) {
    const VRect empties[] = {{0, 0, 0, 5}, {0, 0, 5, 0}, {4, 0, 2, 5}, {0, 5, 5, -3}};
    for (const VRect& r : empties) {
        PassCase k = Part(5, 5, 3, plugInModeRGBColor, {0, 1, 0, 0, 1}, r);
        k.hostKind = hostAfterEffects;
        k.fullWidthBefore = 77;
        ExpectSameEngine(k, 0, DefaultTonePassOptions());
        EXPECT_TRUE(RunEngine(RunTonePass, k, 0, DefaultTonePassOptions()).calls.empty());
        ExpectSameLayer(k, Stop{});
        EXPECT_TRUE(RunLayer(RenderTone, k, Stop{}).calls.empty());
    }
}

// Random images, rectangles and parameters (out of range too), each stopped at a
// random check point as well, through the engine and through the plug-in's layer.
TEST_F(RenderOracle, RandomCases) {
    std::mt19937 random(20261222);
    const int16_t modes[] = {
        plugInModeGrayScale,        plugInModeRGBColor,  plugInModeGray16,  plugInModeRGB48,
        plugInModeMultichannel,     plugInModeCMYKColor, plugInModeDuotone, plugInModeCMYK64,
        plugInModeDeepMultichannel, plugInModeDuotone16};
    for (int n = 0; n < 150; n++) {
        PassCase k;
        k.imageMode = modes[random() % 10];
        k.planes = int16_t(1 + random() % 10);
        // No layer fields, a flat document, or a transparency plane behind some planes.
        const int layout = int(random() % 3);
        if (layout == 1) k = Flat(k);
        if (layout == 2) k = WithTransparency(k, int16_t(random() % k.planes));
        k.rows = 1 + int32_t(random() % (n % 10 == 0 ? 460 : 60));
        k.columns = 1 + int32_t(random() % (n % 10 == 0 ? 9 : 45));
        const int16_t top = int16_t(random() % k.rows);
        const int16_t left = int16_t(random() % k.columns);
        const int16_t bottom = int16_t(top + 1 + random() % (k.rows - top));
        const int16_t right = int16_t(left + 1 + random() % (k.columns - left));
        k.rect = {top, left, bottom, right};
        const bool inRange = random() % 4 != 0;
        if (inRange) {
            k.params = {int16_t(int(random() % 201) - 100), int16_t(1 + random() % 10),
                        int16_t(int(random() % 2001) - 1000),
                        int16_t(int(random() % 2001) - 1000), int16_t(random() % 2)};
        } else {
            k.params = {int16_t(random()), int16_t(random()), int16_t(random()),
                        int16_t(random()), int16_t(random() % 3)};
        }
        if (random() % 5 == 0) {
            k.hostKind = hostAfterEffects;
            const int16_t full = int16_t(1 + random() % 2000);
            const int16_t widths[] = {full, int16_t((full + 1) / 2), int16_t((full + 3) / 4),
                                      int16_t(1 + random() % 2000)};
            k.fullWidthBefore = full;
            k.wholeWidth = widths[random() % 4];
        }
        k.seed = uint32_t(random());
        // Alone, or with one to three helpers.
        const TonePassOptions options = MembersOption(1 + n % 4);
        ExpectSameEngine(k, 0, options);
        ExpectSameLayer(k, Stop{});
        const int checkPoints = EngineCheckPointsOf(k);
        const char kind = random() % 2 ? 'A' : 'Q';
        const int at = 1 + int(random() % checkPoints);
        ExpectSameEngine(k, at, options);
        ExpectSameLayer(k, Stop{kind, at});
        if (HasFailure()) break;
    }
}

}  // namespace
