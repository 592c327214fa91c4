/*
 * Derives the confirm result from the preview's delivery; missing buffers under noErr become
 * memFullErr.
 */
#include "ui/dialog_confirm.h"

#include "ui/preview_build.h"

int16_t ConfirmedResult(const FilterGlobals* globals) {
    if (PreviewImageDelivered(globals)) return noErr;
    const int16_t requestResult = *globals->result;
    return requestResult != noErr ? requestResult : int16_t(memFullErr);
}
