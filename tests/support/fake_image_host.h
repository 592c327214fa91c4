// A small stand-in for a host with an image: one filter record over interleaved
// input, output and mask buffers of the whole image, a parameter handle, and callbacks
// that record what the render pass reports. The render, preview, fixture and entry
// tests and the benchmark share it; the entry tests' host (tests/entry/fake_host.h)
// delivers the buffers only when the module asks.
#ifndef KESTRANE_TESTS_FAKE_IMAGE_HOST_H
#define KESTRANE_TESTS_FAKE_IMAGE_HOST_H

#include <stdint.h>
#include <string.h>

#include <vector>

#include "host/filter_globals.h"
#include "params/tone_params.h"

struct ProgressReport {
    int32_t done;
    int32_t total;
    bool operator==(const ProgressReport& o) const { return done == o.done && total == o.total; }
};

// What the callbacks saw. Host callbacks carry no context, so this is module-wide.
struct FakeHostLog {
    std::vector<ProgressReport> progress;
    int abortCalls = 0;
    int abortAtCall = 0;  // 1-based abort call that answers "stop"; 0: never
};
inline FakeHostLog gFakeHostLog;

inline void HOSTCALL FakeProgress(int32_t done, int32_t total) {
    gFakeHostLog.progress.push_back({done, total});
}

inline Boolean HOSTCALL FakeAbort(void) {
    gFakeHostLog.abortCalls++;
    return gFakeHostLog.abortAtCall != 0 && gFakeHostLog.abortCalls == gFakeHostLog.abortAtCall;
}

struct FakeImage {
    int32_t rows;
    int32_t columns;
    int16_t planes;
    int16_t imageMode;         // 1 grey, 3 RGB, 10 grey 16, 11 RGB 48 (others count as 8-bit)
    int32_t rowPadding = 3;    // odd bytes after each row, so row and pixel steps differ
    uint8_t untouched = 0xA5;  // what the output holds before anything writes it
    bool delivered = true;     // false: no buffers and no parameter handle in the record
};

struct FakeHost {
    FilterRecord record;
    FilterGlobals globals;
    int16_t result = noErr;
    ToneParams params;
    ToneParams* paramsData = &params;  // the handle's first field: the block's address
    std::vector<uint8_t> input;
    std::vector<uint8_t> output;
    std::vector<uint8_t> mask;  // one zero byte per pixel, unpadded
    int bytesPerSample = 1;
    FakeImage image = {0, 0, 0, 0};
    // For an advanceState of the test's own: how often it was called, what it answers.
    int advanceCalls = 0;
    OSErr advanceResult = noErr;

    FakeHost() { SetUp(image); }
    explicit FakeHost(const FakeImage& shape) { SetUp(shape); }
    FakeHost(const FakeHost&) = delete;
    FakeHost& operator=(const FakeHost&) = delete;

    // A fresh host for an image of that shape; the log starts empty.
    void SetUp(const FakeImage& shape) {
        image = shape;
        memset(&record, 0, sizeof record);
        memset(&globals, 0, sizeof globals);
        result = noErr;
        advanceCalls = 0;
        advanceResult = noErr;
        SetDefaultParams(&params);
        // The test's own reading of the modes, not the module's.
        bytesPerSample = (image.imageMode == 10 || image.imageMode == 11) ? 2 : 1;
        const int32_t pixelBytes = image.planes * bytesPerSample;
        const int32_t rowBytes = image.columns * pixelBytes + image.rowPadding;
        input.assign(static_cast<size_t>(rowBytes) * image.rows, 0);
        output.assign(input.size(), image.untouched);
        mask.assign(static_cast<size_t>(image.columns) * image.rows, 0);
        record.planes = image.planes;
        record.imageMode = image.imageMode;
        if (image.delivered) {
            record.inData = input.data();
            record.outData = output.data();
            record.maskData = mask.data();
            record.inRowBytes = rowBytes;
            record.outRowBytes = rowBytes;
            record.maskRowBytes = image.columns;
            record.inColumnBytes = pixelBytes;
            record.outColumnBytes = pixelBytes;
            record.inPlaneBytes = bytesPerSample;
            record.outPlaneBytes = bytesPerSample;
            record.parameters = reinterpret_cast<Handle>(&paramsData);
        }
        record.imageSize.h = static_cast<int16_t>(image.columns);
        record.imageSize.v = static_cast<int16_t>(image.rows);
        record.wholeSize = record.imageSize;
        const Rect whole = {0, 0, static_cast<int16_t>(image.rows),
                            static_cast<int16_t>(image.columns)};
        record.filterRect = whole;
        record.progressProc = FakeProgress;
        record.abortProc = FakeAbort;
        globals.result = &result;
        globals.filterRecord = &record;
        globals.renderRect = VRect{whole.top, whole.left, whole.bottom, whole.right};
        gFakeHostLog = FakeHostLog();
    }

    size_t Offset(int32_t row, int32_t column, int plane) const {
        return static_cast<size_t>(row) * record.inRowBytes +
               static_cast<size_t>(column) * record.inColumnBytes +
               static_cast<size_t>(plane) * bytesPerSample;
    }
    uint32_t Sample(const std::vector<uint8_t>& buffer, int32_t row, int32_t column,
                    int plane) const {
        const size_t at = Offset(row, column, plane);
        if (bytesPerSample == 1) return buffer[at];
        uint16_t v;
        memcpy(&v, &buffer[at], 2);
        return v;
    }
    void Put(std::vector<uint8_t>& buffer, int32_t row, int32_t column, int plane,
             uint32_t value) {
        const size_t at = Offset(row, column, plane);
        if (bytesPerSample == 1) {
            buffer[at] = static_cast<uint8_t>(value);
        } else {
            const uint16_t v = static_cast<uint16_t>(value);
            memcpy(&buffer[at], &v, 2);
        }
    }
    void SetIn(int32_t row, int32_t column, int plane, uint32_t value) {
        Put(input, row, column, plane, value);
    }
    uint32_t In(int32_t row, int32_t column, int plane) const {
        return Sample(input, row, column, plane);
    }
    uint32_t Out(int32_t row, int32_t column, int plane) const {
        return Sample(output, row, column, plane);
    }
    // Every input sample gets fill(row, column, plane).
    template <typename Fill>
    void FillIn(Fill fill) {
        for (int32_t r = 0; r < image.rows; r++)
            for (int32_t c = 0; c < image.columns; c++)
                for (int p = 0; p < record.planes; p++) SetIn(r, c, p, fill(r, c, p));
    }
};

#endif
