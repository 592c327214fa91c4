// Native stand-in of the warning alert: builds the text from the same strings the
// module's string table holds, records it and shows nothing.
#include <string.h>

#include "ui/alert.h"
#include "ui/alert_record.h"
#include "ui/alert_strings.h"
#include "ui/warning_text.h"

AlertRecord gAlertRecord;

namespace {

// The string table, as LoadStringA would deliver it into a buffer of the given size.
void LoadTableString(int16_t id, char* buffer, int size) {
    const char* text = "";
    if (id == KESTRANE_ALERT_ID_ADVANCE_STATE) text = KESTRANE_TEXT_ALERT_ADVANCE_STATE;
    if (id == KESTRANE_MESSAGE_ID_ADVANCE_STATE) text = KESTRANE_TEXT_MESSAGE_ADVANCE_STATE;
    size_t length = strlen(text);
    if (length > size_t(size - 1)) length = size_t(size - 1);
    memcpy(buffer, text, length);
    buffer[length] = '\0';
}

}  // namespace

intptr_t ShowWarningAlert(void* module, void* owner, int16_t alertId, int16_t messageId,
                          const PString* value1, const PString* value2) {
    if (alertId == 0) return 0;
    char message[kMessageBufferSize];
    message[0] = '\0';
    if (messageId > 0) LoadTableString(messageId, message, kMessageBufferSize);
    BuildWarningText(&gAlertRecord.lastText, message, value1, value2);
    gAlertRecord.shownCount += 1;
    gAlertRecord.lastModule = module;
    gAlertRecord.lastOwner = owner;
    gAlertRecord.lastMessageId = messageId;
    return 0;
}
