// The render pass as the plug-in runs it: the host's record, the parameter handle and
// the host's kind turned into the engine's plain inputs, and the engine's answer into
// the host's result.
#ifndef KESTRANE_RENDER_TONE_H
#define KESTRANE_RENDER_TONE_H

#include "engine/tone_pass.h"
#include "host/filter_globals.h"

// Renders renderRect of the delivered buffers; progress, the host's abort test and the
// dialog's queue are its check points. The result is memFullErr or userCanceledErr
// when the pass did not finish. The pass keeps its storage and helpers in the globals'
// workspace when there is one (while the dialog runs), else frees them as it returns.
void RenderTone(FilterGlobals* globals);
// The same, with the engine's options of the caller's choosing (tests and benchmarks).
void RenderToneWith(FilterGlobals* globals, const TonePassOptions& options);

// Renders only part of filterRect (part lies inside it) with the field anchored where
// a render of the whole filter rectangle anchors it, so that every byte written equals
// that render's: the offsets grow by the map columns and rows the part starts into the
// rectangle, sums that double holds exactly. True when the pass finished.
bool RenderTonePart(FilterGlobals* globals, const VRect& part);

// After Effects renders at full, half or quarter resolution: the factor of this call's
// wholeSize against the full width the globals remember.
double HostResolutionFactor(FilterGlobals* globals);

#endif
