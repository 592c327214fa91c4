// The image host set up for the preview: whole-image buffers for input, output and
// mask (the output zero, rows unpadded), delivered the way a host delivers them after
// the preview's whole-image request, and a pane at 100 % centred on the image.
#ifndef KESTRANE_TESTS_PREVIEW_FIXTURE_H
#define KESTRANE_TESTS_PREVIEW_FIXTURE_H

#include "fake_image_host.h"

struct PreviewHost : FakeHost {
    // rows × columns pixels of planes samples of bps bytes; pane of paneW × paneH.
    void SetUp(int rows, int columns, int planes, int bps, int paneW = 96, int paneH = 96) {
        const int16_t mode = bps == 2 ? (planes == 1 ? plugInModeGray16 : plugInModeRGB48)
                                      : (planes == 1 ? plugInModeGrayScale : plugInModeRGBColor);
        SetUpInMode(rows, columns, planes, mode, paneW, paneH);
    }
    // The same in an image mode of the test's choosing.
    void SetUpInMode(int rows, int columns, int planes, int16_t mode, int paneW = 96,
                     int paneH = 96) {
        FakeHost::SetUp(FakeImage{rows, columns, int16_t(planes), mode, 0, 0});
        globals.paneRect = Rect{0, 0, int16_t(paneH), int16_t(paneW)};
        globals.zoomLevel = 1;
        globals.panRow = rows / 2;
        globals.panColumn = columns / 2;
    }
};

#endif
