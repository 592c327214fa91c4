// A small host for the preview: one whole-image buffer for input, output and mask,
// delivered the way a host delivers them after the preview's whole-image request.
#ifndef KESTRANE_TESTS_PREVIEW_FIXTURE_H
#define KESTRANE_TESTS_PREVIEW_FIXTURE_H

#include <string.h>

#include <vector>

#include "host/filter_globals.h"
#include "params/tone_params.h"

struct PreviewHost {
    FilterRecord record;
    FilterGlobals globals;
    int16_t result = 0;
    ToneParams params;
    ToneParams* paramsAddress = &params;
    std::vector<uint8_t> input;
    std::vector<uint8_t> output;
    std::vector<uint8_t> mask;

    // rows × columns pixels of planes samples of bps bytes; pane of paneW × paneH.
    void SetUp(int rows, int columns, int planes, int bps, int paneW = 96, int paneH = 96) {
        memset(&record, 0, sizeof record);
        memset(&globals, 0, sizeof globals);
        SetDefaultParams(&params);
        record.parameters = reinterpret_cast<Handle>(&paramsAddress);
        record.imageSize.v = int16_t(rows);
        record.imageSize.h = int16_t(columns);
        record.planes = int16_t(planes);
        record.imageMode = bps == 2 ? (planes == 1 ? plugInModeGray16 : plugInModeRGB48)
                                    : (planes == 1 ? plugInModeGrayScale : plugInModeRGBColor);
        record.filterRect = Rect{0, 0, int16_t(rows), int16_t(columns)};
        record.wholeSize = record.imageSize;
        const size_t rowBytes = size_t(columns) * planes * bps;
        input.assign(rowBytes * rows, 0);
        output.assign(rowBytes * rows, 0);
        mask.assign(size_t(columns) * rows, 0);
        record.inData = input.data();
        record.outData = output.data();
        record.maskData = mask.data();
        record.inRowBytes = int32_t(rowBytes);
        record.outRowBytes = int32_t(rowBytes);
        record.maskRowBytes = columns;
        record.inColumnBytes = planes * bps;
        record.outColumnBytes = planes * bps;
        record.inPlaneBytes = bps;
        record.outPlaneBytes = bps;
        globals.result = &result;
        globals.filterRecord = &record;
        globals.paneRect = Rect{0, 0, int16_t(paneH), int16_t(paneW)};
        globals.zoomLevel = 1;
        globals.panRow = rows / 2;
        globals.panColumn = columns / 2;
    }

    size_t HostOffset(int r, int c, int k) const {
        const int bps = (record.imageMode == plugInModeGray16 ||
                         record.imageMode == plugInModeRGB48) ? 2 : 1;
        return size_t(r) * record.inRowBytes + (size_t(c) * record.planes + k) * bps;
    }
    void Put8(std::vector<uint8_t>& buffer, int r, int c, int k, uint8_t v) {
        buffer[HostOffset(r, c, k)] = v;
    }
    void Put16(std::vector<uint8_t>& buffer, int r, int c, int k, uint16_t v) {
        memcpy(&buffer[HostOffset(r, c, k)], &v, 2);
    }
};

#endif
