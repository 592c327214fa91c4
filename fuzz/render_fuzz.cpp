// The render pass over any rectangle, plane count, image mode and parameter block,
// with host buffers that hold exactly the bytes the pass may address, as a host
// delivers them. Beyond the sanitizers' checks: every output sample is one the pass
// can make, nothing outside the rectangle's samples changes, a cancelled pass leaves
// the output alone, and the scalar reference pass, stopped at the same call, writes
// the same bytes and makes the same host calls.
#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#include <vector>

#include "fuzz_input.h"
#include "host/filter_globals.h"
#include "params/tone_params.h"
#include "render/reference_render_tone.h"
#include "render/render_tone.h"

namespace {

struct Report {
    int32_t done;
    int32_t total;
};
std::vector<Report> gReports;
int gAbortCalls = 0;
int gAbortAt = 0;

void HOSTCALL Progress(int32_t done, int32_t total) { gReports.push_back({done, total}); }
Boolean HOSTCALL Abort(void) { return ++gAbortCalls == gAbortAt; }

void Fail() { abort(); }

bool SameReports(const std::vector<Report>& a, const std::vector<Report>& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (a[i].done != b[i].done || a[i].total != b[i].total) return false;
    return true;
}

// Runs the reference pass over the same record into a fresh copy of the output and
// fails unless it ends as the banded pass did.
void ExpectAsReference(FilterGlobals* globals, const std::vector<uint8_t>& outputBefore,
                       const std::vector<uint8_t>& output, int16_t result,
                       int32_t fullWidthBefore) {
    FilterRecord* record = globals->filterRecord;
    const std::vector<Report> reports = gReports;
    const int aborts = gAbortCalls;
    const int32_t fullWidthAfter = gFullWholeWidth;
    std::vector<uint8_t> referenceOutput = outputBefore;
    int16_t referenceResult = noErr;
    void* const outData = record->outData;
    int16_t* const resultAddress = globals->result;
    record->outData = referenceOutput.empty() ? nullptr : referenceOutput.data();
    globals->result = &referenceResult;
    gFullWholeWidth = fullWidthBefore;
    gReports.clear();
    gAbortCalls = 0;
    ReferenceRenderTone(globals);
    if (referenceOutput != output || referenceResult != result) Fail();
    if (!SameReports(gReports, reports) || gAbortCalls != aborts) Fail();
    if (gFullWholeWidth != fullWidthAfter) Fail();
    record->outData = outData;
    globals->result = resultAddress;
}

const int16_t kModes[] = {plugInModeGrayScale, plugInModeRGBColor,  plugInModeGray16,
                          plugInModeRGB48,     plugInModeCMYKColor, plugInModeLabColor};

bool Is16(int16_t mode) { return mode == plugInModeGray16 || mode == plugInModeRGB48; }

uint32_t SampleAt(const std::vector<uint8_t>& buffer, size_t at, int bps) {
    if (bps == 1) return buffer[at];
    uint16_t v;
    memcpy(&v, &buffer[at], 2);
    return v;
}

// The values a thresholded sample can take: empty, full, and with antialiasing the
// three levels between.
bool IsRenderedLevel(uint32_t value, int bps, bool antialias) {
    const uint32_t full = bps == 2 ? 32768 : 255;
    if (value == 0 || value == full) return true;
    if (!antialias) return false;
    const uint32_t levels8[] = {64, 128, 191};  // 0.25, 0.5, 0.75 of 255, rounded
    const uint32_t levels16[] = {8192, 16384, 24576};
    for (int i = 0; i < 3; ++i)
        if (value == (bps == 2 ? levels16[i] : levels8[i])) return true;
    return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzInput in{data, size};
    const int16_t mode = kModes[in.Byte() % 6];
    const int bps = Is16(mode) ? 2 : 1;
    const int planes = in.Range(1, 10);
    Rect rect;
    rect.top = int16_t(in.Range(0, 40));
    rect.left = int16_t(in.Range(0, 40));
    rect.bottom = int16_t(rect.top + in.Range(0, 48));
    rect.right = int16_t(rect.left + in.Range(0, 48));
    ToneParams params;
    params.coarseness = in.I16();
    params.scale = in.I16();
    params.xOffset = in.I16();
    params.yOffset = in.I16();
    params.antialias = in.I16();
    const bool afterEffects = in.Flag();
    const int16_t wholeWidth = int16_t(in.Range(1, 200));
    const int rowSlack = in.Range(0, 5);
    gAbortAt = in.Byte() % 5;  // 0: never; else the abort call that stops the pass
    gAbortCalls = 0;
    gReports.clear();

    // Row r of the buffer is image row r; the pass addresses columns from rect.left.
    const int pixelBytes = planes * bps;
    const int rowBytes = rect.right * pixelBytes + rowSlack;
    const size_t bufferBytes = rect.bottom > 0 ? size_t(rect.bottom - 1) * rowBytes +
                                                     size_t(rect.right) * pixelBytes
                                               : 0;
    std::vector<uint8_t> input = in.Bytes(bufferBytes);
    input.resize(bufferBytes, 0x5C);
    std::vector<uint8_t> output(bufferBytes, 0xA7);
    const std::vector<uint8_t> outputBefore = output;

    FilterRecord record;
    memset(&record, 0, sizeof record);
    ToneParams* paramsAddress = &params;
    record.parameters = reinterpret_cast<Handle>(&paramsAddress);
    record.planes = int16_t(planes);
    record.imageMode = mode;
    record.inData = input.empty() ? nullptr : input.data();
    record.outData = output.empty() ? nullptr : output.data();
    record.inRowBytes = record.outRowBytes = rowBytes;
    record.inColumnBytes = record.outColumnBytes = pixelBytes;
    record.filterRect = rect;
    record.wholeSize.h = wholeWidth;
    record.wholeSize.v = rect.bottom;
    record.progressProc = Progress;
    record.abortProc = Abort;
    int16_t result = noErr;
    FilterGlobals globals;
    memset(&globals, 0, sizeof globals);
    globals.result = &result;
    globals.filterRecord = &record;
    globals.renderRect = rect;
    gHostKind = afterEffects ? hostAfterEffects : hostOther;

    const ToneParams paramsBefore = params;
    const int32_t fullWidthBefore = gFullWholeWidth;
    RenderTone(&globals);
    ExpectAsReference(&globals, outputBefore, output, result, fullWidthBefore);

    if (memcmp(&params, &paramsBefore, sizeof params) != 0) Fail();  // the block stays
    const int32_t height = rect.bottom - rect.top;
    const int32_t width = rect.right - rect.left;
    if (height <= 0 || width <= 0) {
        if (!gReports.empty() || output != outputBefore || result != noErr) Fail();
        return 0;
    }
    if (result == userCanceledErr) {
        if (output != outputBefore) Fail();
        for (const Report& r : gReports)
            if (r.done > r.total) Fail();
        return 0;
    }
    if (result != noErr) Fail();
    if (gReports.empty() || gReports.back().done != gReports.back().total + 1) Fail();

    const bool antialias = ClampedParams(params).antialias != 0;
    const int rendered = planes < 8 ? planes : 8;
    const int transparency = planes == 2 ? 1 : planes == 4 ? 3 : -1;
    std::vector<bool> inside(bufferBytes, false);
    for (int r = rect.top; r < rect.bottom; ++r) {
        for (int c = rect.left; c < rect.right; ++c) {
            for (int p = 0; p < planes; ++p) {
                const size_t at = size_t(r) * rowBytes + size_t(c) * pixelBytes +
                                  size_t(p) * bps;
                for (int b = 0; b < bps; ++b) inside[at + b] = true;
                const uint32_t got = SampleAt(output, at, bps);
                if (p >= rendered) {
                    if (got != SampleAt(outputBefore, at, bps)) Fail();
                } else if (transparency >= 0 && p >= transparency) {
                    uint32_t kept = SampleAt(input, at, bps);
                    if (bps == 2 && kept > 32768) kept = 32768;
                    if (got != kept) Fail();
                } else if (!IsRenderedLevel(got, bps, antialias)) {
                    Fail();
                }
            }
        }
    }
    for (size_t i = 0; i < bufferBytes; ++i)
        if (!inside[i] && output[i] != outputBefore[i]) Fail();
    return 0;
}
