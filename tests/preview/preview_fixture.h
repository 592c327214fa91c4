// The preview's host: a record over a test picture (record_over_picture.h; rows
// unpadded, the output zero) with its buffers delivered as a host delivers them after
// the preview's whole-image request, a selection mask of zeros beside them, and a pane
// at 100 % centred on the image.
#ifndef KESTRANE_TESTS_PREVIEW_FIXTURE_H
#define KESTRANE_TESTS_PREVIEW_FIXTURE_H

#include "record_over_picture.h"

struct PreviewHost : RecordOverPicture {
    TestPicture picture;
    std::vector<uint8_t> mask;  // one byte per pixel, unpadded

    PreviewHost() { SetUp(0, 0, 1, 1); }
    PreviewHost(const PreviewHost&) = delete;
    PreviewHost& operator=(const PreviewHost&) = delete;

    // rows × columns pixels of planes samples of bps bytes; pane of paneW × paneH.
    void SetUp(int rows, int columns, int planes, int bps, int paneW = 96, int paneH = 96) {
        SetUpInMode(rows, columns, planes, bps,
                    PlainModeOf(PictureShape{rows, columns, planes, bps, 0, 0}), paneW, paneH);
    }
    // The same in an image mode of the test's choosing, whose samples are bps bytes.
    void SetUpInMode(int rows, int columns, int planes, int bps, int16_t mode, int paneW = 96,
                     int paneH = 96) {
        picture = MakeTestPicture(PictureShape{rows, columns, planes, bps, 0, 0});
        SetUpRecord(this, &picture, mode);
        mask.assign(size_t(rows) * size_t(columns), 0);
        record.maskData = mask.data();
        record.maskRowBytes = columns;
        globals.paneRect = Rect{0, 0, int16_t(paneH), int16_t(paneW)};
        globals.zoomLevel = 1;
        globals.panRow = rows / 2;
        globals.panColumn = columns / 2;
    }
};

#endif
