/*
 * Answers the alert code's string lookups from fixed texts and swallows its warning boxes. Both
 * routines note their arguments in the record gAlertRecording points at, and behave the same
 * without one.
 */
#include "alert_record.h"

#include <string.h>

#include "ui/alert_box.h"
#include "ui/alert_strings.h"

AlertRecord* gAlertRecording = nullptr;

// As LoadStringA delivers a string of the module's table into a buffer of that size.
int LoadModuleString(void* module, int16_t id, char* buffer, int size) {
    if (gAlertRecording) {
        gAlertRecording->lastModule = module;
        gAlertRecording->lastMessageId = id;
    }
    // An unknown id keeps the empty text and returns 0.
    const char* text = "";
    if (id == KESTRANE_ALERT_ID_ADVANCE_STATE) text = KESTRANE_TEXT_ALERT_ADVANCE_STATE;
    if (id == KESTRANE_MESSAGE_ID_ADVANCE_STATE) text = KESTRANE_TEXT_MESSAGE_ADVANCE_STATE;
    size_t length = strlen(text);
    // Leaves room for the closing zero: a size of 5 takes four characters. Size must be at least
    // 1.
    if (length > size_t(size - 1)) length = size_t(size - 1);
    memcpy(buffer, text, length);
    buffer[length] = '\0';
    return int(length);
}

intptr_t ShowWarningBox(void* owner, const char* text) {
    if (gAlertRecording) {
        gAlertRecording->shownCount += 1;
        gAlertRecording->lastOwner = owner;
        // Cleared first so that texts of earlier boxes don't pile up.
        ClearPString(&gAlertRecording->lastText);
        AppendCString(&gAlertRecording->lastText, text);
    }
    return 0;
}
