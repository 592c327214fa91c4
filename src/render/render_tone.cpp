#include "render/render_tone.h"

#include <math.h>

#include "host/record_geometry.h"
#include "params/tone_params.h"
#include "preview_protocol/poll_preview_cancel.h"
#include "render/plane_roles.h"
#include "render/plane_transfer.h"
#include "render/tone_field.h"

double HostResolutionFactor(FilterGlobals* globals) {
    const int32_t w = WholeSizeOf(globals->filterRecord).h;
    const int32_t full = globals->fullWholeWidth;
    if (full == w) return 1.0;
    // Quarter before half: a width that matches both counts as a quarter.
    if (w == ceil(full * 0.25)) return 0.25;
    if (w == ceil(full * 0.5)) return 0.5;
    globals->fullWholeWidth = w;
    return 1.0;
}

// Progress, then the host's abort test, then the dialog's queue. True to go on.
static bool HostCheckPoint(void* context, int32_t done, int32_t total) {
    const FilterRecord* record = static_cast<const FilterRecord*>(context);
    if (record->progressProc) record->progressProc(done, total);
    if (record->abortProc && record->abortProc() != 0) return false;
    if (PollPreviewCancel() == 1) return false;
    return true;
}

static void StoreResult(FilterGlobals* globals, int16_t code) {
    if (globals->result) *globals->result = code;
}

// The pass's parameters as delivered (ToneFieldOf clamps them into their ranges, so
// that no divisor is zero); the block behind the handle keeps what was delivered.
static ToneParams PassParams(const FilterRecord* record) {
    const ToneParams* delivered = ParamsOfHandle(record->parameters);
    if (delivered) return *delivered;
    ToneParams defaults;
    SetDefaultParams(&defaults);
    return defaults;
}

// A zero column stride comes from hosts older than the field: their pixels follow each
// other.
static ptrdiff_t ColumnStep(int32_t columnBytes, ptrdiff_t pixelBytes) {
    return columnBytes != 0 ? columnBytes : pixelBytes;
}

static PixelView ViewOf(const FilterGlobals* globals) {
    const FilterRecord* record = globals->filterRecord;
    const VRect& rect = globals->renderRect;
    PixelView view;
    view.bytesPerSample = BytesPerSample(record->imageMode);
    view.planes = record->planes;
    view.thresholdedPlanes = ThresholdedPlanesOf(record);
    const ptrdiff_t pixelBytes = static_cast<ptrdiff_t>(record->planes) * view.bytesPerSample;
    view.input = static_cast<const uint8_t*>(record->inData);
    view.inputRowBytes = record->inRowBytes;
    view.inputColumnBytes = ColumnStep(record->inColumnBytes, pixelBytes);
    view.output = static_cast<uint8_t*>(record->outData);
    view.outputRowBytes = record->outRowBytes;
    view.outputColumnBytes = ColumnStep(record->outColumnBytes, pixelBytes);
    view.rect.top = rect.top;
    view.rect.left = rect.left;
    view.rect.bottom = rect.bottom;
    view.rect.right = rect.right;
    return view;
}

// The pass over renderRect, whose field starts columnsIn and rowsIn pixels into the
// rectangle the noise is anchored at.
static TonePassResult RenderShifted(FilterGlobals* globals, const TonePassOptions& options,
                                    int32_t columnsIn, int32_t rowsIn) {
    const VRect& rect = globals->renderRect;
    if (rect.right - rect.left <= 0 || rect.bottom - rect.top <= 0) return kTonePassFinished;
    FilterRecord* record = globals->filterRecord;
    const double f = (gHostKind == hostAfterEffects) ? HostResolutionFactor(globals) : 1.0;
    const PixelView view = ViewOf(globals);
    const ToneField field = ToneFieldForPart(ToneFieldOf(PassParams(record), f), columnsIn,
                                             rowsIn);
    const ToneCheckPoint checkPoint = {HostCheckPoint, record};
    const TonePassResult outcome = RunTonePass(view, field, checkPoint, options);
    switch (outcome) {
    case kTonePassFinished: {
        const int32_t total = (static_cast<int32_t>(record->planes) + 1) *
                              (rect.bottom - rect.top);
        if (record->progressProc) record->progressProc(total + 1, total);
        break;
    }
    case kTonePassCancelled:
        StoreResult(globals, userCanceledErr);
        break;
    case kTonePassOutOfMemory:
        StoreResult(globals, memFullErr);
        break;
    }
    return outcome;
}

void RenderToneWith(FilterGlobals* globals, const TonePassOptions& options) {
    RenderShifted(globals, options, 0, 0);
}

bool RenderTonePart(FilterGlobals* globals, const VRect& part) {
    const VRect filter = FilterRectOf(globals->filterRecord);
    globals->renderRect = part;
    TonePassOptions options = DefaultTonePassOptions();
    options.workspace = globals->toneWorkspace;  // the dialog's kept storage and helpers
    return RenderShifted(globals, options, part.left - filter.left, part.top - filter.top) ==
           kTonePassFinished;
}

void RenderTone(FilterGlobals* globals) {
    TonePassOptions options = DefaultTonePassOptions();
    options.workspace = globals->toneWorkspace;
    RenderToneWith(globals, options);
}
