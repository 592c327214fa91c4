// The sizes and rectangles of the host's record, in whichever coordinates the host
// and the module agreed on: the 32-bit ones of bigDocumentData when the host offers
// them (the module then always takes them), else the 16-bit fields. Every reader and
// writer of those fields goes through here, so that a big document never meets a
// 16-bit field.
#ifndef KESTRANE_RECORD_GEOMETRY_H
#define KESTRANE_RECORD_GEOMETRY_H

#include "host/host_interface.h"

// True when the host offers 32-bit coordinates.
bool HostOffersBigDocuments(const FilterRecord* record);

// Tells a host that offers them that the module reads and writes 32-bit coordinates;
// with any other host nothing is written. Done before every call's first request.
void ChooseRecordCoordinates(FilterRecord* record);

VPoint ImageSizeOf(const FilterRecord* record);
VRect FilterRectOf(const FilterRecord* record);
VPoint WholeSizeOf(const FilterRecord* record);

// The request of the next delivery: input, output and mask rectangles.
void SetRequestRects(FilterRecord* record, const VRect& in, const VRect& out, const VRect& mask);
// All three the same.
void SetRequestRect(FilterRecord* record, const VRect& rect);

// Premiere's correction: wholeSize becomes imageSize.
void SetWholeSizeToImageSize(FilterRecord* record);

inline bool VRectIsEmpty(const VRect& rect) {
    return rect.top == rect.bottom || rect.left == rect.right;
}

#endif
