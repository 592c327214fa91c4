// The five parameters to and from the host's scripting descriptors: read at Start,
// with the host's play mode deciding about the dialog, and written back at Finish.
#include "params/script_params.h"

#include "host/handles.h"
#include "params/tone_params.h"

namespace {

PIDescriptorParameters* DescriptorParametersOf(const FilterGlobals* globals) {
    return globals->filterRecord ? globals->filterRecord->descriptorParameters : nullptr;
}

bool ReadRoutinesPresent(const ReadDescriptorProcs* r) {
    return r->openReadDescriptorProc && r->closeReadDescriptorProc && r->getKeyProc &&
           r->getIntegerProc && r->getFloatProc && r->getUnitFloatProc && r->getBooleanProc &&
           r->getTextProc && r->getAliasProc && r->getEnumeratedProc && r->getClassProc &&
           r->getSimpleReferenceProc && r->getObjectProc && r->getCountProc &&
           r->getStringProc && r->getPinnedIntegerProc && r->getPinnedFloatProc &&
           r->getPinnedUnitFloatProc;
}

// Reads every key the host offers into params. When a get routine fails without
// delivering a value, the field keeps what it held: the value variable starts out
// with the field's current contents.
void ReadKeys(const ReadDescriptorProcs* r, PIReadDescriptor token, ToneParams* params) {
    FourCC key = 0;
    FourCC type = 0;
    int32_t flags = 0;
    while (r->getKeyProc(token, &key, &type, &flags)) {
        if (int16_t* field = IntegerFieldOf(params, key)) {
            int32_t value = *field;
            r->getIntegerProc(token, &value);
            *field = Low16Signed(value);
        } else if (key == keyAntialias) {
            Boolean value = Boolean(params->antialias & 0xFF);
            r->getBooleanProc(token, &value);
            params->antialias = int16_t(value);
        }
    }
}

}  // namespace

int16_t* IntegerFieldOf(ToneParams* params, FourCC key) {
    switch (key) {
    case keyCoarseness:
        return &params->coarseness;
    case keyScale:
        return &params->scale;
    case keyXOffset:
        return &params->xOffset;
    case keyYOffset:
        return &params->yOffset;
    default:
        return nullptr;
    }
}

int16_t Low16Signed(int32_t value) { return int16_t(uint16_t(uint32_t(value) & 0xFFFFu)); }

Boolean DescriptorSuiteUsable(const PIDescriptorParameters* parameters) {
    if (!parameters || parameters->descriptorParametersVersion != 0) return false;
    const WriteDescriptorProcs* w = parameters->writeDescriptorProcs;
    const ReadDescriptorProcs* r = parameters->readDescriptorProcs;
    if (!w || !r) return false;
    if (r->readDescriptorProcsVersion != 0 ||
        uint16_t(r->numReadDescriptorProcs) < kReadDescriptorProcCount) {
        return false;
    }
    if (w->writeDescriptorProcsVersion != 0 ||
        uint16_t(w->numWriteDescriptorProcs) < kWriteDescriptorProcCount) {
        return false;
    }
    return ReadRoutinesPresent(r);
}

OSErr ReadScriptParameters(FilterGlobals* globals) {
    PIDescriptorParameters* parameters = DescriptorParametersOf(globals);
    if (!DescriptorSuiteUsable(parameters)) return noErr;
    FilterRecord* record = globals->filterRecord;
    const ReadDescriptorProcs* r = parameters->readDescriptorProcs;

    // Without a parameter block the values are still read, into a scratch block.
    ToneParams scratch;
    SetDefaultParams(&scratch);
    ToneParams* params = ParamsOfHandle(record->parameters);
    if (!params) params = &scratch;

    FourCC keys[] = {keyScale, keyCoarseness, keyXOffset, keyYOffset, keyAntialias, 0};
    OSErr closeError = noErr;
    PIReadDescriptor token = r->openReadDescriptorProc(parameters->descriptor, keys);
    if (token) {
        ReadKeys(r, token, params);
        closeError = CloseReader(parameters, record->handleProcs, &token);
        // A key of the array missing from the descriptor is normal, not a failure.
        if (closeError != noErr && closeError != errMissingParameter && globals->result) {
            *globals->result = closeError;
        }
    }
    globals->showDialog = (parameters->playInfo == plugInDialogDisplay) ? 1 : 0;
    return closeError;
}

OSErr CloseReader(PIDescriptorParameters* parameters, const HandleProcs* suite,
                  PIReadDescriptor* token) {
    const OSErr error = parameters->readDescriptorProcs->closeReadDescriptorProc(*token);
    if (parameters->descriptor) DisposeHandle(suite, parameters->descriptor);
    parameters->descriptor = nullptr;
    *token = nullptr;
    return error;
}

void WriteScriptParameters(FilterGlobals* globals) {
    PIDescriptorParameters* parameters = DescriptorParametersOf(globals);
    if (!DescriptorSuiteUsable(parameters)) return;
    FilterRecord* record = globals->filterRecord;
    const ToneParams* params = ParamsOfHandle(record->parameters);
    if (!params) return;
    const WriteDescriptorProcs* w = parameters->writeDescriptorProcs;
    // The write routines are not part of the usability test; a host that lacks one
    // gets nothing written rather than a call through a null pointer.
    if (!w->openWriteDescriptorProc || !w->closeWriteDescriptorProc || !w->putIntegerProc ||
        !w->putBooleanProc) {
        return;
    }

    PIWriteDescriptor token = w->openWriteDescriptorProc();
    if (!token) return;
    w->putIntegerProc(token, keyCoarseness, params->coarseness);
    w->putIntegerProc(token, keyScale, params->scale);
    w->putIntegerProc(token, keyXOffset, params->xOffset);
    w->putIntegerProc(token, keyYOffset, params->yOffset);
    w->putBooleanProc(token, keyAntialias, Boolean(params->antialias & 0xFF));
    CloseWriter(parameters, record->handleProcs, &token);
}

void CloseWriter(PIDescriptorParameters* parameters, const HandleProcs* suite,
                 PIWriteDescriptor* token) {
    if (parameters->descriptor) DisposeHandle(suite, parameters->descriptor);
    parameters->descriptor = nullptr;
    PIDescriptorHandle written = nullptr;
    // Errors while writing are not reported: the run itself has succeeded.
    parameters->writeDescriptorProcs->closeWriteDescriptorProc(*token, &written);
    parameters->descriptor = written;
    parameters->recordInfo = plugInDialogOptional;
    *token = nullptr;
}
