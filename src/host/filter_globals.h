// The per-instance record that the host's data slot keeps from call to call, and
// the module-wide values that DLLMain records.
#ifndef KESTRANE_FILTER_GLOBALS_H
#define KESTRANE_FILTER_GLOBALS_H

#include "host/host_interface.h"

struct ToneWorkspace;  // the render engine's (engine/tone_workspace.h)

// Host application, recognised by the file name of its executable.
enum HostKind : int32_t {
    hostOther = 0,
    hostFireworks = 1,
    hostPhotoshop = 3,
    hostPremiere = 8,
    hostAfterEffects = 11,
};

struct FilterGlobals {
    int16_t* result;             // the host's result of the current call
    FilterRecord* filterRecord;  // the host's record of the current call
    int16_t showDialog;          // non-zero: the next Start shows the dialog
    Rect paneRect;               // preview pane, dialog client coordinates
    VRect renderRect;            // rows and columns the render pass processes
    int16_t zoomLevel;           // preview zoom level, 1 is 100 %
    double panRow;               // image row at the preview's centre
    double panColumn;            // image column at the preview's centre
    uint8_t* previewPixels;
    uint8_t* previewMask;
    int16_t hasTransparencyPlane;
    uint8_t* transparencyCopy;
    int16_t previewImageResult;  // the host's answer to the preview's whole-image request
    int32_t fullWholeWidth;      // After Effects: the width last taken as full resolution
    // While the dialog runs: the storage and helpers its previews keep from one to the
    // next. Null at every other time, so that no pass between calls finds one.
    ToneWorkspace* toneWorkspace;
};

// Written only by DLLMain; plain data so that no start-up code is needed.
extern void* gModuleInstance;  // HINSTANCE of this module
extern int32_t gHostKind;      // a HostKind value

#endif
