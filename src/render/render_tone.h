// The tone render pass over renderRect of the delivered buffers, and the host's
// resolution factor that it relies on.
#ifndef KESTRANE_RENDER_TONE_H
#define KESTRANE_RENDER_TONE_H

#include "host/filter_globals.h"

// Width of wholeSize last taken as the full resolution (After Effects only).
extern int32_t gFullWholeWidth;

void RenderTone(FilterGlobals* globals);
double HostResolutionFactor(FilterGlobals* globals);

#endif
