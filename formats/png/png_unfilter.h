// PNG scan lines back to pixels: each row's filter undone in place, the rows packed
// together without their filter bytes, so that the buffer the data was inflated into
// becomes the picture itself.
#ifndef KESTRANE_FORMATS_PNG_UNFILTER_H
#define KESTRANE_FORMATS_PNG_UNFILTER_H

#include <stddef.h>
#include <stdint.h>

struct ScanLines {
    uint8_t* bytes = nullptr;  // rows of 1 + rowBytes, the filter byte first
    size_t rowBytes = 0;
    size_t pixelBytes = 0;  // bytes of one whole pixel, the filters' step back
    int rows = 0;
};

// Called on each unfiltered row once the next row no longer reads it.
using RowDone = void (*)(uint8_t* row, size_t bytes);

// Afterwards row r lies at bytes + r * rowBytes. False, with the row in badRow, when a
// row names a filter type past 4 (Paeth); the buffer is then of no use.
bool UnfilterScanLines(const ScanLines& lines, RowDone rowDone, int* badRow);

#endif
