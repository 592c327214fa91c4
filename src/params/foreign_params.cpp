/*
 * Copies the foreign bytes out and decodes them before the record's handle is overwritten, so the
 * values outlive the exchange. Nothing is clamped here.
 */
#include "params/foreign_params.h"

#include "host/handles.h"

namespace {

// Low byte first, then read as signed: 0x9C, 0xFF makes 0xFF9C, which is -100.
int16_t Le16At(const uint8_t* bytes) { return int16_t(uint16_t(bytes[0] | bytes[1] << 8)); }

}  // namespace

ToneParams ParamsFromBytes(const uint8_t bytes[sizeof(ToneParams)]) {
    ToneParams params;
    params.coarseness = Le16At(bytes + 0);
    params.scale = Le16At(bytes + 2);
    params.xOffset = Le16At(bytes + 4);
    params.yOffset = Le16At(bytes + 6);
    // bytes[9] is ignored, so the field ends up between 0 and 255.
    params.antialias = int16_t(bytes[8]);
    return params;
}

void AdoptForeignParameters(FilterGlobals* globals) {
    FilterRecord* record = globals->filterRecord;
    ToneParams params;
    SetDefaultParams(&params);
    uint8_t bytes[sizeof(ToneParams)];
    if (ReadForeignHandle(record->handleProcs, record->parameters, bytes,
                          int32_t(sizeof bytes))) {
        params = ParamsFromBytes(bytes);
    }
    record->parameters = NewOwnHandle(int32_t(sizeof(ToneParams)));
    if (!record->parameters) {
        *globals->result = memFullErr;
        return;
    }
    *ParamsOfHandle(record->parameters) = params;
}
