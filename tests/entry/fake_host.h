// The image host as the entry and lifecycle tests meet it: an 8-bit image whose input
// samples all differ, the output a copy of the input and the mask fully selected;
// nothing is delivered and there is no parameter handle until the module asks, and
// advanceState then delivers the requested rectangles of the whole image.
#ifndef KESTRANE_TESTS_ENTRY_FAKE_HOST_H
#define KESTRANE_TESTS_ENTRY_FAKE_HOST_H

#include <cstdlib>

#include "fake_image_host.h"
#include "memory/block_heap.h"
#include "scoped_seam.h"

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

inline void InitFakeHost(FakeHost* host, int16_t rows, int16_t columns, int16_t planes) {
    const int16_t mode = planes >= 3 ? plugInModeRGBColor : plugInModeGrayScale;
    host->SetUp(FakeImage{rows, columns, planes, mode, 0, 0, false});
    for (size_t i = 0; i < host->input.size(); ++i) host->input[i] = uint8_t((i * 37) % 256);
    host->output = host->input;
    host->mask.assign(host->mask.size(), 255);
    host->record.advanceState = FakeAdvanceState;
    ActiveFakeHost() = host;
}

// The module's block heap grants the next `granted` blocks and refuses every later
// one, for as long as the refusal lives.
struct BlockHeapRefusal {
    explicit BlockHeapRefusal(int granted) { Granted() = granted; }
    const ScopedSeam<BlockHeapHooks> heap{&gBlockHeapHooks, BlockHeapHooks{Allocate, nullptr}};
    static int& Granted() {
        static int granted = 0;
        return granted;
    }
    static void* Allocate(size_t bytes) {
        if (Granted() <= 0) return nullptr;
        --Granted();
        return malloc(bytes);
    }
};

#endif
