// The warning alert, the advanceState check and the warning text it shows.
#include "ui/alert.h"

#include "ui/alert_box.h"
#include "ui/alert_strings.h"
#include "ui/warning_text.h"

// The message goes in first, since the substitution works on text in place.
void BuildWarningText(PString* text, const char* message, const PString* value1,
                      const PString* value2) {
    ClearPString(text);
    AppendCString(text, message);
    SubstitutePlaceholders(text, nullptr, value1, value2);
}

intptr_t ShowWarningAlert(void* module, void* owner, int16_t alertId, int16_t messageId,
                          const PString* value1, const PString* value2) {
    // An id of 0 suppresses the alert; any other value only lets it through, as the words come
    // from messageId.
    if (alertId == 0) return 0;
    char message[kMessageBufferSize];
    message[0] = '\0';
    // A string that fails to load leaves the message empty, and the box is still asked for.
    if (messageId > 0 && LoadModuleString(module, messageId, message, kMessageBufferSize) <= 0) {
        message[0] = '\0';
    }
    PString text;
    BuildWarningText(&text, message, value1, value2);
    return ShowWarningBox(owner, reinterpret_cast<const char*>(text.bytes + 1));
}

// Tests the pointer without calling it; the warning gets no owner window.
Boolean CheckAdvanceState(AdvanceStateProc advanceState, void* module) {
    if (advanceState) return true;
    // The interface version that introduced advanceState, quoted by the message.
    PString version;
    RealToPString(&version, 3.0, 1);
    ShowWarningAlert(module, nullptr, KESTRANE_ALERT_ID_ADVANCE_STATE,
                     KESTRANE_MESSAGE_ID_ADVANCE_STATE, &version, nullptr);
    return false;
}
