/*
 * Plays the host for the tone dialog: it serves a generated RGB image through the filter record's
 * callbacks and records the renders and displays that come back. SetUpDialogHost must run first,
 * since it fills the record and sets the global through which the callbacks find their host. The
 * counters are raised with interlocked calls because the driver's thread reads them while the
 * dialog runs.
 */
#include "dialog_host.h"

#include <string.h>

#include "ui/preview_geometry.h"
#include "ui/tone_dialog.h"

DialogHost* gDialogHost = nullptr;

namespace {

Boolean HOSTCALL HostAbort() { return 0; }

// A render reports done from 0 up to total + 1: with total 10, the call with 0 counts a start and
// the one with 11 a completion. The delay applies up to 10 only, so the completion is never held
// back.
void HOSTCALL HostProgress(int32_t done, int32_t total) {
    DialogHost* host = gDialogHost;
    if (done == 0) InterlockedIncrement(&host->renderStarts);
    if (done == total + 1) InterlockedIncrement(&host->renderCompletions);
    if (!host->globals.previewPixels) InterlockedIncrement(&host->progressWithoutBuffers);
    if (host->checkPointDelayMs > 0 && done <= total) Sleep(DWORD(host->checkPointDelayMs));
}

// Delivers the requested rectangle and planes; the output buffer starts as the
// source and keeps what the module wrote for later requests of the same shape.
OSErr HOSTCALL HostAdvanceState() {
    DialogHost* host = gDialogHost;
    FilterRecord& r = host->record;
    InterlockedIncrement(&host->advanceCalls);
    // Both plane bounds are inclusive, so 0 to 2 makes three planes.
    const int planes = r.inHiPlane - r.inLoPlane + 1;
    if (r.inRect.top != 0 || r.inRect.left != 0 || r.inRect.bottom != host->rows ||
        r.inRect.right != host->columns || r.inLoPlane != 0 || planes != 3) {
        return -1;  // this host serves only the whole RGB image
    }
    // The input is copied afresh on each call, so nothing written into it lasts. The output is
    // seeded only when its size differs, as after a setup, which empties it.
    host->input = host->source;
    if (host->output.size() != host->source.size()) host->output = host->source;
    r.inData = host->input.data();
    r.outData = host->output.data();
    r.inRowBytes = r.outRowBytes = host->columns * 3;
    r.inColumnBytes = r.outColumnBytes = 3;
    r.inPlaneBytes = r.outPlaneBytes = 1;
    r.maskData = nullptr;
    return noErr;
}

// Whether a picture at 100 % is the unfiltered image where the pane shows it.
bool ShowsTheUnfilteredImage(const DialogHost* host, const DisplayRecord& d) {
    if (host->globals.zoomLevel != 1 || d.map.colBytes != 3) return false;
    VRect visible;
    VisibleSourceRect(&host->globals, &visible);
    const int rows = d.map.bounds.bottom;
    const int columns = d.map.bounds.right;
    if (visible.top < 0 || visible.left < 0 || visible.top + rows > host->rows ||
        visible.left + columns > host->columns) {
        return false;
    }
    for (int i = 0; i < rows; ++i)
        for (int j = 0; j < columns; ++j)
            for (int k = 0; k < 3; ++k)
                if (d.pixels[size_t(i) * d.map.rowBytes + j * 3 + k] !=
                    HostSample(host, host->source, visible.top + i, visible.left + j, k))
                    return false;
    return true;
}

OSErr HOSTCALL HostDisplayPixels(const PSPixelMap* source, const VRect* srcRect, int32_t dstRow,
                                 int32_t dstCol, void* context) {
    DialogHost* host = gDialogHost;
    DisplayRecord& d = host->lastDisplay;
    // This copies the map's pointers, not what they point to; later checks should read the bytes
    // from d.pixels.
    d.map = *source;
    d.hadMask = source->masks != nullptr;
    d.source = *srcRect;
    d.dstRow = dstRow;
    d.dstCol = dstCol;
    d.hadContext = context != nullptr;
    const uint8_t* bytes = static_cast<const uint8_t*>(source->baseAddr);
    const size_t size = size_t(source->rowBytes) * (source->bounds.bottom - source->bounds.top);
    d.pixels.assign(bytes, bytes + size);
    bool black = true;
    for (uint8_t b : d.pixels) black = black && b == 0;
    if (black) InterlockedIncrement(&host->blackDisplays);
    if (ShowsTheUnfilteredImage(host, d)) InterlockedIncrement(&host->unfilteredDisplays);
    // The count is raised last, so a thread that sees it leave zero finds the first display
    // already recorded.
    if (host->displayCalls == 0) {
        host->firstDisplay = d;
        host->completionsAtFirstDisplay = host->renderCompletions;
    }
    InterlockedIncrement(&host->displayCalls);
    return noErr;
}

}  // namespace

// Samples are interleaved without row padding: in a 100-column image, row 2, column 3, channel 1
// is at (200 + 3) * 3 + 1 = 610. Nothing is range-checked.
uint8_t HostSample(const DialogHost* host, const std::vector<uint8_t>& buffer, int r, int c,
                   int k) {
    return buffer[(size_t(r) * host->columns + c) * 3 + k];
}

// Resets a host for reuse. Both dimensions must be at least 2, as the ramps divide by one less,
// and must fit in int16_t.
void SetUpDialogHost(DialogHost* host, int rows, int columns) {
    memset(&host->record, 0, sizeof host->record);
    memset(&host->globals, 0, sizeof host->globals);
    host->rows = rows;
    host->columns = columns;
    host->source.assign(size_t(rows) * columns * 3, 0);
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < columns; ++c) {
            uint8_t* px = &host->source[(size_t(r) * columns + c) * 3];
            px[0] = uint8_t(255 * c / (columns - 1));
            px[1] = uint8_t(255 * r / (rows - 1));
            // Blue changes with every single step, so a picture shifted by one pixel down or
            // across differs from the source.
            px[2] = uint8_t((r + c) % 256);
        }
    host->input.clear();
    host->output.clear();
    SetDefaultParams(&host->params);
    host->paramsAddress = &host->params;
    host->result = 0;
    host->platform.hwnd = nullptr;
    host->renderStarts = host->renderCompletions = host->advanceCalls = 0;
    host->progressWithoutBuffers = host->checkPointDelayMs = host->displayCalls = 0;
    host->lastDisplay = DisplayRecord();
    host->firstDisplay = DisplayRecord();
    // No render count can be -1, so it marks that nothing has been displayed yet.
    host->completionsAtFirstDisplay = -1;
    host->blackDisplays = 0;
    host->unfilteredDisplays = 0;
    ForgetToneDialogPlacement();

    FilterRecord& r = host->record;
    r.abortProc = HostAbort;
    r.progressProc = HostProgress;
    // The handle is a pointer to a pointer, so it needs paramsAddress as a lasting variable. The
    // record points into the host, which must therefore stay in place while in use.
    r.parameters = reinterpret_cast<Handle>(&host->paramsAddress);
    r.imageSize.v = int16_t(rows);
    r.imageSize.h = int16_t(columns);
    r.wholeSize = r.imageSize;
    r.planes = 3;
    r.imageMode = plugInModeRGBColor;
    r.filterRect = Rect{0, 0, int16_t(rows), int16_t(columns)};
    r.platformData = &host->platform;
    r.displayPixels = HostDisplayPixels;
    r.advanceState = HostAdvanceState;

    host->globals.result = &host->result;
    host->globals.filterRecord = &host->record;
    gDialogHost = host;
}
