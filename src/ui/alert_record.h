// What the native stand-in of the warning alert saw; native tests read it.
#ifndef KESTRANE_ALERT_RECORD_H
#define KESTRANE_ALERT_RECORD_H

#include "ui/pstring.h"

struct AlertRecord {
    int32_t shownCount;     // alerts that would have been shown
    void* lastModule;
    void* lastOwner;
    int16_t lastMessageId;
    PString lastText;       // the text the box would have shown
};

// Plain module data of the native build; zero until the first alert.
extern AlertRecord gAlertRecord;

#endif
