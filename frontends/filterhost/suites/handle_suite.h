// The host's handle suite. A handle points to a small header (a tag, the size, the
// lock count) that holds the data address; the data block lies apart so that a
// resize can move it, as hosts' handles do.
#ifndef FILTERHOST_HANDLE_SUITE_H
#define FILTERHOST_HANDLE_SUITE_H

#include "host_interface.h"

// The suite with version and routine count as announced.
HandleProcs* HostHandleProcs(int16_t version);

Handle NewHostHandle(int32_t size);
void DisposeHostHandle(Handle h);
bool IsHostHandle(Handle h);
int32_t HostHandleSize(Handle h);
uint8_t* HostHandleData(Handle h);

// Handles made and not yet disposed.
int LiveHostHandles();

#endif
