// The about box: product, version and credit, shown for the host's about selector.
#ifndef KESTRANE_ABOUT_BOX_H
#define KESTRANE_ABOUT_BOX_H

#include "host/host_interface.h"

// record: the host's about record (its first field points to the platform data).
intptr_t ShowAboutBox(const void* record);

#endif
