// What the plug-in asks for, in the coordinates it chose: a host of big documents
// reads the 32-bit rectangles of bigDocumentData once the plug-in has set
// PluginUsing32BitCoordinates, and the record's 16-bit ones otherwise.
#ifndef FILTERHOST_PLUGIN_REQUESTS_H
#define FILTERHOST_PLUGIN_REQUESTS_H

#include <stdint.h>

#include "host_interface.h"

struct PluginRequests {
    VRect in = {0, 0, 0, 0};
    VRect out = {0, 0, 0, 0};
    VRect mask = {0, 0, 0, 0};
};

// Whether the record's plug-in reads and writes the 32-bit fields.
bool UsesBigCoordinates(const FilterRecord& record);

PluginRequests RequestsOf(const FilterRecord& record);

VRect WideRect(const Rect& rect);

// The 16-bit form of a 32-bit value, saturated: what the record's old fields can hold
// of a coordinate past their range.
int16_t NarrowCoordinate(int32_t v);
Rect NarrowRect(const VRect& rect);

bool IsEmptyRect(const VRect& rect);
bool SameRect(const VRect& a, const VRect& b);

#endif
