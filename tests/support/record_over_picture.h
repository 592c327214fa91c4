// For the tests of the plug-in's own layer over the engine (render/render_tone.h) and of
// the preview (tests/preview): a filter record and globals over a test picture, its
// buffers delivered, with a parameter handle and host callbacks that log what the
// layer reports. The engine's own tests need none of it.
#ifndef KESTRANE_TESTS_RECORD_OVER_PICTURE_H
#define KESTRANE_TESTS_RECORD_OVER_PICTURE_H

#include <string.h>

#include <vector>

#include "host/filter_globals.h"
#include "params/tone_params.h"
#include "test_picture.h"

struct HostProgress {
    int32_t done;
    int32_t total;
    bool operator==(const HostProgress& o) const { return done == o.done && total == o.total; }
};

// Host callbacks carry no context, so what they saw is module-wide.
struct HostCallLog {
    std::vector<HostProgress> progress;
    int abortCalls = 0;
    int abortAtCall = 0;  // 1-based abort call that answers "stop"; 0: never
};
inline HostCallLog gHostCalls;

inline void HOSTCALL LogProgress(int32_t done, int32_t total) {
    gHostCalls.progress.push_back({done, total});
}

inline Boolean HOSTCALL LogAbort(void) {
    gHostCalls.abortCalls++;
    return gHostCalls.abortAtCall != 0 && gHostCalls.abortCalls == gHostCalls.abortAtCall;
}

// The record points into itself and at the picture: set up in place, never copied.
struct RecordOverPicture {
    FilterRecord record;
    FilterGlobals globals;
    int16_t result;
    ToneParams params;
    ToneParams* paramsBlock;  // the handle's first field: the block's address
};

// The mode's sample size must be the picture's: 10 and 11 are the 16-bit modes.
inline int16_t PlainModeOf(const PictureShape& shape) {
    if (shape.bytesPerSample == 2) return shape.planes >= 3 ? plugInModeRGB48 : plugInModeGray16;
    if (shape.planes >= 5) return plugInModeMultichannel;
    return shape.planes >= 3 ? plugInModeRGBColor : plugInModeGrayScale;
}

// The whole picture as renderRect, default parameters, the logging callbacks, an
// empty log.
inline void SetUpRecord(RecordOverPicture* host, TestPicture* picture, int16_t imageMode) {
    const PictureShape& s = picture->shape;
    memset(&host->record, 0, sizeof host->record);
    memset(&host->globals, 0, sizeof host->globals);
    host->result = noErr;
    SetDefaultParams(&host->params);
    host->paramsBlock = &host->params;
    FilterRecord& r = host->record;
    r.planes = static_cast<int16_t>(s.planes);
    r.imageMode = imageMode;
    r.inData = picture->input.data();
    r.outData = picture->output.data();
    r.inRowBytes = r.outRowBytes = static_cast<int32_t>(RowBytesOf(s));
    r.inColumnBytes = r.outColumnBytes = static_cast<int32_t>(PixelBytesOf(s));
    r.inPlaneBytes = r.outPlaneBytes = s.bytesPerSample;
    r.parameters = reinterpret_cast<Handle>(&host->paramsBlock);
    r.imageSize.h = static_cast<int16_t>(s.columns);
    r.imageSize.v = static_cast<int16_t>(s.rows);
    r.wholeSize = r.imageSize;
    const Rect whole = {0, 0, static_cast<int16_t>(s.rows), static_cast<int16_t>(s.columns)};
    r.filterRect = whole;
    r.progressProc = LogProgress;
    r.abortProc = LogAbort;
    host->globals.result = &host->result;
    host->globals.filterRecord = &host->record;
    host->globals.renderRect = VRect{whole.top, whole.left, whole.bottom, whole.right};
    gHostCalls = HostCallLog();
}

#endif
