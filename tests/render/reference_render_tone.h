// The scalar render pass as it was before the pass kept its working storage in bands:
// float planes of the whole rectangle, a whole threshold map, every stage in turn.
// Kept as the oracle: the banded pass must produce its bytes and its host calls.
#ifndef KESTRANE_TESTS_REFERENCE_RENDER_TONE_H
#define KESTRANE_TESTS_REFERENCE_RENDER_TONE_H

#include "host/filter_globals.h"

// Same interface and module-wide effects as RenderTone (resolution factor, noise
// tables, block heap, check points).
void ReferenceRenderTone(FilterGlobals* globals);

#endif
