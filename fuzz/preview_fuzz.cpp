// The preview against a host that delivers the whole image, fails its request, or
// leaves stale buffers: any image and pane size, zoom steps and pans, with and
// without mask and transparency, builds with and without a render. Beyond the
// sanitizers: without a delivered image no render runs, and the pixel map describes
// only the preview's own buffers.
#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#include <vector>

#include "fuzz_input.h"
#include "host/filter_globals.h"
#include "params/tone_params.h"
#include "ui/preview_build.h"
#include "ui/preview_geometry.h"
#include "ui/preview_pixel_map.h"
#include "ui/zoom_steps.h"

namespace {

struct Host {
    FilterRecord record;
    int bps = 1;
    OSErr answer = noErr;  // what advanceState answers
    bool deliver = true;   // whether it hands over buffers with its answer
    bool withMask = false;
    std::vector<uint8_t> input;
    std::vector<uint8_t> output;
    std::vector<uint8_t> mask;
    std::vector<uint8_t> pixels;  // the image's samples, as many planes as can be asked
    int progressCalls = 0;
};
Host* gHost = nullptr;

void Fail() { abort(); }

// Delivers the requested planes of the whole image, as a host does.
OSErr HOSTCALL AdvanceState(void) {
    Host& h = *gHost;
    FilterRecord& r = h.record;
    if (h.deliver) {
        const int planes = r.inHiPlane - r.inLoPlane + 1;
        const int rows = r.inRect.bottom - r.inRect.top;
        const int columns = r.inRect.right - r.inRect.left;
        if (planes <= 0 || rows <= 0 || columns <= 0) Fail();  // the module asks for the image
        const size_t rowBytes = size_t(columns) * planes * h.bps;
        h.input.assign(rowBytes * rows, 0);
        for (size_t i = 0; i < h.input.size(); ++i) h.input[i] = h.pixels[i % h.pixels.size()];
        h.output.assign(rowBytes * rows, 0x33);
        r.inData = h.input.data();
        r.outData = h.output.data();
        r.inRowBytes = r.outRowBytes = int32_t(rowBytes);
        r.inColumnBytes = r.outColumnBytes = planes * h.bps;
        r.inPlaneBytes = r.outPlaneBytes = h.bps;
        if (h.withMask) {
            h.mask.assign(size_t(columns) * rows, 0);
            for (size_t i = 0; i < h.mask.size(); ++i)
                h.mask[i] = h.pixels[(i * 7) % h.pixels.size()];
            r.maskData = h.mask.data();
            r.maskRowBytes = columns;
        }
    }
    return h.answer;
}

void HOSTCALL Progress(int32_t, int32_t) { ++gHost->progressCalls; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzInput in{data, size};
    Host host;
    gHost = &host;
    FilterRecord& record = host.record;
    memset(&record, 0, sizeof record);
    const uint8_t shape = in.Byte();
    const bool grey = (shape & 1) != 0;
    host.bps = (shape & 2) ? 2 : 1;
    host.withMask = (shape & 4) != 0;
    const bool transparency = (shape & 8) != 0;
    host.deliver = (shape & 16) == 0;
    const bool staleBuffers = (shape & 32) != 0;
    host.answer = (shape & 64) ? int16_t(in.Range(-200, -1)) : noErr;
    // A host that hands over nothing says so.
    if (!host.deliver && host.answer == noErr) host.answer = memFullErr;
    const int rows = in.Range(1, 128);
    const int columns = in.Range(1, 128);
    record.imageSize = {int16_t(rows), int16_t(columns)};
    record.wholeSize = record.imageSize;
    record.planes = int16_t(grey ? 1 : 3);
    record.imageMode = host.bps == 2 ? (grey ? plugInModeGray16 : plugInModeRGB48)
                                     : (grey ? plugInModeGrayScale : plugInModeRGBColor);
    Rect filter;
    filter.top = int16_t(in.Range(0, rows - 1));
    filter.left = int16_t(in.Range(0, columns - 1));
    filter.bottom = int16_t(in.Range(filter.top + 1, rows));
    filter.right = int16_t(in.Range(filter.left + 1, columns));
    record.filterRect = filter;
    record.haveMask = host.withMask;
    record.inTransparencyMask = transparency ? 1 : 0;
    record.advanceState = AdvanceState;
    record.progressProc = Progress;
    ToneParams params = {in.I16(), in.I16(), in.I16(), in.I16(), in.I16()};
    ToneParams* paramsAddress = &params;
    record.parameters = reinterpret_cast<Handle>(&paramsAddress);
    host.pixels = in.Bytes(64);
    if (host.pixels.empty()) host.pixels.push_back(0x80);
    // Buffers an earlier call left in the record: not this request's delivery.
    std::vector<uint8_t> stale(16, 0);
    if (staleBuffers) {
        record.inData = stale.data();
        record.outData = stale.data();
    }

    int16_t result = noErr;
    FilterGlobals globals;
    memset(&globals, 0, sizeof globals);
    globals.result = &result;
    globals.filterRecord = &record;
    globals.hasTransparencyPlane = transparency ? 1 : 0;
    const int paneW = in.Range(0, 200);
    const int paneH = in.Range(0, 200);
    globals.paneRect = {0, 0, int16_t(paneH), int16_t(paneW)};

    AllocPreviewBuffers(&globals);
    SetUpPreview(&globals);
    const bool delivered = host.deliver && host.answer == noErr;
    if (PreviewImageDelivered(&globals) != delivered) Fail();

    const int steps = in.Byte() % 8;
    for (int i = 0; i < steps; ++i) {
        const uint8_t action = in.Byte();
        switch (action % 4) {
        case 0:
            if (globals.zoomLevel > kZoomLevelMin) --globals.zoomLevel;
            break;
        case 1:
            if (ZoomLevelAllowed(&globals, globals.zoomLevel + 1)) ++globals.zoomLevel;
            break;
        case 2:
            PanPreview(&globals, in.Range(-600, 600), in.Range(-600, 600));
            break;
        default: {
            const int before = host.progressCalls;
            BuildPreview(&globals, (action & 4) != 0);
            if (!delivered && host.progressCalls != before)
                Fail();  // no render without the image
            PSPixelMap map;
            PSPixelMask mask;
            DescribePreviewPixels(&globals, &map, &mask);
            if (globals.previewPixels && map.baseAddr != globals.previewPixels) Fail();
            break;
        }
        }
        VRect visible;
        VisibleSourceRect(&globals, &visible);
    }
    FreePreviewBuffers(&globals);
    if (globals.previewPixels || globals.previewMask || globals.transparencyCopy) Fail();
    return 0;
}
