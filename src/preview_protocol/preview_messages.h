// Private window messages of the preview protocol.
#ifndef KESTRANE_PREVIEW_MESSAGES_H
#define KESTRANE_PREVIEW_MESSAGES_H

enum : unsigned {
    kWmApp = 0x8000,                   // WM_APP
    WM_PREVIEW_ATTACH = kWmApp + 1,    // to the pane; lparam = FilterGlobals*
    WM_PREVIEW_CANCEL = kWmApp + 100,  // abandon the running preview render
    WM_PREVIEW_REDRAW = kWmApp + 101,  // wparam = render flag
};

#endif
