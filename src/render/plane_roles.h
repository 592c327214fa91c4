// What each plane of the host's buffers is: a colour or ink plane that the pass turns
// into levels, or a transparency plane it carries. Grey and RGB documents are read by
// their plane count, as the plug-in always has; the print modes (CMYK, Multichannel,
// Duotone and their 16-bit forms) by the layer fields of the record, since four
// planes there are four inks.
#ifndef KESTRANE_PLANE_ROLES_H
#define KESTRANE_PLANE_ROLES_H

#include "host/filter_globals.h"

// CMYK, Multichannel, Duotone, CMYK64, DeepMultichannel and Duotone16.
bool IsPrintMode(int16_t imageMode);

// The planes of the delivered pixels that the pass thresholds, counted from the
// first; the planes after them are carried.
int32_t ThresholdedPlanesOf(const FilterRecord* record);

// True when the host has a transparency plane that `planes` leaves out, right behind
// the colour or ink planes, so that asking for one plane more delivers it.
bool HasTransparencyBehindPlanes(const FilterRecord* record);

#endif
