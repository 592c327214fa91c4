// The state of one filterhost process: the document, the buffers delivered to the
// plug-in, the callbacks' counters. The plug-in's callbacks carry no context, so the
// one session lives in a process-wide pointer.
#ifndef FILTERHOST_HOST_SESSION_H
#define FILTERHOST_HOST_SESSION_H

#include <stdint.h>
#include <string>
#include <vector>

#include "host_interface.h"
#include "host_options.h"
#include "png_image.h"

// A buffer handed to the plug-in. A request inside the image at full rate is served
// in place: data points into the document itself, rows and columns at the document's
// strides. Anything else (padding, another rate) is a copy in bytes.
struct DeliveredBuffer {
    std::vector<uint8_t> bytes;
    uint8_t* data = nullptr;
    int32_t rowBytes = 0;
    int32_t columnBytes = 0;
    bool inPlace = false;
    VRect rect = {0, 0, 0, 0};
    int loPlane = 0;
    int hiPlane = -1;
    bool valid = false;
};

struct HostSession {
    const HostOptions* options = nullptr;
    const HostImage* source = nullptr;  // the input document, never changed
    HostImage reduced;                  // the source of a reduced run (--scale-down)
    HostImage result;                   // what the filter has written so far
    const HostImage* mask = nullptr;    // width 0 when there is none
    HostImage reducedMask;              // the mask of a reduced run
    // The caller has made result a copy of the full-size source already (a batch does
    // it off the plug-in's thread); the first run at full size takes it as it is.
    bool resultPrepared = false;
    FilterRecord* record = nullptr;
    VRect filterRect = {0, 0, 0, 0};  // as the host set it, whatever the plug-in does
    // The 32-bit sizes and rectangles the record points to, unless the host is an old
    // one (--old-host).
    BigDocumentStruct bigDocument = BigDocumentStruct();

    DeliveredBuffer in;
    DeliveredBuffer out;
    DeliveredBuffer maskBuffer;
    bool delivered = false;  // a request was served in this run

    // Counters for the report.
    int progressCalls = 0;
    int32_t lastProgressDone = 0;
    int32_t lastProgressTotal = 0;
    int abortCalls = 0;
    int advanceStateCalls = 0;
    int displayPixelsCalls = 0;
    int progressColumns = 0;  // width of the bar drawn so far, to clear it
    std::vector<int> selectors;

    // --like-gimp-bridge: what the repeat was handed, and what was kept for the next.
    bool bridgeRepeat = false;
    int32_t bridgeSlotGiven = 0;
    int bridgeBytesGiven = -1;  // -1: no parameter handle
    int bridgeBytesSaved = -1;
    Handle bridgeBlock = nullptr;  // the moveable block made for the parameters
};

extern HostSession* gSession;

#endif
