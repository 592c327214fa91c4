// The selector handlers: what each step of a filter run asks of the host.
#include "entry/lifecycle.h"

#include "host/handles.h"
#include "host/record_geometry.h"
#include "params/foreign_params.h"
#include "params/script_params.h"
#include "params/tone_params.h"
#include "render/plane_roles.h"
#include "render/plane_transfer.h"
#include "render/render_tone.h"
#include "ui/alert.h"
#include "ui/tone_dialog.h"

namespace {

void EmptyRequestedRects(FilterRecord* record) { SetRequestRect(record, VRect{0, 0, 0, 0}); }

// Without the dialog the host delivers just the filter rectangle, so the render
// works from the buffers' own corner.
void RequestFilterRect(FilterGlobals* globals) {
    FilterRecord* record = globals->filterRecord;
    RequestAllPlanes(record);
    const VRect filter = FilterRectOf(record);
    SetRequestRect(record, filter);
    globals->renderRect = VRect{0, 0, filter.bottom - filter.top, filter.right - filter.left};
}

// The dialog's preview has asked for the whole image already, and that request
// stays in force: the render works on the filter rectangle inside it. True only
// after the user confirmed.
Boolean ConfirmWithDialog(FilterGlobals* globals) {
    globals->showDialog = 0;
    if (!RunToneDialog(globals)) {
        // No confirmation: Start must not go on, even if nothing set an error.
        if (*globals->result == noErr) *globals->result = userCanceledErr;
        return false;
    }
    globals->renderRect = FilterRectOf(globals->filterRecord);
    return true;
}

}  // namespace

void SetUpParameters(FilterGlobals* globals) {
    FilterRecord* record = globals->filterRecord;
    record->supportsPadding = false;
    // Pointers of an earlier dialog are forgotten, not freed: the dialog frees its
    // buffers itself before it ends.
    globals->previewPixels = nullptr;
    globals->previewMask = nullptr;
    globals->transparencyCopy = nullptr;
    globals->previewImageResult = noErr;
    globals->hasTransparencyPlane = HasTransparencyBehindPlanes(record) ? 1 : 0;
    if (record->parameters) {
        // Only the module's own handle is used as it comes.
        if (!IsOwnHandle(record->parameters)) AdoptForeignParameters(globals);
        return;
    }
    record->parameters = NewOwnHandle(int32_t(sizeof(ToneParams)));
    if (record->parameters) {
        SetDefaultParams(ParamsOfHandle(record->parameters));
    } else {
        *globals->result = memFullErr;
    }
}

void DoParameters(FilterGlobals* globals) {
    SetUpParameters(globals);
    globals->showDialog = 1;
}

void DoPrepare(FilterGlobals* globals) {
    globals->filterRecord->bufferSpace = 0;
    globals->filterRecord->maxSpace = 0;
}

void DoStart(FilterGlobals* globals) {
    FilterRecord* record = globals->filterRecord;
    *globals->result = noErr;
    if (!CheckAdvanceState(record->advanceState, gModuleInstance)) {
        *globals->result = userCanceledErr;
        EmptyRequestedRects(record);
        return;
    }
    SetUpParameters(globals);
    if (!record->parameters) {
        EmptyRequestedRects(record);
        return;
    }
    ReadScriptParameters(globals);
    if (globals->showDialog) {
        if (!ConfirmWithDialog(globals)) {
            EmptyRequestedRects(record);
            return;
        }
    } else {
        RequestFilterRect(globals);
    }
    *globals->result = record->advanceState();
    if (*globals->result != noErr) EmptyRequestedRects(record);
}

void DoContinue(FilterGlobals* globals) {
    FilterRecord* record = globals->filterRecord;
    if (!VRectIsEmpty(FilterRectOf(record))) RenderTone(globals);
    // Empty requests end the host's Continue loop after this one call.
    EmptyRequestedRects(record);
}

void DoFinish(FilterGlobals* globals) {
    // Errors of the scripting write are not reported.
    WriteScriptParameters(globals);
}
