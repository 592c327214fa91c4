// The engine's render pass over any rectangle, plane count, sample size, field,
// strides, number of threads and noise kernel, with buffers that hold exactly the bytes
// the pass may address. Beyond the
// sanitizers' checks: every output sample is one the pass can make, nothing outside
// the rectangle's samples changes, a cancelled pass leaves the output alone, and the
// scalar reference pass, stopped at the same check point, writes the same bytes and
// makes the same check points.
#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#include <vector>

#include "engine/tone_pass.h"
#include "fuzz_input.h"
#include "params/tone_params.h"
#include "render/reference_render_tone.h"
#include "test_picture.h"

namespace {

void Fail() { abort(); }

// Runs the reference pass over the same input into a fresh copy of the output and
// fails unless it ends as the banded pass did.
void ExpectAsReference(PixelView view, const ToneField& field, int stopAt,
                       const std::vector<uint8_t>& outputBefore,
                       const std::vector<uint8_t>& output, TonePassResult result,
                       const CheckPointLog& log) {
    std::vector<uint8_t> referenceOutput = outputBefore;
    view.output = referenceOutput.empty() ? nullptr : referenceOutput.data();
    CheckPointLog referenceLog;
    referenceLog.stopAt = stopAt;
    const TonePassResult referenceResult = ReferenceTonePass(view, field,
                                                             CheckPointInto(&referenceLog));
    if (referenceOutput != output || referenceResult != result) Fail();
    if (!(referenceLog.calls == log.calls)) Fail();
}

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
    const int bps = in.Byte() % 6 < 2 ? 2 : 1;
    const int planes = in.Range(1, 10);
    PixelRect rect;
    rect.top = in.Range(0, 40);
    rect.left = in.Range(0, 40);
    rect.bottom = rect.top + in.Range(0, 48);
    rect.right = rect.left + in.Range(0, 48);
    ToneParams params;
    params.coarseness = in.I16();
    params.scale = in.I16();
    params.xOffset = in.I16();
    params.yOffset = in.I16();
    params.antialias = in.I16();
    // Full resolution, or After Effects' half or quarter.
    const bool reduced = in.Flag();
    const double factor = !reduced ? 1.0 : in.Range(1, 200) % 2 ? 0.5 : 0.25;
    const int rowSlack = in.Range(0, 5);
    const int stopAt = in.Byte() % 8;  // 0: never; else the check point that stops the pass
    const int thresholded = in.Range(-1, planes + 1);
    const int columnSlack = in.Range(0, 3);
    // Up to eight members share the pass whatever its size, and a tall rectangle has
    // check points while the helpers run ahead of the calling thread.
    TonePassOptions options = DefaultTonePassOptions();
    options.members = PassMemberSettings{in.Range(1, 8), 0};
    options.kernelCeiling = NoiseKernel(in.Range(kNoiseKernelScalar, kNoiseKernelAvx512));
    if (in.Flag()) {
        rect.bottom = rect.top + in.Range(200, 700);
        rect.right = rect.left + in.Range(0, 12);
    }

    // Row r of the buffer is image row r; the pass addresses columns from rect.left.
    const int pixelBytes = planes * bps;
    const int columnBytes = pixelBytes + columnSlack;
    const int rowBytes = rect.right * columnBytes + rowSlack;
    const size_t bufferBytes = rect.bottom > 0 && rect.right > 0
                                   ? size_t(rect.bottom - 1) * rowBytes +
                                         size_t(rect.right - 1) * columnBytes + pixelBytes
                                   : 0;
    std::vector<uint8_t> input = in.Bytes(bufferBytes);
    input.resize(bufferBytes, 0x5C);
    std::vector<uint8_t> output(bufferBytes, 0xA7);
    const std::vector<uint8_t> outputBefore = output;
    const std::vector<uint8_t> inputBefore = input;

    PixelView view;
    view.input = input.empty() ? nullptr : input.data();
    view.inputRowBytes = rowBytes;
    view.inputColumnBytes = columnBytes;
    view.output = output.empty() ? nullptr : output.data();
    view.outputRowBytes = rowBytes;
    view.outputColumnBytes = columnBytes;
    view.rect = rect;
    view.planes = planes;
    view.thresholdedPlanes = thresholded;
    view.bytesPerSample = bps;
    const ToneField field = ReferenceField(ClampedParams(params), factor);

    CheckPointLog log;
    log.stopAt = stopAt;
    const TonePassResult result = RunTonePass(view, field, CheckPointInto(&log), options);
    if (input != inputBefore) Fail();  // the input is only read
    ExpectAsReference(view, field, stopAt, outputBefore, output, result, log);

    const int32_t height = rect.bottom - rect.top;
    const int32_t width = rect.right - rect.left;
    if (height <= 0 || width <= 0) {
        if (!log.calls.empty() || output != outputBefore || result != kTonePassFinished) Fail();
        return 0;
    }
    for (const CheckPointCall& call : log.calls)
        if (call.done > call.total || call.total != (planes + 1) * height) Fail();
    if (result == kTonePassCancelled) {
        if (output != outputBefore || log.calls.empty() || log.calls.back().goOn) Fail();
        return 0;
    }
    if (result != kTonePassFinished || log.calls.empty()) Fail();

    const int rendered = planes < 8 ? planes : 8;
    const int levels = thresholded < 0 ? 0 : thresholded < rendered ? thresholded : rendered;
    std::vector<bool> inside(bufferBytes, false);
    for (int r = rect.top; r < rect.bottom; ++r) {
        for (int c = rect.left; c < rect.right; ++c) {
            for (int p = 0; p < planes; ++p) {
                const size_t at = size_t(r) * rowBytes + size_t(c) * columnBytes +
                                  size_t(p) * bps;
                for (int b = 0; b < bps; ++b) inside[at + b] = true;
                const uint32_t got = SampleAt(output, at, bps);
                if (p >= rendered) {
                    if (got != SampleAt(outputBefore, at, bps)) Fail();
                } else if (p >= levels) {
                    uint32_t kept = SampleAt(input, at, bps);
                    if (bps == 2 && kept > 32768) kept = 32768;
                    if (got != kept) Fail();
                } else if (!IsRenderedLevel(got, bps, field.antialias)) {
                    Fail();
                }
            }
        }
    }
    for (size_t i = 0; i < bufferBytes; ++i)
        if (!inside[i] && output[i] != outputBefore[i]) Fail();
    return 0;
}
