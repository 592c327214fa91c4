// A small in-process host for the entry and lifecycle tests: a filter record over
// an interleaved 8-bit image, with callbacks that record how they were called.
#ifndef KESTRANE_TESTS_ENTRY_FAKE_HOST_H
#define KESTRANE_TESTS_ENTRY_FAKE_HOST_H

#include <cstring>
#include <vector>

#include "host/filter_globals.h"

struct FakeHost {
    FilterRecord record;
    std::vector<uint8_t> input;
    std::vector<uint8_t> output;
    std::vector<uint8_t> mask;
    int advanceCalls;
    OSErr advanceResult;
    int progressCalls;
};

// The callbacks have no context argument; one host is active at a time.
inline FakeHost*& ActiveFakeHost() {
    static FakeHost* host = nullptr;
    return host;
}

// Delivers the whole image whatever was asked (enough for these tests).
inline OSErr HOSTCALL FakeAdvanceState() {
    FakeHost* host = ActiveFakeHost();
    ++host->advanceCalls;
    if (host->advanceResult != noErr) return host->advanceResult;
    FilterRecord& r = host->record;
    const Rect& in = r.inRect;
    int32_t columnBytes = r.planes;
    int32_t rowBytes = r.imageSize.h * columnBytes;
    r.inData = host->input.data() + in.top * rowBytes + in.left * columnBytes;
    r.outData = host->output.data() + r.outRect.top * rowBytes + r.outRect.left * columnBytes;
    r.maskData = host->mask.data() + r.maskRect.top * r.imageSize.h + r.maskRect.left;
    r.inRowBytes = rowBytes;
    r.outRowBytes = rowBytes;
    r.maskRowBytes = r.imageSize.h;
    r.inColumnBytes = columnBytes;
    r.outColumnBytes = columnBytes;
    return noErr;
}

inline void HOSTCALL FakeProgress(int32_t, int32_t) { ++ActiveFakeHost()->progressCalls; }
inline Boolean HOSTCALL FakeAbort() { return false; }

inline void InitFakeHost(FakeHost* host, int16_t rows, int16_t columns, int16_t planes) {
    memset(&host->record, 0, sizeof host->record);
    host->advanceCalls = 0;
    host->advanceResult = noErr;
    host->progressCalls = 0;
    size_t samples = size_t(rows) * size_t(columns) * size_t(planes);
    host->input.assign(samples, 0);
    for (size_t i = 0; i < samples; ++i) host->input[i] = uint8_t((i * 37) % 256);
    host->output = host->input;
    host->mask.assign(size_t(rows) * size_t(columns), 255);
    FilterRecord& r = host->record;
    r.imageSize = {rows, columns};
    r.wholeSize = {rows, columns};
    r.planes = planes;
    r.imageMode = planes >= 3 ? plugInModeRGBColor : plugInModeGrayScale;
    r.filterRect = {0, 0, rows, columns};
    r.advanceState = FakeAdvanceState;
    r.progressProc = FakeProgress;
    r.abortProc = FakeAbort;
    ActiveFakeHost() = host;
}

#endif
