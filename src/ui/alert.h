// The module's one alert, and the advanceState check that shows it.
#ifndef KESTRANE_ALERT_H
#define KESTRANE_ALERT_H

#include "host/host_interface.h"
#include "ui/pstring.h"

// module: HINSTANCE; owner: HWND or null. value1/value2 may be null (absent).
intptr_t ShowWarningAlert(void* module, void* owner, int16_t alertId, int16_t messageId,
                          const PString* value1, const PString* value2);
// True when the host offers advanceState; otherwise shows the warning and yields false.
Boolean CheckAdvanceState(AdvanceStateProc advanceState, void* module);

#endif
