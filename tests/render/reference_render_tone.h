// The scalar render pass as it was before the pass kept its working storage in bands:
// float planes of the whole rectangle, a whole threshold map, every stage in turn.
// Kept as the oracle: the banded pass must produce its bytes and its check points.
#ifndef KESTRANE_TESTS_REFERENCE_RENDER_TONE_H
#define KESTRANE_TESTS_REFERENCE_RENDER_TONE_H

#include "engine/tone_pass.h"
#include "host/filter_globals.h"
#include "params/tone_params.h"

// The field of clamped parameters at After Effects' resolution factor f (1, 0.5 or
// 0.25), computed as the reference pass always did.
ToneField ReferenceField(const ToneParams& clamped, double f);

// The same inputs, check points and results as RunTonePass; the block heap gives its
// two blocks, the noise tables are the module's.
TonePassResult ReferenceTonePass(const PixelView& view, const ToneField& field,
                                 const ToneCheckPoint& checkPoint);

// The plug-in's layer over the reference pass, as the module's was: the same interface
// and module-wide effects as RenderTone (resolution factor, host check points, the
// preview's poll, the final progress call, the result).
void ReferenceRenderTone(FilterGlobals* globals);

#endif
