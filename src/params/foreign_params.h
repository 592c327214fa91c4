// A parameter handle that the module did not make: a host that keeps the parameters
// itself (GIMP's bridge, from one run's process to the next) hands back a block of its
// own. Its ten bytes, when it holds exactly those, are taken as a parameter block;
// anything else gives the defaults.
#ifndef KESTRANE_FOREIGN_PARAMS_H
#define KESTRANE_FOREIGN_PARAMS_H

#include "host/filter_globals.h"
#include "params/tone_params.h"

// The block of ten little-endian bytes, each value as the scripting reader stores it:
// the four integers as they come, antialiasing from its low byte.
ToneParams ParamsFromBytes(const uint8_t bytes[sizeof(ToneParams)]);

// Replaces the record's foreign parameter handle by one of the module's own holding
// its parameters, or the defaults. The host's handle is left to the host. Without
// memory the record's parameters become null and the result memFullErr.
void AdoptForeignParameters(FilterGlobals* globals);

#endif
