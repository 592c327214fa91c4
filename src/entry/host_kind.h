// Host recognition by the file name of the host's executable.
#ifndef KESTRANE_HOST_KIND_H
#define KESTRANE_HOST_KIND_H

#include "host/filter_globals.h"

// Host kind (a HostKind value) from the full path of the host's executable; null gives
// hostOther.
int32_t HostKindFromPath(const char* path);

#endif
