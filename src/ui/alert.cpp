// The advanceState check and the warning text it shows.
#include "ui/alert.h"

#include "ui/alert_strings.h"
#include "ui/warning_text.h"

void BuildWarningText(PString* text, const char* message, const PString* value1,
                      const PString* value2) {
    ClearPString(text);
    AppendCString(text, message);
    SubstitutePlaceholders(text, nullptr, value1, value2);
}

Boolean CheckAdvanceState(AdvanceStateProc advanceState, void* module) {
    if (advanceState) return true;
    // The interface version that introduced advanceState, quoted by the message.
    PString version;
    RealToPString(&version, 3.0, 1);
    ShowWarningAlert(module, nullptr, KESTRANE_ALERT_ID_ADVANCE_STATE,
                     KESTRANE_MESSAGE_ID_ADVANCE_STATE, &version, nullptr);
    return false;
}
