// A host for the parameter dialog inside the test executable: one RGB image, the
// whole-image buffers it delivers on request, and callbacks that record what the
// module does with them.
#ifndef KESTRANE_TESTS_DIALOG_HOST_H
#define KESTRANE_TESTS_DIALOG_HOST_H

#include <windows.h>

#include <vector>

#include "host/filter_globals.h"
#include "params/tone_params.h"

struct DisplayRecord {
    PSPixelMap map;
    bool hadMask;
    VRect source;
    int32_t dstRow;
    int32_t dstCol;
    bool hadContext;
    std::vector<uint8_t> pixels;  // rowBytes × rows bytes from baseAddr
};

struct DialogHost {
    FilterRecord record;
    FilterGlobals globals;
    PlatformData platform;
    int16_t result;
    ToneParams params;
    ToneParams* paramsAddress;
    std::vector<uint8_t> source;  // the image, planes interleaved
    std::vector<uint8_t> input;   // delivered input buffer
    std::vector<uint8_t> output;  // delivered output buffer, kept between requests
    int rows;
    int columns;

    // Counters written on the dialog's thread, read by the driver after a barrier.
    volatile LONG renderStarts;       // first check point of a render (done 0)
    volatile LONG renderCompletions;  // final report of a render (done = total + 1)
    volatile LONG advanceCalls;
    volatile LONG progressWithoutBuffers;  // check points after the preview was freed
    volatile LONG checkPointDelayMs;       // makes each render take a while
    volatile LONG displayCalls;
    DisplayRecord lastDisplay;
    DisplayRecord firstDisplay;
    LONG completionsAtFirstDisplay;  // renders finished when the pane was first painted
    volatile LONG blackDisplays;     // paints whose every byte was 0
    // Paints at 100 % whose picture was the unfiltered image over the visible rectangle.
    volatile LONG unfilteredDisplays;
};

extern DialogHost* gDialogHost;

// An RGB image of rows × columns (a smooth picture with every grey level), the
// filter rectangle the whole image, default parameters, no owner window. The dialog
// opens as from a freshly loaded module: at its template's size and 100 %.
void SetUpDialogHost(DialogHost* host, int rows, int columns);

// Sample k of pixel (r, c) in a delivered buffer.
uint8_t HostSample(const DialogHost* host, const std::vector<uint8_t>& buffer, int r, int c,
                   int k);

#endif
