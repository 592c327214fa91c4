// PluginMain: finds or creates the instance's globals through the host's data slot,
// makes them current for the call and hands the selector to its handler.
#include "entry/plugin_main.h"

#include "entry/lifecycle.h"
#include "host/handles.h"
#include "host/own_globals.h"
#include "host/record_geometry.h"
#include "ui/about_box.h"

namespace {

// Every host but Fireworks: the slot holds the address of a block that stays locked
// for the module's lifetime. Any other value in it, from a host that kept the slot
// of another process, counts as empty and gets new globals.
FilterGlobals* FindOrCreateLockedGlobals(FilterRecord* record, intptr_t* slot, int16_t* result) {
    if (IsOwnSlotValue(*slot)) {
        FilterGlobals* globals = reinterpret_cast<FilterGlobals*>(*slot);
        MakeGlobalsCurrent(globals, result, record);
        return globals;
    }
    FilterGlobals* globals = static_cast<FilterGlobals*>(
        NewLockedBlock(int32_t(sizeof(FilterGlobals))));
    if (!globals) return nullptr;
    RememberOwnSlotValue(reinterpret_cast<intptr_t>(globals));
    *slot = reinterpret_cast<intptr_t>(globals);
    MakeGlobalsCurrent(globals, result, record);
    SetUpParameters(globals);
    // This replaces a memory-full result of the set-up; Parameters and Start run the
    // set-up again and report it.
    *result = noErr;
    return globals;
}

FilterGlobals* FindGlobalsForCall(FilterRecord* record, intptr_t* slot, int16_t* result) {
    if (gHostKind == hostFireworks) {
        return FindOrCreateGlobals(result, record, record->handleProcs,
                                   int32_t(sizeof(FilterGlobals)), slot, SetUpParameters);
    }
    return FindOrCreateLockedGlobals(record, slot, result);
}

void DispatchSelector(int16_t selector, FilterGlobals* globals) {
    switch (selector) {
    case filterSelectorParameters:
        DoParameters(globals);
        break;
    case filterSelectorPrepare:
        DoPrepare(globals);
        break;
    case filterSelectorStart:
        DoStart(globals);
        break;
    case filterSelectorContinue:
        DoContinue(globals);
        break;
    case filterSelectorFinish:
        DoFinish(globals);
        break;
    default:
        *globals->result = filterBadParameters;
        break;
    }
}

}  // namespace

extern "C" void HOSTCALL PluginMain(int16_t selector, void* record, intptr_t* data,
                                    int16_t* result) {
    if (selector == filterSelectorAbout) {
        // The about record is not a filter record: nothing else is touched.
        *result = noErr;
        ShowAboutBox(record);
        return;
    }
    FilterRecord* filterRecord = static_cast<FilterRecord*>(record);
    FilterGlobals* globals = FindGlobalsForCall(filterRecord, data, result);
    if (!globals) {
        *result = memFullErr;
        return;
    }
    // Before any handler can make a request.
    ChooseRecordCoordinates(filterRecord);
    if (gHostKind == hostPremiere) SetWholeSizeToImageSize(filterRecord);
    DispatchSelector(selector, globals);
    if (gHostKind == hostFireworks && *data != 0) {
        UnlockHandle(filterRecord->handleProcs, reinterpret_cast<Handle>(*data));
    }
}
